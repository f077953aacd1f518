// The port bus: see bus.h.
#include "hw/pc/bus.h"

#include <stdexcept>

namespace pc {

namespace {

uint8_t floating_read(void*, uint16_t) { return 0xFF; }

void lost_write(void*, uint16_t, uint8_t) {}

}  // namespace

// Handler 0 answers every port at first, because owner_ starts all zero.
port_bus::port_bus() : handlers_{{floating_read, lost_write, nullptr, nullptr}} {}

void port_bus::map(uint16_t first, uint16_t last, void* device, reader read, writer write, word_writer write_word) {
    // mapped_ counts handler 0, so calls 1 to 255 fill slots 1 to 255 and the 256th call throws.
    if (mapped_ > max_mappings) throw std::length_error("port_bus: too many mappings");
    const uint8_t index = static_cast<uint8_t>(mapped_++);
    handlers_[index] = {read ? read : floating_read, write ? write : lost_write, write_word, device};
    // A 32-bit counter lets last = FFFFh end the loop; a 16-bit one would wrap to 0 and never
    // stop.
    for (uint32_t port = first; port <= last; ++port) owner_[port] = index;
}

}  // namespace pc
