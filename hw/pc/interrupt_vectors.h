// The real-mode interrupt vector table (256 far pointers at 0000:0000) with
// the values the BIOS leaves in it, and the far addresses of the program's
// interrupt entries. A far address is segment:offset packed as
// segment << 16 | offset, as a vector is stored.
#ifndef PC_INTERRUPT_VECTORS_H
#define PC_INTERRUPT_VECTORS_H

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

// Entry points of the BIOS in segment F000h, at their traditional offsets.
namespace bios_entry {
constexpr uint32_t timer = 0xF000FEA5;     // interrupt 08h, IRQ0
constexpr uint32_t keyboard = 0xF000E987;  // interrupt 09h, IRQ1
constexpr uint32_t video = 0xF000F065;     // interrupt 10h
constexpr uint32_t dummy = 0xF000FF53;     // a bare iret, for every vector nobody serves
}  // namespace bios_entry

struct interrupt_vector_table {
    std::array<uint32_t, 256> entry;

    interrupt_vector_table();
};

// The program's interrupt entries: each C++ handler gets one far address in
// the program's segment, which can never be a BIOS address.
class interrupt_entries {
public:
    using handler = void (*)();
    static constexpr uint16_t segment = 0x1000;
    static constexpr uint16_t first_offset = 0x0100;
    static constexpr uint16_t spacing = 0x10;

    // The address of `h`'s entry; the same address every time for one h.
    // A null handler throws machine_error.
    uint32_t entry_for(handler h);

    // The handler whose entry is at `address`, or null.
    handler handler_at(uint32_t address) const;

private:
    std::vector<handler> handlers_;
};

}  // namespace pc

#endif
