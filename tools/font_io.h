// Font files for the tools: the format's codec (src/font/font_codec.h), the
// same one the program's font::load and font::save use, on host files and
// host memory. So a file the tools accept is one the program accepts, and
// their messages are the program's.
#ifndef TOOLS_FONT_IO_H
#define TOOLS_FONT_IO_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "font/font_codec.h"

namespace fonttools {

constexpr int glyph_count = FONT_GLYPHS;  // character codes 32 to 126
constexpr int first_code = FONT_FIRST_CODE;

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

// The font in the bytes of a whole file; false with the fault and its place
// when they are no font (bytes after the last glyph are ignored).
bool decode_font(const std::vector<uint8_t>& file, font_image& image, font_fault& fault);

// The bytes of the font's file, packed as the program's font::save packs
// them. The image must be consistent: height and widths 0 to 255, each
// glyph widths[i] x height bytes.
std::vector<uint8_t> encode_font(const font_image& image);

// "Font file PATH <fault>", as the program words it.
std::string font_fault_message(const std::string& path, font_fault fault);

// Reads the font file at `path`. On failure returns false with `error`
// naming the file and the fault, as the program reports it.
bool load_font_file(const std::string& path, font_image& image, std::string& error);

// Writes the font file at `path`, whole or not at all
// (util/output_file.h); false with `error` naming the file and
// the reason when it cannot, or when the font has height 0, which the
// credits cannot show. The image must be consistent (see encode_font).
bool save_font_file(const std::string& path, const font_image& image, std::string& error);

}  // namespace fonttools

#endif
