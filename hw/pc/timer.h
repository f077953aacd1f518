// Channel 0 of the 8253/8254 programmable interval timer (ports 40h, 43h),
// the source of IRQ0. Input clock 1 193 182 Hz. Modes 2 and 3 (rate
// generator, square wave) end a period every `count` input clocks; modes 0
// and 4 end one period after the count is loaded and then stay quiet; modes
// 1 and 5 wait for a gate trigger, which channel 0's fixed gate never gives.
// A count of 0 means 65536 (10000 in BCD). Each end of period is an IRQ0
// edge. The count is loaded the moment its last byte is written (a real
// 8254 loads it at the next input clock, at most 0.84 us later). All times
// are exact integer arithmetic from the moment of loading, so the periods
// never drift. The count reads back through port 40h, live or latched by
// the counter latch command (control word 00h), low byte then high byte as
// the access mode says; in every mode it reads as the input clocks left
// until the next end of period (a real 8254 counts by twos in mode 3).
// A control word sets OUT high in modes 2 and 3, as on the 8254: written
// while a mode 3 square wave is in its low half, that rising edge is an
// IRQ0 request. Channels 1 and 2 are not modelled: their reads float (FFh)
// and their control words are ignored. Reference: Intel 8254 data sheet.
#ifndef PC_TIMER_H
#define PC_TIMER_H

#include <cstdint>

#include "hw/pc/bus.h"
#include "hw/pc/pic.h"

namespace pc {

struct interval_timer {
    static constexpr uint16_t channel0_port = 0x40;
    static constexpr uint16_t control_port = 0x43;
    static constexpr uint64_t input_hz = 1193182;
    static constexpr uint64_t never = UINT64_MAX;

    // Virtual time of `clocks` input clocks, rounded up to the next whole
    // nanosecond (an event never comes early).
    static uint64_t clocks_to_ns(uint64_t clocks);

    // Channel 0 as its control word set it. The BIOS leaves it in mode 3
    // with count 65536 (18.2 Hz), counting since power-on.
    uint8_t mode = 3;             // control word D3..D1 (6 and 7 read as 2 and 3)
    uint8_t access = 3;           // D5..D4: 1 low byte, 2 high byte, 3 low then high
    bool bcd = false;             // D0: the count is four BCD digits
    bool high_byte_next = false;  // access 3: the low byte has been written
    uint8_t low_byte = 0;         // access 3: the low byte waiting for its high byte

    bool counting = true;                        // false after a control word until a count is loaded
    uint32_t period = 65536;                     // input clocks per period
    uint32_t next_period = 0;                    // a count written while running, loaded at the next reload (0 = none)
    uint64_t load_ns = 0;                        // when the count now running was loaded
    uint64_t next_end_clocks = 65536;            // input clocks after load_ns of the next end of period
    uint64_t next_end_ns = clocks_to_ns(65536);  // the same in virtual time, or `never`

    // Count read-back: a latched count waits for its reads; `read_high_next`
    // is the flip-flop of access mode 3.
    bool latched = false;
    uint16_t latched_count = 0;
    bool read_high_next = false;

    // Registers ports 40h-43h (channels 1 and 2 float); the period's end is
    // an event on `clock`, and a control word's rising edge a request to `pic`.
    void map_ports(port_bus& bus, virtual_clock& clock, interrupt_controller& pic);

    // The end of the period at next_end_ns has been reached: IRQ0's edge is
    // the caller's; this starts the next period.
    void end_period();

    // Returns true when the control word raised OUT (an IRQ0 edge).
    bool write_control(uint8_t value, uint64_t now_ns);
    void write_count(uint8_t value, uint64_t now_ns);
    uint8_t read_count(uint64_t now_ns);

    // The count as it reads at `now_ns` (65536 reads as 0).
    uint16_t count_at(uint64_t now_ns) const;
    // OUT at `now_ns`: low only in the second half of a mode 3 period.
    bool out_high(uint64_t now_ns) const;

private:
    static uint8_t read_port(void* device, uint16_t port);
    static void write_port(void* device, uint16_t port, uint8_t value);
    void load(uint32_t count, uint64_t now_ns);
    bool periodic() const { return mode == 2 || mode == 3; }
    void schedule();
    uint64_t clocks_since_load(uint64_t now_ns) const;
    uint32_t clocks_left(uint64_t now_ns) const;  // 1 .. period while counting

    virtual_clock* clock_ = nullptr;
    interrupt_controller* pic_ = nullptr;
};

}  // namespace pc

#endif
