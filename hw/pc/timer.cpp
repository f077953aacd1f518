// Channel 0 of the interval timer: see timer.h.
#include "hw/pc/timer.h"

namespace pc {

namespace {

uint32_t from_bcd(uint32_t value) {
    return ((value >> 12) & 0xF) * 1000 + ((value >> 8) & 0xF) * 100 +
           ((value >> 4) & 0xF) * 10 + (value & 0xF);
}

}  // namespace

uint64_t interval_timer::clocks_to_ns(uint64_t clocks) {
    return ticks_to_ns(clocks, input_hz);
}

void interval_timer::map_ports(port_bus& bus, const virtual_clock& clock) {
    bus.map(channel0_port, channel0_port, nullptr,
            [this, &clock](uint16_t, uint8_t value) { write_count(value, clock.now_ns); });
    bus.map(control_port, control_port, nullptr,
            [this](uint16_t, uint8_t value) { write_control(value); });
}

void interval_timer::write_control(uint8_t value) {
    // D7..D6 select the channel (3 = the 8254's read-back command); D5..D4
    // = 0 is the counter latch command, which only affects reads.
    if ((value >> 6) != 0 || ((value >> 4) & 3) == 0) return;
    access = (value >> 4) & 3;
    mode = (value >> 1) & 7;
    if (mode >= 6) mode -= 4;
    bcd = value & 1;
    high_byte_next = false;
    // A control word stops the channel until its new count is written.
    counting = false;
    next_period = 0;
    next_end_ns = never;
}

void interval_timer::write_count(uint8_t value, uint64_t now_ns) {
    switch (access) {
    case 1:
        load(value, now_ns);
        break;
    case 2:
        load(static_cast<uint32_t>(value) << 8, now_ns);
        break;
    default:
        if (!high_byte_next) {
            low_byte = value;
            high_byte_next = true;
        } else {
            high_byte_next = false;
            load(static_cast<uint32_t>(value) << 8 | low_byte, now_ns);
        }
        break;
    }
}

void interval_timer::load(uint32_t count, uint64_t now_ns) {
    uint32_t clocks = bcd ? from_bcd(count) : count;
    if (clocks == 0) clocks = bcd ? 10000 : 65536;
    if (counting && periodic()) {
        // A running rate generator takes a new count at its next reload.
        next_period = clocks;
        return;
    }
    counting = true;
    period = clocks;
    next_period = 0;
    load_ns = now_ns;
    next_end_clocks = clocks;
    schedule();
}

void interval_timer::end_period() {
    if (!periodic()) {
        counting = false;  // one-shot modes: the count has run out
        next_end_ns = never;
        return;
    }
    if (next_period) {
        period = next_period;
        next_period = 0;
    }
    next_end_clocks += period;
    schedule();
}

void interval_timer::schedule() {
    const bool fires = counting && (periodic() || mode == 0 || mode == 4);
    next_end_ns = fires ? load_ns + clocks_to_ns(next_end_clocks) : never;
}

}  // namespace pc
