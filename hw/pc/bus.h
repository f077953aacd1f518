// The port bus of the emulated PC and its virtual clock. Devices register
// their own ports as plain functions with a context pointer (the device);
// an unmapped read returns FFh and an unmapped write is lost.
#ifndef PC_BUS_H
#define PC_BUS_H

#include <cstddef>
#include <cstdint>

namespace pc {

// Virtual time in nanoseconds since power-on, and when the machine must
// next look beyond the access it is making: at the earliest time an event
// may be due, or at once when an interrupt request may be waiting. Devices
// bring it forward (event_at, interrupt_request); the machine then runs
// what is due, delivers what it can and sets it to the next event again.
// Until then an access only adds to the clock and compares.
struct virtual_clock {
    uint64_t now_ns = 0;
    uint64_t attention_ns = 0;

    void event_at(uint64_t t_ns) {
        if (t_ns < attention_ns) attention_ns = t_ns;
    }
    void interrupt_request() { attention_ns = 0; }
};

constexpr uint64_t ns_per_second = 1000000000;

// The one rule between a device's clock and virtual time: tick n of a clock
// of `hz` ticks a second falls at the first nanosecond at or after its exact
// time; the ticks completed at time t are rounded down. Whole seconds and the
// rest are taken apart, so neither product can overflow.
constexpr uint64_t ticks_to_ns(uint64_t ticks, uint64_t hz) {
    return ticks / hz * ns_per_second + (ticks % hz * ns_per_second + hz - 1) / hz;
}
constexpr uint64_t ns_to_ticks(uint64_t t_ns, uint64_t hz) {
    return t_ns / ns_per_second * hz + t_ns % ns_per_second * hz / ns_per_second;
}

// A table of 65536 ports, each naming the handler that answers it: one
// table read and one call per access. A later mapping of a port replaces
// an earlier one.
class port_bus {
public:
    using reader = uint8_t (*)(void* device, uint16_t port);
    using writer = void (*)(void* device, uint16_t port, uint8_t value);
    // A word out to the first port of a mapping that also holds the next
    // port, in one call (an index and data register pair).
    using word_writer = void (*)(void* device, uint16_t port, uint16_t value);

    // At most this many mappings (handler 0 is the unmapped port's).
    static constexpr std::size_t max_mappings = 255;

    port_bus();

    // Maps ports first..last to `device`'s reader and writer; a null reader
    // or writer leaves that direction unmapped. A word writer must do what
    // the two byte writes do. Throws std::length_error past max_mappings.
    void map(uint16_t first, uint16_t last, void* device, reader read, writer write, word_writer write_word = nullptr);

    uint8_t in(uint16_t port) const {
        const handler& h = handlers_[owner_[port]];
        return h.read(h.device, port);
    }

    void out(uint16_t port, uint8_t value) const {
        const handler& h = handlers_[owner_[port]];
        h.write(h.device, port, value);
    }

    // A word out writes the low byte to the port and the high byte to the
    // next port, as `out dx, ax` does on an 8-bit device: in one call where
    // one mapping holds both ports and writes words.
    void out_word(uint16_t port, uint16_t value) const {
        const uint8_t index = owner_[port];
        const handler& h = handlers_[index];
        if (h.write_word && owner_[static_cast<uint16_t>(port + 1)] == index) {
            h.write_word(h.device, port, value);
            return;
        }
        out(port, static_cast<uint8_t>(value));
        out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
    }

private:
    struct handler {
        reader read;
        writer write;
        word_writer write_word;  // or null
        void* device;
    };
    // Kept in the bus itself, so that an access reads no pointer first.
    handler handlers_[max_mappings + 1];
    std::size_t mapped_ = 1;     // handlers in use; handler 0 is the unmapped port's
    uint8_t owner_[65536] = {};  // per port: index into handlers_, 0 = unmapped
};

}  // namespace pc

#endif
