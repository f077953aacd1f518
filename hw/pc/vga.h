// The VGA of the emulated PC. (Declarations of the interface the machine
// relies on; the register model fills this file.)
#ifndef PC_VGA_H
#define PC_VGA_H

#include <cstdint>

#include "hw/pc/bus.h"
#include "hw/pc/machine.h"

namespace pc {

// Display timing of the 320x200 256-colour mode (400 scan lines): 31.469 kHz
// lines, 449 lines a frame (70.086 Hz), vertical sync on lines 412-413.
struct vga_timing {
    static constexpr uint64_t line_hz = 31469;
    static constexpr uint32_t lines_per_frame = 449;
    static constexpr uint32_t vsync_first_line = 412;
    static constexpr uint32_t vsync_last_line = 413;
    // Start of vertical sync of frame k (k = 0 is the first after power-on).
    static uint64_t vsync_start_ns(uint64_t frame);
    // End of that vertical sync (start of line 414).
    static uint64_t vsync_end_ns(uint64_t frame);
    // Input Status 1 bit 3 at time t.
    static bool in_vertical_retrace(uint64_t t_ns);
};

struct vga {
    // Registers ports 3C0h-3CFh, 3D4h/3D5h and 3DAh (Input Status 1 reads
    // the clock).
    void map_ports(port_bus& bus, const virtual_clock& clock);

    // CPU access to the window at A000h (offset within the 64 KiB window).
    uint8_t read_memory(uint16_t offset);
    void write_memory(uint16_t offset, uint8_t value);

    // Start of vertical sync: latch the CRTC start address, then scan out the
    // displayed picture and the DAC colours.
    void vertical_sync(picture& out);

    // Video BIOS services (interrupt 10h) that touch the adapter.
    void bios_set_mode(uint8_t mode);                 // 13h or 03h, as a VGA BIOS leaves them
};

}  // namespace pc

#endif
