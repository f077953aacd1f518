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

// Every pixel of a picture (pc::picture) as a 32-bit pixel packed by
// `pixel(r, g, b)`, in the colours its index had as the beam drew it.
template <typename Picture, typename Pack>
void picture_to_pixels(const Picture& p, uint32_t* out, Pack pixel) {
    p.for_each_colour_run([&](uint32_t first, uint32_t end, const uint8_t* table) {
        uint32_t colours[256];
        dac_to_pixels(table, colours, pixel);
        for (uint32_t k = first; k < end; ++k) out[k] = colours[p.pixels[k]];
    });
}

}  // namespace frontend

#endif
