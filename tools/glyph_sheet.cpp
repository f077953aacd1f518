// The glyph sheet laid out and read back cell by cell; reading checks the
// grid, the width bars and the background right of each glyph, so that a
// sheet broken in an editor is refused with the place of the fault.
#include "tools/glyph_sheet.h"
#include "util/printable.h"

#include <algorithm>

namespace fonttools {
namespace {

// For example, glyph 33 is named "glyph 33 ('A')", since its code is 32 + 33 = 65.
std::string glyph_name(int glyph) {
    return "glyph " + std::to_string(glyph) + " ('" + std::string(1, char(first_code + glyph)) + "')";
}

}  // namespace

indexed_image make_sheet(const font_image& font) {
    // The widest glyph fixes the cell width for every glyph. For example, widest 9 at height 12
    // gives cells of 10 x 14 and a sheet of 160 x 84.
    int widest = *std::max_element(font.widths.begin(), font.widths.end());
    int cell_width = widest + 1;
    int cell_height = font.height + 2;
    // The whole sheet starts as separator. The loops below overwrite only the top widest x (height
    // + 1) pixels of each glyph cell, so each cell's last column and row, and the unused last
    // cell, stay grid.
    indexed_image sheet(sheet_columns * cell_width, sheet_rows * cell_height, sheet_separator);
    for (int glyph = 0; glyph < glyph_count; ++glyph) {
        int left = glyph % sheet_columns * cell_width;
        int top = glyph / sheet_columns * cell_height;
        int width = font.widths[glyph];
        for (int row = 0; row < font.height; ++row)
            for (int column = 0; column < widest; ++column)
                sheet.at(left + column, top + row) = column < width ? font.pixel(glyph, column, row) : 0;
        for (int column = 0; column < widest; ++column)
            sheet.at(left + column, top + font.height) = column < width ? sheet_width_mark : 0;
    }
    return sheet;
}

bool read_sheet(const indexed_image& sheet, const std::string& name, font_image& font, std::string& error) {
    // Each cell needs at least 2 rows, one for the width bar and one for the grid, and at least 1
    // column, for the grid. A width of 0 passes the modulo test, so it is refused separately.
    if (sheet.width % sheet_columns != 0 || sheet.height % sheet_rows != 0 || sheet.width == 0 ||
        sheet.height < 2 * sheet_rows) {
        error = frontend::shown_path(name) + ": is not a glyph sheet: " + std::to_string(sheet.width) + " x " +
                std::to_string(sheet.height) + " pixels do not make 16 x 6 cells of at least 1 x 2";
        return false;
    }
    int cell_width = sheet.width / sheet_columns;
    int cell_height = sheet.height / sheet_rows;
    // This inverts make_sheet's layout. For example, 160 x 84 gives cells of 10 x 14, so widest is
    // 9 and height is 12.
    int widest = cell_width - 1;
    int height = cell_height - 2;
    if (widest > 255 || height > 255) {
        error = frontend::shown_path(name) + ": is not a glyph sheet: cells of " + std::to_string(cell_width) + " x " +
                std::to_string(cell_height) + " pixels hold glyphs wider or higher than 255";
        return false;
    }
    font = font_image();
    font.height = height;
    for (int glyph = 0; glyph < glyph_count; ++glyph) {
        int left = glyph % sheet_columns * cell_width;
        int top = glyph / sheet_columns * cell_height;
        // The grid column is checked over every row of the cell, including the width-bar row and
        // the grid row.
        for (int i = 0; i < cell_height; ++i)
            if (sheet.at(left + widest, top + i) != sheet_separator) {
                error = frontend::shown_path(name) + ": is not a glyph sheet: the grid line right of " +
                        glyph_name(glyph) + " is broken at row " + std::to_string(i) + " of its cell";
                return false;
            }
        for (int i = 0; i < cell_width; ++i)
            if (sheet.at(left + i, top + height + 1) != sheet_separator) {
                error = frontend::shown_path(name) + ": is not a glyph sheet: the grid line below " +
                        glyph_name(glyph) + " is broken at column " + std::to_string(i) + " of its cell";
                return false;
            }
        int width = 0;
        while (width < widest && sheet.at(left + width, top + height) == sheet_width_mark) ++width;
        for (int column = width; column < widest; ++column)
            if (sheet.at(left + column, top + height) != 0) {
                error = frontend::shown_path(name) + ": the width bar of " + glyph_name(glyph) +
                        " is broken at column " + std::to_string(column) + ": it must be " +
                        std::to_string(sheet_width_mark) + " for each column of the glyph, then 0";
                return false;
            }
        font.widths[glyph] = width;
        // A width of 0 leaves the glyph with no bytes, which encode_font accepts.
        font.glyphs[glyph].resize(std::size_t(width) * height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < widest; ++column) {
                uint8_t value = sheet.at(left + column, top + row);
                // Pixels inside the width become the glyph's bytes. Any non-zero pixel right of
                // the width is refused rather than silently dropped.
                if (column < width) {
                    font.glyphs[glyph][std::size_t(row) * width + column] = value;
                } else if (value != 0) {
                    error = frontend::shown_path(name) + ": " + glyph_name(glyph) + " has a pixel right of its width " +
                            std::to_string(width) + " (column " + std::to_string(column) + ", row " +
                            std::to_string(row) + "): lengthen its width bar or clear the pixel";
                    return false;
                }
            }
    }
    return true;
}

}  // namespace fonttools
