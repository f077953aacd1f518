// Font files for the tools, read and written by the font module itself
// (font::load and font::save) running as the program on the emulated PC,
// whose DOS directory is the file's directory. So the tools and the
// program share one reader and one writer of the format, and a file the
// tools accept is one the program accepts.
#ifndef TOOLS_FONT_IO_H
#define TOOLS_FONT_IO_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fonttools {

constexpr int glyph_count = 95;  // character codes 32 to 126
constexpr int first_code = 32;

// A font in host memory: glyph i (code 32 + i) is widths[i] x height
// colour bytes in row order.
struct font_image {
    int height = 0;
    std::array<int, glyph_count> widths{};
    std::array<std::vector<uint8_t>, glyph_count> glyphs;

    // Sum of width x height over all glyphs.
    std::size_t glyph_bytes() const;
    // Sum of the widths of the string's characters (codes 32 to 126 only).
    int string_width(const std::string& text) const;
    uint8_t pixel(int glyph, int column, int row) const { return glyphs[glyph][row * widths[glyph] + column]; }
};

// Reads the font file at `path`. On failure returns false with `error`
// naming the file and the fault, as the program reports it.
bool load_font_file(const std::string& path, font_image& image, std::string& error);

// Writes the font file at `path`; false with `error` when it cannot, or
// when the font has height 0, which the credits cannot show. The image must
// be consistent: height and widths 0 to 255, each glyph widths[i] x height
// bytes.
bool save_font_file(const std::string& path, const font_image& image, std::string& error);

}  // namespace fonttools

#endif
