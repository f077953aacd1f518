// The BIOS of the emulated PC, in one place over the device structs: what
// its power-on leaves, the video services of interrupt 10h, and its own
// handlers for IRQ0 and IRQ1 with the part of the BIOS data area they keep.
//
// Video (interrupt 10h), as far as the program calls it: set mode (AH=00h)
// 13h or 03h with the register tables of the IBM VGA BIOS and the colours a
// VGA BIOS loads (bit 7 of the mode keeps video memory; other modes change
// nothing), and read one Attribute Controller palette register (AX=1007h,
// BL = 00h-14h), which only a VGA's BIOS offers. With the adapter option
// `ega` that function is missing, so the call returns with the registers
// unchanged, as any function a BIOS lacks does; the register model itself
// stays a VGA. Mode 13h clears all 256 KiB, mode 03h fills the text buffer
// with 0720h and loads no font. Calls take no virtual time.
//
// IRQ0 and IRQ1 run here whenever the vector table still points at the
// BIOS, so a program's handler shows by what stops happening here: the time
// of day stands still, keys no longer reach the BIOS's buffer. The timer
// handler does not chain to interrupt 1Ch, and the keyboard handler stores
// raw scan-code bytes (no translation to characters, no shift states):
// nothing here runs a DOS program's keyboard input.
#ifndef PC_BIOS_H
#define PC_BIOS_H

#include <cstddef>
#include <cstdint>
#include <deque>

#include "hw/hw.h"
#include "hw/pc/keyboard.h"
#include "hw/pc/machine_types.h"
#include "hw/pc/pic.h"
#include "hw/pc/vga.h"

namespace pc {

struct bios_data {
    static constexpr uint32_t ticks_per_day = 0x1800B0;  // 24 h at 65536/1193182 s
    static constexpr size_t keyboard_buffer_size = 15;   // as the 16-word ring at 40:1Eh holds

    uint32_t timer_ticks = 0;             // 40:6Ch, the time of day in timer ticks
    bool midnight = false;                // 40:70h, a day has passed
    std::deque<uint8_t> keyboard_buffer;  // received bytes, oldest first
};

// The power-on self test's part in the adapter: text mode 03h.
void power_on_video(vga& card);

// Interrupt 10h: registers in, registers out.
void video_bios(hw::registers& regs, vga& card, video_adapter adapter);

// AH=00h: mode 13h or 03h as a VGA BIOS leaves it; bit 7 keeps video memory.
// Other modes change nothing.
void set_video_mode(vga& card, uint8_t mode);

// AX=1007h: Attribute Controller palette register `index`, the value for
// BH. Valid for 00h-14h; the BIOS leaves BH unchanged for a larger BL.
constexpr uint8_t last_palette_register = 0x14;
uint8_t read_palette_register(const vga& card, uint8_t index);

constexpr uint8_t end_of_interrupt = 0x20;  // OCW2: non-specific EOI

// Interrupt 08h: count a tick, end the interrupt. `cpu` makes the port
// accesses as the processor does (port_in, port_out: the machine, which
// charges them in virtual time like the program's).
template <typename Processor>
void bios_timer_interrupt(bios_data& bios, Processor& cpu) {
    if (++bios.timer_ticks >= bios_data::ticks_per_day) {
        bios.timer_ticks = 0;
        bios.midnight = true;
    }
    cpu.port_out(interrupt_controller::command_port, end_of_interrupt);
}

// Interrupt 09h: take the byte from port 60h, acknowledge it through port
// 61h, end the interrupt, keep the byte (dropped when the buffer is full).
template <typename Processor>
void bios_keyboard_interrupt(bios_data& bios, Processor& cpu) {
    const uint8_t byte = cpu.port_in(keyboard_controller::data_port);
    const uint8_t control = cpu.port_in(keyboard_controller::control_port);
    cpu.port_out(keyboard_controller::control_port, control | keyboard_controller::acknowledge_bit);
    cpu.port_out(keyboard_controller::control_port, control);
    cpu.port_out(interrupt_controller::command_port, end_of_interrupt);
    if (bios.keyboard_buffer.size() < bios_data::keyboard_buffer_size) bios.keyboard_buffer.push_back(byte);
}

}  // namespace pc

#endif
