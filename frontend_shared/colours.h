// The DAC holds 6-bit colour levels; pictures on the host use 8 bits. One
// rule for the window, the GIF recorder and the PNG shots: the six bits are
// repeated into the low bits ((v << 2) | (v >> 4)), so 0 stays 0, 63 becomes
// 255 and the steps stay even, as common VGA emulations convert.
#ifndef FRONTEND_SHARED_COLOURS_H
#define FRONTEND_SHARED_COLOURS_H

#include <cstdint>

namespace frontend {

constexpr uint8_t dac_to_8bit(uint8_t level) {
    return static_cast<uint8_t>(((level & 0x3F) << 2) | ((level & 0x3F) >> 4));
}

// The 256 colours of a DAC image (r, g, b 6-bit each) as 8-bit r, g, b.
inline void dac_to_rgb(const uint8_t* dac, uint8_t* rgb) {
    for (int i = 0; i < 256 * 3; ++i) rgb[i] = dac_to_8bit(dac[i]);
}

}  // namespace frontend

#endif
