// The glyph sheet: a whole font as one indexed image that an image editor
// can change and that packs back into a font file.
//
// 16 x 6 cells, glyph i (code 32 + i) in cell (i mod 16, i / 16), the last
// cell unused. Every cell is (W + 1) x (H + 2) pixels, W being the widest
// glyph and H the font height:
//   rows 0 .. H-1, columns 0 .. W-1   the glyph's pixels, then background (0)
//   row H                              the width bar: WIDTH_MARK for each of
//                                      the glyph's columns, then 0
//   row H+1 and column W               the grid, SEPARATOR
// So the sheet's size gives W and H, and each bar gives its glyph's width.
#ifndef TOOLS_GLYPH_SHEET_H
#define TOOLS_GLYPH_SHEET_H

#include <string>

#include "tools/font_io.h"
#include "tools/indexed_png.h"

namespace fonttools {

constexpr int sheet_columns = 16;
constexpr int sheet_rows = 6;
constexpr uint8_t sheet_separator = 253;   // mid grey in the credits colours
constexpr uint8_t sheet_width_mark = 255;  // white
// The largest sheet: cells for glyphs of 255 x 255 pixels.
constexpr int sheet_max_width = sheet_columns * (255 + 1);
constexpr int sheet_max_height = sheet_rows * (255 + 2);

indexed_image make_sheet(const font_image& font);

// Reads a sheet back; false with `error` saying where the sheet breaks the
// layout (`name` names it in the message).
bool read_sheet(const indexed_image& sheet, const std::string& name, font_image& font, std::string& error);

}  // namespace fonttools

#endif
