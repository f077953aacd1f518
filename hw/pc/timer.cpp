// Channel 0 of the interval timer: see timer.h.
#include "hw/pc/timer.h"

namespace pc {

namespace {

// Reads the four BCD digits of a count as a decimal number: 0x1234 gives 1000 + 200 + 30 + 4 =
// 1234.
uint32_t from_bcd(uint32_t value) {
    return ((value >> 12) & 0xF) * 1000 + ((value >> 8) & 0xF) * 100 + ((value >> 4) & 0xF) * 10 + (value & 0xF);
}

}  // namespace

uint64_t interval_timer::clocks_to_ns(uint64_t clocks) { return ticks_to_ns(clocks, input_hz); }

void interval_timer::map_ports(port_bus& bus, virtual_clock& clock, interrupt_controller& pic) {
    clock_ = &clock;
    pic_ = &pic;
    // The range runs from channel0_port to control_port, so the ports between them also reach
    // read_port and write_port.
    bus.map(channel0_port, control_port, this, read_port, write_port);
}

// Channels 1 and 2 (41h, 42h) float.
uint8_t interval_timer::read_port(void* device, uint16_t port) {
    interval_timer& timer = *static_cast<interval_timer*>(device);
    // clock_ is dereferenced here, so the ports must not be used before map_ports has run.
    return port == channel0_port ? timer.read_count(timer.clock_->now_ns) : 0xFF;
}

void interval_timer::write_port(void* device, uint16_t port, uint8_t value) {
    interval_timer& timer = *static_cast<interval_timer*>(device);
    if (port == channel0_port) {
        timer.write_count(value, timer.clock_->now_ns);
    } else if (port == control_port) {
        // write_control reports a rising OUT edge, which reaches the controller as a request on
        // IRQ0.
        if (timer.write_control(value, timer.clock_->now_ns)) timer.pic_->raise(0);
    }
}

bool interval_timer::write_control(uint8_t value, uint64_t now_ns) {
    // D7..D6 select the channel (3 = the 8254's read-back command).
    if ((value >> 6) != 0) return false;
    if (((value >> 4) & 3) == 0) {
        // Counter latch: the count of this moment waits for its reads; a
        // second latch before they are done is ignored.
        if (!latched) {
            latched = true;
            latched_count = count_at(now_ns);
            read_high_next = false;
        }
        return false;
    }
    // Taken before the mode and count change, because out_high depends on both.
    const bool was_high = out_high(now_ns);
    access = (value >> 4) & 3;
    mode = (value >> 1) & 7;
    // Modes 6 and 7 act as modes 2 and 3.
    if (mode >= 6) mode -= 4;
    bcd = value & 1;
    high_byte_next = false;
    read_high_next = false;
    latched = false;
    // A control word stops the channel until its new count is written.
    counting = false;
    next_period = 0;
    next_end_ns = never;
    // OUT is low only in the second half of a running mode 3 period; after a control word it is
    // high in mode 2 or 3, which makes an edge.
    return !was_high && (mode == 2 || mode == 3);
}

uint8_t interval_timer::read_count(uint64_t now_ns) {
    const uint16_t count = latched ? latched_count : count_at(now_ns);
    bool high;
    switch (access) {
    case 1: high = false; break;
    case 2: high = true; break;
    default:
        high = read_high_next;
        read_high_next = !read_high_next;
        break;
    }
    // In low-then-high access the latch holds until its high byte has been read; one-byte access
    // releases it at once.
    if (access != 3 || high) latched = false;  // the last byte of the count has been read
    return static_cast<uint8_t>(high ? count >> 8 : count);
}

uint64_t interval_timer::clocks_since_load(uint64_t now_ns) const {
    if (now_ns <= load_ns) return 0;
    // The product can pass 64 bits on long runs, hence 128 bits. Rounding down counts a clock only
    // once it has wholly passed.
    const unsigned __int128 clocks = static_cast<unsigned __int128>(now_ns - load_ns) * input_hz / ns_per_second;
    return static_cast<uint64_t>(clocks);
}

uint32_t interval_timer::clocks_left(uint64_t now_ns) const {
    if (!counting) return period;
    const uint64_t elapsed = clocks_since_load(now_ns);
    if (elapsed < next_end_clocks) return static_cast<uint32_t>(next_end_clocks - elapsed);
    if (!periodic()) return 0;
    // After the first end the count wraps each period: period 100, first end at clock 100, 250
    // clocks elapsed gives 100 - 150 % 100 = 50.
    return static_cast<uint32_t>(period - (elapsed - next_end_clocks) % period);
}

// A full count of 65536 reads back as 0.
uint16_t interval_timer::count_at(uint64_t now_ns) const { return static_cast<uint16_t>(clocks_left(now_ns)); }

bool interval_timer::out_high(uint64_t now_ns) const {
    if (!counting || mode != 3) return true;
    // Square wave: OUT is high for the first (period + 1) / 2 clocks; with period 5 it is high
    // while 0 to 2 clocks have passed and low for the last 2.
    return period - clocks_left(now_ns) < (period + 1) / 2;
}

void interval_timer::write_count(uint8_t value, uint64_t now_ns) {
    switch (access) {
    case 1: load(value, now_ns); break;
    case 2: load(static_cast<uint32_t>(value) << 8, now_ns); break;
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
    // A count of 0 stands for the largest: 65536 in binary, 10000 in BCD.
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
    // Ends are counted from load_ns, so rounding never accumulates from one period to the next.
    next_end_clocks += period;
    schedule();
}

void interval_timer::schedule() {
    const bool fires = counting && (periodic() || mode == 0 || mode == 4);
    // Modes 1 and 5 schedule no event.
    next_end_ns = fires ? load_ns + clocks_to_ns(next_end_clocks) : never;
    if (clock_) clock_->event_at(next_end_ns);
}

}  // namespace pc
