// Text set glyph after glyph, each line centred, for looking at a font.
#include "tools/text_render.h"

#include <algorithm>
#include <utility>

namespace fonttools {

int first_character_without_glyph(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < first_code || c >= first_code + glyph_count) return static_cast<int>(i);
    }
    return -1;
}

bool render_text(const font_image& font, const std::vector<std::string>& lines, int margin, int scale,
                 indexed_image& picture, std::string& error) {
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, font.string_width(line));
    const long long width = (widest + 2LL * margin) * scale;
    const long long height = (static_cast<long long>(lines.size()) * font.height + 2LL * margin) * scale;
    if (width > largest_picture_side || height > largest_picture_side) {
        error = "the picture would be " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels, more than " + std::to_string(largest_picture_side) +
                " each way: use a shorter text or a smaller --scale";
        return false;
    }
    indexed_image plain(widest + 2 * margin, int(lines.size()) * font.height + 2 * margin);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        int x = margin + (widest - font.string_width(lines[l])) / 2;
        int y = margin + int(l) * font.height;
        for (unsigned char c : lines[l]) {
            int glyph = c - first_code;
            for (int row = 0; row < font.height; ++row)
                for (int column = 0; column < font.widths[glyph]; ++column)
                    if (uint8_t value = font.pixel(glyph, column, row)) plain.at(x + column, y + row) = value;
            x += font.widths[glyph];
        }
    }
    indexed_image scaled(plain.width * scale, plain.height * scale);
    for (int y = 0; y < scaled.height; ++y)
        for (int x = 0; x < scaled.width; ++x) scaled.at(x, y) = plain.at(x / scale, y / scale);
    picture = std::move(scaled);
    return true;
}

}  // namespace fonttools
