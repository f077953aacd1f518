// The BIOS's own handlers for IRQ0 and IRQ1 and the part of the BIOS data
// area they keep. They run whenever the vector table still points at the
// BIOS, so a program's handler shows by what stops happening here: the
// time of day stands still, keys no longer reach the BIOS's buffer. The
// timer handler does not chain to interrupt 1Ch, and the keyboard handler
// stores raw scan-code bytes (no translation to characters, no shift
// states): nothing here runs a DOS program's keyboard input.
#ifndef PC_BIOS_H
#define PC_BIOS_H

#include <cstddef>
#include <cstdint>
#include <deque>

namespace pc {

class machine;

struct bios_data {
    static constexpr uint32_t ticks_per_day = 0x1800B0;  // 24 h at 65536/1193182 s
    static constexpr size_t keyboard_buffer_size = 15;   // as the 16-word ring at 40:1Eh holds

    uint32_t timer_ticks = 0;             // 40:6Ch, the time of day in timer ticks
    bool midnight = false;                // 40:70h, a day has passed
    std::deque<uint8_t> keyboard_buffer;  // received bytes, oldest first
};

// Interrupt 08h: count a tick, end the interrupt.
void bios_timer_interrupt(machine& m);

// Interrupt 09h: take the byte from port 60h, acknowledge it through port
// 61h, end the interrupt, keep the byte (dropped when the buffer is full).
void bios_keyboard_interrupt(machine& m);

}  // namespace pc

#endif
