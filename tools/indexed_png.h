// 8-bit indexed PNG files: the pixel values are the colour indices, so
// glyph bytes survive a trip through an image editor that keeps the
// palette. The palette written is the credits colour table.
#ifndef TOOLS_INDEXED_PNG_H
#define TOOLS_INDEXED_PNG_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fonttools {

struct indexed_image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row by row, one index per pixel

    indexed_image() = default;
    indexed_image(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    uint8_t& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// Writes the image with the 256 colours of the credits (6-bit DAC values
// widened to 8 bits as in the credits' pictures, util/colours.h),
// whole or not at all (util/output_file.h); false with `error`
// naming the file and the fault.
bool write_indexed_png(const std::string& path, const indexed_image& image, std::string& error);

// Reads an indexed PNG of any bit depth up to 8, one index per pixel; other
// colour types are refused, since their pixels are no longer indices, and
// so is an image larger than max_width x max_height, before any of it is
// decoded. Only a regular file is read (util/input_file.h).
bool read_indexed_png(const std::string& path, int max_width, int max_height, indexed_image& image, std::string& error);
// The same from an open file; `name` names it in the messages.
bool read_indexed_png(std::FILE* file, const std::string& name, int max_width, int max_height, indexed_image& image,
                      std::string& error);

}  // namespace fonttools

#endif
