// The video BIOS, interrupt 10h, as far as the program calls it: set mode
// (AH=00h; the adapter models 03h and 13h and ignores the others) and read
// one Attribute Controller palette register (AX=1007h, BL = 00h-14h), which
// only a VGA's BIOS offers. With the adapter option `ega` that function is
// missing, so the call returns with the registers unchanged, as any function
// a BIOS lacks does; the register model itself stays a VGA. Calls take no
// virtual time.
#ifndef PC_VIDEO_BIOS_H
#define PC_VIDEO_BIOS_H

#include "hw/hw.h"
#include "hw/pc/machine_types.h"
#include "hw/pc/vga.h"

namespace pc {

struct video_bios {
    static constexpr uint8_t last_attribute_register = 0x14;

    video_adapter adapter = video_adapter::vga;

    // One interrupt 10h: registers in, registers out.
    void call(hw::registers& regs, vga& adapter_registers) const;
};

}  // namespace pc

#endif
