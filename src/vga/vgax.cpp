// Register-level VGA routines: the unchained mode set, the display start,
// the bit mask and the page clear.
#include "vga/vgax.h"

#include "hw/hw.h"
#include "std/ports.h"
#include "std/stdx.h"

video_page Video_Pages[4];
WORD xMax;
WORD yMax;
WORD wBytes_Per_Line;
WORD wVideo_Offset;
WORD wRestore_Offset;
BYTE bDisplay_Page;
BYTE bWrite_Page;
BYTE bRestore_Page;
BOOL blPixel_Mask;
BOOL blBit_Mask;

namespace {

const BYTE MODE_13H = 0x13;
const WORD WINDOW_WORDS = 32768;                  // the whole 64 KiB window
const BYTE AC_MODE_GRAPHICS_PANNING_8BIT = 0x61;  // graphics, pixel panning mode, 8-bit colour

// Read-modify-write of one indexed register: clear, then set bits.
void change_register(WORD wIndex_Port, BYTE bIndex, BYTE bClear, BYTE bSet) {
    hw::out_byte(wIndex_Port, bIndex);
    BYTE bValue = hw::in_byte(static_cast<WORD>(wIndex_Port + 1));
    hw::out_byte(static_cast<WORD>(wIndex_Port + 1), static_cast<BYTE>((bValue & ~bClear) | bSet));
}

struct register_change {
    WORD wIndex_Port;
    BYTE bIndex;
    BYTE bClear;
    BYTE bSet;
};

// Chain 4 off (odd/even off), host and chain odd/even off, byte addressing.
// clang-format off
const register_change Unchain_Changes[] = {
    {SC_INDEX, SC_MEMORY_MODE, SC_CHAIN_4, SC_ODD_EVEN_DISABLE},
    {GC_INDEX, GC_GRAPHICS_MODE, GC_HOST_ODD_EVEN, 0},
    {GC_INDEX, GC_MISCELLANEOUS, GC_CHAIN_ODD_EVEN, 0},
    {CRTC_INDEX, CRTC_UNDERLINE, CRTC_DOUBLE_WORD, 0},
    {CRTC_INDEX, CRTC_MODE_CONTROL, 0, CRTC_BYTE_MODE},
};
// clang-format on

}  // namespace

void set_bit_mask(BYTE bMask) { hw::out_word(GC_INDEX, static_cast<WORD>((bMask << 8) | GC_BIT_MASK)); }

void set_map_mask(BYTE bMask) { hw::out_word(SC_INDEX, static_cast<WORD>((bMask << 8) | SC_MAP_MASK)); }

void set_read_map(BYTE bPlane) { hw::out_word(GC_INDEX, static_cast<WORD>((bPlane << 8) | GC_READ_MAP_SELECT)); }

void init_tweaked_mode() {
    set_bios_mode(MODE_13H);
    hw::disable_interrupts();

    hw::out_byte(DAC_WRITE_INDEX, 0x00);
    for (int i = 0; i < 256 * 3; ++i) hw::out_byte(DAC_DATA, 0x00);

    for (const register_change& Change : Unchain_Changes)
        change_register(Change.wIndex_Port, Change.bIndex, Change.bClear, Change.bSet);

    set_map_mask(0x0F);
    hw::video_fill_words(0x0000, 0x0000, WINDOW_WORDS);

    // Blank the picture while the attribute mode changes, then show it again.
    hw::in_byte(INPUT_STATUS_1);
    hw::out_byte(AC_INDEX, AC_MODE_CONTROL);
    hw::out_byte(AC_INDEX, AC_MODE_GRAPHICS_PANNING_8BIT);
    hw::out_word(CRTC_INDEX, CRTC_START_HIGH);
    hw::out_word(CRTC_INDEX, CRTC_START_LOW);
    hw::in_byte(INPUT_STATUS_1);
    hw::out_byte(AC_INDEX, AC_PALETTE_SOURCE | AC_PIXEL_PANNING);
    hw::out_byte(AC_INDEX, 0x00);

    hw::enable_interrupts();
}

// The two writes with interrupts held off: the timer handler, taken between
// them, would wait for the retrace, and the CRTC would take the new high byte
// with the old low one.
void set_display_offset(WORD wOffset) {
    hw::disable_interrupts();
    hw::out_word(CRTC_INDEX, static_cast<WORD>((wOffset & 0xFF00) | CRTC_START_HIGH));
    hw::out_word(CRTC_INDEX, static_cast<WORD>((wOffset << 8) | CRTC_START_LOW));
    hw::enable_interrupts();
}

void clear_screen(BYTE bColor) {
    WORD wBytes = static_cast<WORD>(wBytes_Per_Line * static_cast<WORD>(yMax + 1));
    hw::video_fill_words(wVideo_Offset, static_cast<WORD>(bColor * 0x0101), static_cast<WORD>(wBytes >> 1));
}
