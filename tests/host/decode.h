// Reading back what the recorders wrote, with giflib and libpng, into plain
// pictures: the indices and the 8-bit colours a viewer would show.
#ifndef TESTS_HOST_DECODE_H
#define TESTS_HOST_DECODE_H

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// One frame of a GIF after composing it over the frames before it.
struct gif_frame {
    int x, y, width, height;  // the rectangle the frame draws
    bool local_colours;
    int delay_cs;
    int disposal;
    std::vector<uint8_t> indices;  // 320x200 composed colour indices
    std::vector<uint8_t> rgb;      // 320x200x3 composed colours
};

struct gif_file {
    int width = 0, height = 0;
    int aspect_byte = 0;
    std::vector<gif_frame> frames;
};

// Decodes the whole file; fails the current test on a decoding error.
gif_file decode_gif(const std::string& path);

struct png_file {
    int width = 0, height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    std::vector<uint8_t> palette;  // r, g, b per entry
    std::vector<uint8_t> indices;  // width x height
};

// Decodes an indexed PNG; fails the current test on a decoding error.
png_file decode_png(const std::string& path);

}  // namespace test

#endif
