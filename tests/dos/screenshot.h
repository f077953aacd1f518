// DOSBox screenshots (its Ctrl+F5 PNG files) read for comparison with the
// emulated PC's pictures, and the emulated pictures written the same way.
//
// DOSBox 0.74 writes a 320x200 indexed PNG in its SVGA machines, each 6-bit
// DAC value v widened to (v << 2) | (v >> 4); its plain VGA machine renders
// through 16-bit colour and writes 640x400 RGB.
#ifndef TESTS_DOS_SCREENSHOT_H
#define TESTS_DOS_SCREENSHOT_H

#include <cstdint>
#include <string>
#include <vector>

#include "hw/pc/machine_types.h"

namespace dosbox {

struct rgb {
    uint8_t r, g, b;
    bool operator==(const rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const rgb& o) const { return !(*this == o); }
};

// A decoded DOSBox screenshot: either indices with a palette or RGB pixels.
struct screenshot {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<uint8_t> indices;  // width * height, when indexed
    std::vector<rgb> palette;      // 256 entries, when indexed
    std::vector<rgb> pixels;       // width * height, when not indexed
};

// Reads a 320x200 indexed or 640x400 RGB PNG; false with a message naming
// the file and the fault otherwise.
bool read_png(const char* path, screenshot& shot, std::string& error);
// Writes the picture as DOSBox would: 320x200 indexed, colours widened.
bool write_png(const char* path, const pc::picture& p);
// Writes RGB pixels, width * height of them, as an RGB PNG.
bool write_rgb_png(const char* path, int width, int height, const std::vector<rgb>& pixels);
// DOSBox's widening of a 6-bit DAC value to 8 bits.
uint8_t widen(uint8_t v);
// Colour `index` of the picture's DAC as DOSBox's SVGA machines show it.
rgb dac_colour(const pc::picture& p, uint8_t index);
// A colour after the plain VGA machine's 16-bit rendering: RGB565, each level
// widened back by repeating its top bits.
rgb through_rgb565(rgb c);

}  // namespace dosbox

#endif
