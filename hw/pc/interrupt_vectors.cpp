// The interrupt vector table and the program's entries: see
// interrupt_vectors.h.
#include "hw/pc/interrupt_vectors.h"

#include "hw/pc/machine_types.h"

namespace pc {

interrupt_vector_table::interrupt_vector_table() {
    entry.fill(bios_entry::dummy);
    entry[0x08] = bios_entry::timer;
    entry[0x09] = bios_entry::keyboard;
    entry[0x10] = bios_entry::video;
}

uint32_t interrupt_entries::entry_for(handler h) {
    if (!h) throw machine_error("interrupt entries: no handler given");
    size_t index = 0;
    while (index < handlers_.size() && handlers_[index] != h) ++index;
    if (index == handlers_.size()) {
        if (first_offset + (index + 1) * spacing > 0x10000)
            throw machine_error("interrupt entries: the program's segment has no room for another");
        handlers_.push_back(h);
    }
    return static_cast<uint32_t>(segment) << 16 | (first_offset + index * spacing);
}

interrupt_entries::handler interrupt_entries::handler_at(uint32_t address) const {
    if (address >> 16 != segment) return nullptr;
    const uint32_t offset = address & 0xFFFF;
    if (offset < first_offset || (offset - first_offset) % spacing != 0) return nullptr;
    const size_t index = (offset - first_offset) / spacing;
    return index < handlers_.size() ? handlers_[index] : nullptr;
}

}  // namespace pc
