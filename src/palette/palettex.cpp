// DAC transfers on the hardware interface.
#include "palette/palettex.h"

#include "hw/hw.h"
#include "std/ports.h"

namespace {

// 3 * (last + 1) - 3 * first, in 16 bits.
WORD transfer_bytes(WORD wBegin, WORD wEnd) { return static_cast<WORD>(3 * (wEnd + 1) - 3 * wBegin); }

}  // namespace

void load_palette(WORD wBegin, WORD wEnd, palette_index* lpPalette) {
    BYTE* lpBytes = reinterpret_cast<BYTE*>(lpPalette) + 3 * wBegin;
    WORD wCount = transfer_bytes(wBegin, wEnd);
    hw::disable_interrupts();
    hw::out_byte(DAC_READ_INDEX, static_cast<BYTE>(wBegin));
    for (WORD i = 0; i < wCount; ++i) lpBytes[i] = hw::in_byte(DAC_DATA);
    hw::enable_interrupts();
}

void save_palette(WORD wBegin, WORD wEnd, const palette_index* lpPalette) {
    const BYTE* lpBytes = reinterpret_cast<const BYTE*>(lpPalette) + 3 * wBegin;
    WORD wCount = transfer_bytes(wBegin, wEnd);
    hw::disable_interrupts();
    hw::out_byte(DAC_WRITE_INDEX, static_cast<BYTE>(wBegin));
    for (WORD i = 0; i < wCount; ++i) hw::out_byte(DAC_DATA, lpBytes[i]);
    hw::enable_interrupts();
}
