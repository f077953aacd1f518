// The font tool's conversions: BDF fonts into glyphs, and the glyph sheet
// with the faults it reports when an edited sheet breaks its layout.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/font/font_test_support.h"
#include "tools/bdf_import.h"
#include "tools/glyph_sheet.h"

namespace {

using fonttools::font_image;
using fonttools::indexed_image;

// Two characters at ascent 4 and descent 2: 'A' 3 wide and 4 tall, sitting on the baseline with a
// left offset of 1 in an advance of 5, and 'g' 2 wide and 3 tall, dropping 2 below the baseline in
// an advance of 4.
const char small_bdf[] =
    "STARTFONT 2.1\n"
    "FONT -test-small\n"
    "SIZE 8 75 75\n"
    "FONTBOUNDINGBOX 4 6 0 -2\n"
    "STARTPROPERTIES 2\n"
    "FONT_ASCENT 4\n"
    "FONT_DESCENT 2\n"
    "ENDPROPERTIES\n"
    "CHARS 2\n"
    "STARTCHAR A\n"
    "ENCODING 65\n"
    "DWIDTH 5 0\n"
    "BBX 3 4 1 0\n"
    "BITMAP\n"
    "40\n"
    "A0\n"
    "E0\n"
    "A0\n"
    "ENDCHAR\n"
    "STARTCHAR g\n"
    "ENCODING 103\n"
    "DWIDTH 4 0\n"
    "BBX 2 3 0 -2\n"
    "BITMAP\n"
    "C0\n"
    "40\n"
    "C0\n"
    "ENDCHAR\n"
    "ENDFONT\n";

// Imports with 0x70 as the value of a set pixel, the value the expected glyphs below are made of.
bool import_text(const std::string& text, font_image& font, std::vector<std::string>& warnings, std::string& error) {
    test::temp_dir directory;
    std::ofstream(directory.file("f.bdf")) << text;
    return fonttools::import_bdf(directory.file("f.bdf"), 0x70, font, warnings, error);
}

TEST(bdf_import_test, places_each_bitmap_on_the_baseline_in_its_advance) {
    font_image font;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(import_text(small_bdf, font, warnings, error)) << error;
    // Height is ascent plus descent, 4 + 2; each width is the character's DWIDTH, and a code with
    // no character gets 0.
    EXPECT_EQ(font.height, 6);
    EXPECT_EQ(font.widths['A' - 32], 5);
    // Trace for 'A': rows 0 to 3 lie above the baseline, BBX 3 4 1 0 fills them, and its first
    // bitmap row 40 (binary 010) placed at columns 1 to 3 sets only column 2; 'g' with offset -2
    // ends on row 5, so its 3 rows are rows 3 to 5.
    EXPECT_EQ(font.widths['g' - 32], 4);
    EXPECT_EQ(font.widths['B' - 32], 0);
    // clang-format off
    const std::vector<uint8_t> A = {
        0, 0, 0x70, 0, 0,
        0, 0x70, 0, 0x70, 0,
        0, 0x70, 0x70, 0x70, 0,
        0, 0x70, 0, 0x70, 0,
        0, 0, 0, 0, 0,
        0, 0, 0, 0, 0};
    // clang-format on
    EXPECT_EQ(font.glyphs['A' - 32], A);
    // clang-format off
    const std::vector<uint8_t> g = {
        0, 0, 0, 0,
        0, 0, 0, 0,
        0, 0, 0, 0,
        0x70, 0x70, 0, 0,
        0, 0x70, 0, 0,
        0x70, 0x70, 0, 0};
    // clang-format on
    EXPECT_EQ(font.glyphs['g' - 32], g);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no glyph for"), std::string::npos) << warnings[0];
}

TEST(bdf_import_test, a_broken_file_is_named_with_its_line) {
    const struct {
        std::string text;
        std::string fault;
    } cases[] = {
        {"hello\n", ":1: is not a BDF font"},
        {"STARTFONT 2.1\nFONT_ASCENT 4\nFONT_DESCENT 2\nSTARTCHAR A\nENCODING 65\nBBX 3\n",
         ":6: BBX needs four numbers"},
        {"STARTFONT 2.1\nFONT_ASCENT 4\nFONT_DESCENT 2\nSTARTCHAR A\nENCODING 65\nBBX 8 2 0 0\nBITMAP\nFF\n",
         ": the file ends inside a character"},
        {"STARTFONT 2.1\nFONT_ASCENT 4\nFONT_DESCENT 2\nSTARTCHAR A\nENCODING 65\nBBX 8 2 0 0\nBITMAP\nFF\nENDCHAR\n",
         ":9: the bitmap has 1 rows, BBX says 2"},
        {"STARTFONT 2.1\nFONT_ASCENT 4\nFONT_DESCENT 2\nSTARTCHAR A\nENCODING 65\nBBX 8 1 0 0\nBITMAP\nXY\n",
         ":8: a bitmap row must hold 2 hex digits"},
        {"STARTFONT 2.1\nFONT_ASCENT 200\nFONT_DESCENT 100\nENDFONT\n", ": the font's ascent plus descent must be"},
        // Numbers near the limits of int, which once overflowed in sums.
        {"STARTFONT 2.1\nFONT_ASCENT 2147483647\nFONT_DESCENT 1\nENDFONT\n",
         ":2: FONT_ASCENT needs a number from 0 to 255"},
        {"STARTFONT 2.1\nFONT_ASCENT 4\nFONT_DESCENT 99999999999\n", ":3: FONT_DESCENT needs a number from 0 to 255"},
        {"STARTFONT 2.1\nFONTBOUNDINGBOX 8 2147483647 0 2147483647\n", ":2: FONTBOUNDINGBOX needs four numbers"},
        {"STARTFONT 2.1\nFONT_ASCENT 4\nFONT_DESCENT 2\nSTARTCHAR A\nENCODING 65\nBBX 1 1 2147483647 0\n",
         ":6: BBX needs four numbers: width and height from 0 to 4096, offsets from -4096 to 4096"},
        {"STARTFONT 2.1\nFONT_ASCENT 4\nFONT_DESCENT 2\nSTARTCHAR A\nENCODING 65\nDWIDTH -2147483648 0\n",
         ":6: DWIDTH needs a number from -4096 to 4096"},
        {"STARTFONT 2.1\nSTARTCHAR A\nENCODING 4294967361\n", ":3: ENCODING needs a number from -1 to 2147483647"},
        {"STARTFONT 2.1\nFONT_ASCENT 4x\n", ":2: FONT_ASCENT needs a number"},
    };
    for (const auto& c : cases) {
        font_image font;
        std::vector<std::string> warnings;
        std::string error;
        EXPECT_FALSE(import_text(c.text, font, warnings, error)) << c.text;
        // Faults are found as substrings after the file name, so a leading ':6:' checks the line
        // number the reader reports.
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

// Widths cycle 0 to 6 at height 4, so every width a cell holds appears, including 0, and pixel
// values vary with both position and glyph.
font_image sample_font() {
    font_image font;
    font.height = 4;
    for (int i = 0; i < fonttools::glyph_count; ++i) {
        font.widths[i] = i % 7;
        for (int p = 0; p < font.widths[i] * font.height; ++p) font.glyphs[i].push_back(uint8_t(p * 31 + i));
    }
    return font;
}

TEST(glyph_sheet_test, a_sheet_reads_back_as_the_font) {
    font_image font = sample_font();
    indexed_image sheet = fonttools::make_sheet(font);
    // 16 cells a row, each 7 wide (up to 6 glyph columns and a grid column), and 6 rows of cells,
    // each 6 high (4 glyph rows, the width bar, the grid row); 95 glyphs fill (95 + 15) / 16 = 6
    // rows.
    EXPECT_EQ(sheet.width, 16 * 7);
    EXPECT_EQ(sheet.height, 6 * 6);
    font_image back;
    std::string error;
    ASSERT_TRUE(fonttools::read_sheet(sheet, "sheet.png", back, error)) << error;
    EXPECT_EQ(back.height, font.height);
    EXPECT_EQ(back.widths, font.widths);
    EXPECT_EQ(back.glyphs, font.glyphs);
}

TEST(glyph_sheet_test, an_edited_sheet_that_breaks_the_layout_is_refused) {
    // Glyph 1 ('!') sits in cell (1, 0): columns 7 to 13, rows 0 to 5; its
    // width is 1, its bar on row 4, the grid on column 13 and row 5.
    const struct {
        const char* name;
        int x, y;
        uint8_t value;
        std::string fault;
    } cases[] = {
        {"a pixel right of the width", 9, 2, 0x40, "glyph 1 ('!') has a pixel right of its width 1 (column 2, row 2)"},
        {"a mark after a gap in the width bar", 9, 4, 255, "the width bar of glyph 1 ('!') is broken at column 2"},
        {"the grid line on the right", 13, 1, 0,
         "is not a glyph sheet: the grid line right of glyph 1 ('!') is broken at row 1"},
        {"the grid line below", 8, 5, 0,
         "is not a glyph sheet: the grid line below glyph 1 ('!') is broken at column 1"},
    };
    // Each case spoils one pixel of a fresh sheet: (9, 2) is glyph column 2, right of width 1; (9,
    // 4) marks the bar after its gap at column 1; (13, 1) and (8, 5) clear the grid right of and
    // below the cell.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        indexed_image sheet = fonttools::make_sheet(sample_font());
        sheet.at(c.x, c.y) = c.value;
        font_image back;
        std::string error;
        EXPECT_FALSE(fonttools::read_sheet(sheet, "sheet.png", back, error));
        // rfind at position 0 requires the error to start with the file name and fault, not merely
        // contain them.
        EXPECT_EQ(error.rfind("sheet.png: " + c.fault, 0), 0u) << error;
    }
    // An image 100 pixels wide, unlike the 16 cells of 7 of the sheets above, is refused with its
    // size named in the message.
    indexed_image odd(100, 36);
    font_image back;
    std::string error;
    EXPECT_FALSE(fonttools::read_sheet(odd, "odd.png", back, error));
    EXPECT_NE(error.find("odd.png: is not a glyph sheet: 100 x 36 pixels"), std::string::npos) << error;
}

}  // namespace
