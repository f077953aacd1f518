// The port bus of the emulated PC and its virtual clock. Devices register
// their own ports; an unmapped read returns FFh and an unmapped write is lost.
#ifndef PC_BUS_H
#define PC_BUS_H

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pc {

// Virtual time in nanoseconds since power-on.
struct virtual_clock {
    uint64_t now_ns = 0;
};

// The ports' handlers are kept once per mapping; a 64 KiB table names, for
// each port, the mapping that answers it (a later mapping of a port replaces
// an earlier one), so that a machine is cheap to make and a lookup is one
// table read.
class port_bus {
public:
    using reader = std::function<uint8_t(uint16_t port)>;
    using writer = std::function<void(uint16_t port, uint8_t value)>;

    port_bus() : owner_(65536, unmapped) {}

    // Maps ports first..last to a device; a null reader or writer leaves
    // that direction unmapped.
    void map(uint16_t first, uint16_t last, reader read, writer write) {
        if (mappings_.size() == unmapped) throw std::length_error("port_bus: too many mappings");
        mappings_.push_back({std::move(read), std::move(write)});
        const uint8_t index = static_cast<uint8_t>(mappings_.size() - 1);
        for (uint32_t port = first; port <= last; ++port) owner_[port] = index;
    }

    uint8_t in(uint16_t port) const {
        const uint8_t index = owner_[port];
        if (index == unmapped || !mappings_[index].read) return 0xFF;
        return mappings_[index].read(port);
    }

    void out(uint16_t port, uint8_t value) const {
        const uint8_t index = owner_[port];
        if (index != unmapped && mappings_[index].write) mappings_[index].write(port, value);
    }

    // A word out writes the low byte to the port and the high byte to the
    // next port, as `out dx, ax` does on an 8-bit device.
    void out_word(uint16_t port, uint16_t value) const {
        out(port, static_cast<uint8_t>(value));
        out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
    }

private:
    static constexpr uint8_t unmapped = 0xFF;

    struct mapping {
        reader read;
        writer write;
    };
    std::vector<mapping> mappings_;
    std::vector<uint8_t> owner_;  // per port: index into mappings_, or unmapped
};

}  // namespace pc

#endif
