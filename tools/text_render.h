// Lines of text set in a font as an indexed image, glyph after glyph with
// no gaps as the program draws them, on colour 0.
#ifndef TOOLS_TEXT_RENDER_H
#define TOOLS_TEXT_RENDER_H

#include <string>
#include <vector>

#include "tools/font_io.h"
#include "tools/indexed_png.h"

namespace fonttools {

// The largest picture render_text makes, in pixels each way.
constexpr long long largest_picture_side = 8192;

// Each line centred on its own width, as the credits centre them, in an
// image `margin` pixels wider than the widest line on every side, then
// enlarged `scale` times. The lines hold codes 32 to 126 only. False with
// `error` saying how large the picture would be when it exceeds
// largest_picture_side, before anything is allocated.
bool render_text(const font_image& font, const std::vector<std::string>& lines, int margin, int scale,
                 indexed_image& picture, std::string& error);

// The first character of `text` that has no glyph, or -1.
int first_character_without_glyph(const std::string& text);

}  // namespace fonttools

#endif
