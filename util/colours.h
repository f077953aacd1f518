// The DAC holds 6-bit colour levels; pictures on the host use 8 bits. One
// rule for the window, the web page, the GIF recorder and the PNG shots: the
// six bits are repeated into the low bits ((v << 2) | (v >> 4)), so 0 stays
// 0, 63 becomes 255 and the steps stay even, as common VGA emulations
// convert.
#ifndef UTIL_COLOURS_H
#define UTIL_COLOURS_H

#include <cstdint>

namespace frontend {

constexpr uint8_t dac_to_8bit(uint8_t level) {
    return static_cast<uint8_t>(((level & 0x3F) << 2) | ((level & 0x3F) >> 4));
}

// The 256 colours of a DAC image (r, g, b 6-bit each) as 8-bit r, g, b.
inline void dac_to_rgb(const uint8_t* dac, uint8_t* rgb) {
    for (int i = 0; i < 256 * 3; ++i) rgb[i] = dac_to_8bit(dac[i]);
}

// The 256 colours of a DAC image as 32-bit pixels, each packed from its
// 8-bit r, g, b by `pixel(r, g, b)` as the place it is drawn in wants it.
template <typename Pack>
void dac_to_pixels(const uint8_t* dac, uint32_t* pixels, Pack pixel) {
    for (int i = 0; i < 256; ++i)
        pixels[i] = pixel(dac_to_8bit(dac[i * 3]), dac_to_8bit(dac[i * 3 + 1]), dac_to_8bit(dac[i * 3 + 2]));
}

}  // namespace frontend

#endif
