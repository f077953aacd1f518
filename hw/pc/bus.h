// The port bus of the emulated PC and its virtual clock. Devices register
// their own ports; an unmapped read returns FFh and an unmapped write is lost.
#ifndef PC_BUS_H
#define PC_BUS_H

#include <cstdint>
#include <functional>
#include <vector>

namespace pc {

// Virtual time in nanoseconds since power-on.
struct virtual_clock {
    uint64_t now_ns = 0;
};

class port_bus {
public:
    using reader = std::function<uint8_t(uint16_t port)>;
    using writer = std::function<void(uint16_t port, uint8_t value)>;

    port_bus() : ports_(65536) {}

    // Maps ports first..last to a device; a null reader or writer leaves
    // that direction unmapped.
    void map(uint16_t first, uint16_t last, reader read, writer write) {
        for (uint32_t port = first; port <= last; ++port) {
            ports_[port].read = read;
            ports_[port].write = write;
        }
    }

    uint8_t in(uint16_t port) const {
        const entry& e = ports_[port];
        return e.read ? e.read(port) : 0xFF;
    }

    void out(uint16_t port, uint8_t value) const {
        const entry& e = ports_[port];
        if (e.write) e.write(port, value);
    }

    // A word out writes the low byte to the port and the high byte to the
    // next port, as `out dx, ax` does on an 8-bit device.
    void out_word(uint16_t port, uint16_t value) const {
        out(port, static_cast<uint8_t>(value));
        out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
    }

private:
    struct entry {
        reader read;
        writer write;
    };
    std::vector<entry> ports_;
};

}  // namespace pc

#endif
