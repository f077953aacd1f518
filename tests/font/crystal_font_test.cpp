// The default font as the build renders it: it loads, fits the program's
// budget, uses only the text colours of the credits, keeps its letters
// apart, and sets every line of the credits text within the screen.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "credits/credits.h"
#include "tools/font_io.h"

namespace {

using fonttools::font_image;

class crystal_font_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        loaded = fonttools::load_font_file(CRYSTAL_FONT, font, error);
        ASSERT_TRUE(loaded) << error;
    }

    void SetUp() override { ASSERT_TRUE(loaded); }

    static int width(char c) { return font.widths[c - fonttools::first_code]; }
    static const std::vector<uint8_t>& glyph(char c) { return font.glyphs[c - fonttools::first_code]; }

    static inline font_image font;
    static inline bool loaded = false;
};

TEST_F(crystal_font_test, fits_the_budget_of_the_dos_program) {
    // The glyphs live on the heap, and the packed section is read through a
    // buffer as large as itself.
    struct stat status;
    ASSERT_EQ(stat(CRYSTAL_FONT, &status), 0);
    const std::size_t packed = std::size_t(status.st_size) - 96;
    EXPECT_LE(font.glyph_bytes() + packed, 26000u) << font.glyph_bytes() << " glyph bytes, " << packed << " packed";
    EXPECT_GE(font.height, 16);
    EXPECT_LE(font.height, 20);
}

TEST_F(crystal_font_test, pixels_are_background_or_a_text_colour) {
    for (int i = 0; i < fonttools::glyph_count; ++i)
        for (uint8_t value : font.glyphs[i])
            ASSERT_TRUE(value == 0 || (value % 16 == 0 && value >= 0x10 && value <= 0xA0))
                << "glyph " << i << " holds " << int(value);
}

TEST_F(crystal_font_test, every_character_but_space_has_ink_and_letters_do_not_touch) {
    EXPECT_TRUE(std::all_of(glyph(' ').begin(), glyph(' ').end(), [](uint8_t v) { return v == 0; }));
    EXPECT_GT(width(' '), 0);
    for (char c = '!'; c <= '~'; ++c) {
        const auto& pixels = glyph(c);
        EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v != 0; })) << c;
        if (!std::isalnum(static_cast<unsigned char>(c))) continue;
        bool right_column_empty = true;
        for (int row = 0; row < font.height; ++row)
            right_column_empty = right_column_empty && font.pixel(c - 32, width(c) - 1, row) == 0;
        EXPECT_TRUE(right_column_empty) << "the last column of '" << c << "' is not spacing";
    }
}

TEST_F(crystal_font_test, every_credits_line_fits_the_screen) {
    // Lines of up to 17 characters: space, letters, digits, '-' and '+'.
    const std::string allowed = " -+0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    char widest = *std::max_element(allowed.begin(), allowed.end(), [](char a, char b) { return width(a) < width(b); });
    EXPECT_LE(17 * width(widest), 320) << "17 x '" << widest << "'";
    EXPECT_LE(font.string_width("-   ABCDEFGHIJK -"), 320);

    int lines = 0;
    for (const char* line = lpszText; *line != 0; ++lines) {
        const char* end = line;
        while (*end != '\r') ++end;
        std::string text(line, end);
        EXPECT_LE(text.size(), 24u) << text;
        EXPECT_LE(font.string_width(text), 320) << text;
        line = end + 2;
    }
    EXPECT_GT(lines, 0);
}

}  // namespace
