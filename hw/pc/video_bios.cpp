// The video BIOS: see video_bios.h.
#include "hw/pc/video_bios.h"

namespace pc {

void video_bios::call(hw::registers& regs, vga& adapter_registers) const {
    const uint8_t ah = regs.ax >> 8;
    const uint8_t al = regs.ax & 0xFF;
    const uint8_t bl = regs.bx & 0xFF;
    if (ah == 0x00) {
        adapter_registers.bios_set_mode(al);
    } else if (regs.ax == 0x1007 && adapter == video_adapter::vga && bl <= last_attribute_register) {
        regs.bx = static_cast<uint16_t>(adapter_registers.attribute_palette(bl) << 8 | bl);
    }
}

}  // namespace pc
