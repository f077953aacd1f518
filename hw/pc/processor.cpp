// The processor's FLAGS: see processor.h.
#include "hw/pc/processor.h"

namespace pc {

namespace {

constexpr uint16_t common_bits = 0x0FD5;   // CF PF AF ZF SF TF IF DF OF
constexpr uint16_t always_one = 0x0002;    // bit 1
constexpr uint16_t iopl_nt = 0x7000;       // bits 12-14
constexpr uint16_t upper_nibble = 0xF000;  // bits 12-15

}  // namespace

uint16_t processor::load_flags(uint16_t value) const {
    const uint16_t kept = value & common_bits;
    switch (model) {
    case cpu_model::i8086: return kept | always_one | upper_nibble;
    case cpu_model::i286: return kept | always_one;
    case cpu_model::i386: break;
    }
    return kept | always_one | (value & iopl_nt);
}

}  // namespace pc
