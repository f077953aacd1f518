// The example programs on the emulated PC, run whole by their Linux
// programs with --shot: what each screen must show, checked against the
// font file and the places the examples document, so that a routine that
// draws wrongly (a glyph shifted, a rectangle not restored, a copy not of its
// source, a colour outside its range) fails here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host/decode.h"
#include "tests/temp_dir.h"
#include "tools/font_io.h"

namespace {

using fonttools::font_image;

std::string shell_word(const std::string& word) {
    std::string result = "'";
    for (char c : word) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) ADD_FAILURE() << "cannot read " << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

font_image crystal_font() {
    font_image font;
    std::string error;
    if (!fonttools::load_font_file(CRYSTAL_FNT, font, error)) ADD_FAILURE() << error;
    return font;
}

// A run of one example in a directory of its own that holds the font.
class example_run {
public:
    explicit example_run(const std::string& program) : program_(program) {
        dir.write("crystal.fnt", file_bytes(CRYSTAL_FNT));
    }

    // Runs with --headless --dir and `words`; the exit status. Each
    // SECONDS:NAME.png after --shot is written into the directory.
    int run(std::vector<std::string> words) {
        for (std::size_t i = 1; i < words.size(); ++i)
            if (words[i - 1] == "--shot") {
                const std::size_t colon = words[i].find(':');
                words[i] = words[i].substr(0, colon + 1) + dir.file(words[i].substr(colon + 1));
            }
        std::string command = shell_word(program_) + " --headless --dir " + shell_word(dir.path());
        for (const std::string& word : words) command += " " + shell_word(word);
        command += " >" + shell_word(dir.file("stdout")) + " 2>" + shell_word(dir.file("stderr"));
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string errors() const { return dir.read_text("stderr"); }

    test::temp_dir dir;

private:
    std::string program_;
};

uint8_t at(const test::png_file& png, int x, int y) { return png.indices[y * png.width + x]; }

// A DAC colour as the PNG holds it (6-bit values widened to 8).
struct colour {
    int r, g, b;
    bool operator==(const colour& o) const { return r == o.r && g == o.g && b == o.b; }
};
colour entry(const test::png_file& png, int index) {
    return {png.palette[3 * index], png.palette[3 * index + 1], png.palette[3 * index + 2]};
}
int brightness(const colour& c) { return c.r + c.g + c.b; }
int widen(int v) { return (v << 2) | (v >> 4); }

// The rectangle of a text drawn at (x, y) with transparent glyph
// backgrounds, each glyph byte plus `add` where it is not 0: where a glyph
// byte is 0 the picture must hold `background(x, y)`. Returns the number of
// pixels that differ (and describes the first).
template <typename Background>
int text_differences(const test::png_file& png, const font_image& font, int x, int y, const std::string& text, int add,
                     Background background) {
    int differing = 0;
    for (char c : text) {
        const int glyph = c - fonttools::first_code;
        for (int row = 0; row < font.height; ++row)
            for (int column = 0; column < font.widths[glyph]; ++column) {
                const int byte = font.pixel(glyph, column, row);
                const int expected = byte != 0 ? (byte + add) & 0xFF : background(x + column, y + row);
                const int found = at(png, x + column, y + row);
                if (found != expected && differing++ == 0)
                    ADD_FAILURE() << "'" << c << "' of \"" << text << "\": pixel (" << x + column << ", " << y + row
                                  << ") is " << found << ", expected " << expected;
            }
        x += font.widths[glyph];
    }
    return differing;
}

// The first and last columns with ink, in a text laid out from column 0.
void ink_columns(const font_image& font, const std::string& text, int& first, int& last) {
    first = -1;
    last = -1;
    int x = 0;
    for (char c : text) {
        const int glyph = c - fonttools::first_code;
        for (int column = 0; column < font.widths[glyph]; ++column)
            for (int row = 0; row < font.height; ++row)
                if (font.pixel(glyph, column, row) != 0) {
                    if (first < 0) first = x + column;
                    last = x + column;
                }
        x += font.widths[glyph];
    }
}

// --- The title card (examples/title_card.cpp) ---

const int band_rows = 25;  // colours 1 to 8 from the top
const int emblem_x = 16, emblem_y = 16, emblem_size = 32;
const int copy_x = 272, copy_y = 152;
const std::string title = "TITLE CARD";
const int title_y = 24;
const std::string rising = "rising over the bands";
const int rising_top = 70;         // where the line stops
const int first_text_colour = 16;  // the font's bytes are 10h to A0h

int band(int y) { return 1 + y / band_rows; }
int band_at(int, int y) { return band(y); }
bool in_emblem(int x, int y, int left, int top) {
    return x >= left && x < left + emblem_size && y >= top && y < top + emblem_size;
}

class title_card : public testing::Test {
protected:
    static void SetUpTestSuite() {
        font = new font_image(crystal_font());
        run = new example_run(TITLE_PROGRAM);
        // Fade in from about 0.45 s to 1.35 s, the line rising until about
        // 3.3 s, fade out from about 5.2 s to 6.1 s, then the end.
        status = run->run({"--seconds", "10", "--shot", "0.6:in1.png", "--shot", "0.9:in2.png", "--shot", "1.2:in3.png",
                           "--shot", "2:rising.png", "--shot", "4.6:risen.png", "--shot", "5.6:out1.png", "--shot",
                           "5.9:out2.png"});
    }
    static void TearDownTestSuite() {
        delete run;
        delete font;
    }
    static test::png_file shot(const std::string& name) { return test::decode_png(run->dir.file(name)); }

    static font_image* font;
    static example_run* run;
    static int status;
};
font_image* title_card::font;
example_run* title_card::run;
int title_card::status;

TEST_F(title_card, ends_by_itself_after_the_fade_out) { EXPECT_EQ(status, 0) << run->errors(); }

TEST_F(title_card, fades_every_colour_up_and_down_in_steps) {
    // Band 8, the brightest emblem colour, the text's brightest shade and a
    // colour copied from band 8 (the emblem's last).
    const int entries[] = {8, 10, 0xA0, 12};
    const colour full[] = {{widen(14), widen(21), widen(55)},
                           {widen(63), widen(50), 0},
                           {widen(63), widen(58), widen(20)},
                           {widen(14), widen(21), widen(55)}};
    const std::vector<std::string> up = {"in1.png", "in2.png", "in3.png", "rising.png"};
    const std::vector<std::string> down = {"risen.png", "out1.png", "out2.png"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("colour " + std::to_string(entries[i]));
        std::vector<int> levels;
        for (const std::string& name : up) levels.push_back(brightness(entry(shot(name), entries[i])));
        for (std::size_t k = 1; k < levels.size(); ++k) EXPECT_LT(levels[k - 1], levels[k]) << up[k];
        EXPECT_EQ(entry(shot("rising.png"), entries[i]), full[i]);
        EXPECT_EQ(entry(shot("risen.png"), entries[i]), full[i]);
        levels.clear();
        for (const std::string& name : down) levels.push_back(brightness(entry(shot(name), entries[i])));
        for (std::size_t k = 1; k < levels.size(); ++k) EXPECT_GT(levels[k - 1], levels[k]) << down[k];
    }
}

// The title centred, the rising line drawn at its place, and everything
// else the background as the restore page holds it: bands, the emblem and
// its copy, with no trace of the line where it was.
TEST_F(title_card, keeps_the_background_under_the_rising_line) {
    for (const std::string name : {"rising.png", "risen.png"}) {
        SCOPED_TRACE(name);
        const test::png_file png = shot(name);
        ASSERT_EQ(png.width, 320);

        // The title: its margins, measured on its glyph boxes, equal within
        // one pixel, and its pixels the glyphs'.
        int ink_first = 0, ink_last = 0;
        ink_columns(*font, title, ink_first, ink_last);
        int drawn_first = 320, drawn_last = -1;
        for (int y = title_y; y < title_y + font->height; ++y)
            for (int x = 0; x < 320; ++x)
                if (at(png, x, y) >= first_text_colour) {
                    drawn_first = std::min(drawn_first, x);
                    drawn_last = std::max(drawn_last, x);
                }
        const int box_left = drawn_first - ink_first;
        const int box_right = 319 - (box_left + font->string_width(title) - 1);
        EXPECT_LE(std::abs(box_left - box_right), 1) << "left margin " << box_left << ", right " << box_right;
        EXPECT_EQ(drawn_last - drawn_first, ink_last - ink_first);
        EXPECT_EQ(text_differences(png, *font, box_left, title_y, title, 0, band_at), 0);

        // The rising line: its top row from its first row of ink.
        int line_y = -1;
        for (int y = title_y + font->height; y < 200 && line_y < 0; ++y)
            for (int x = 0; x < 320; ++x)
                if (at(png, x, y) >= first_text_colour && !in_emblem(x, y, copy_x, copy_y)) {
                    line_y = y;
                    break;
                }
        int first_ink_row = font->height;
        for (char c : rising)
            for (int row = 0; row < font->height; ++row)
                for (int column = 0; column < font->widths[c - fonttools::first_code]; ++column)
                    if (font->pixel(c - fonttools::first_code, column, row) != 0)
                        first_ink_row = std::min(first_ink_row, row);
        ASSERT_GE(line_y, 0) << "no rising line";
        line_y -= first_ink_row;
        if (name == "risen.png")
            EXPECT_EQ(line_y, rising_top);
        else
            EXPECT_GT(line_y, rising_top);
        const int line_x = 160 - font->string_width(rising) / 2;
        EXPECT_EQ(text_differences(png, *font, line_x, line_y, rising, 0, band_at), 0);

        // Everything else.
        int differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                if (y >= title_y && y < title_y + font->height) continue;
                if (y >= line_y && y < line_y + font->height) continue;
                if (in_emblem(x, y, emblem_x, emblem_y) || in_emblem(x, y, copy_x, copy_y)) continue;
                if (at(png, x, y) != band(y) && differing++ == 0)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(at(png, x, y)) << ", band "
                                  << band(y) << " expected";
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(title_card, draws_the_emblem_cut_out_of_the_screen_pixel_for_pixel) {
    const test::png_file png = shot("risen.png");
    std::vector<int> seen(256);
    for (int y = 0; y < emblem_size; ++y)
        for (int x = 0; x < emblem_size; ++x) {
            const int source = at(png, emblem_x + x, emblem_y + y);
            ++seen[source];
            ASSERT_EQ(at(png, copy_x + x, copy_y + y), source) << "emblem pixel (" << x << ", " << y << ")";
        }
    // The emblem's four colours in stripes: a copy shifted or mirrored
    // would not match.
    for (int c = 9; c <= 12; ++c) EXPECT_GT(seen[c], 0) << "colour " << c;
}

TEST(title_card_keys, esc_ends_it_before_its_time) {
    example_run run(TITLE_PROGRAM);
    EXPECT_EQ(run.run({"--seconds", "3", "--keys", "esc@1.5"}), 0) << run.errors();
}

// --- The font viewer (examples/font_viewer.cpp) ---

const int grid_x = 4, grid_y = 4, grid_right = 280, gap = 3;
const std::string vertical = "GLYPHS";
const int vertical_x = 292, vertical_y = 4;
const std::string recoloured = "start colour 5";
const int start_colour = 5;

int black(int, int) { return 0; }

TEST(font_viewer, shows_every_glyph_the_vertical_word_and_the_recoloured_line) {
    const font_image font = crystal_font();
    example_run run(FONT_VIEWER_PROGRAM);
    ASSERT_EQ(run.run({"--seconds", "10", "--shot", "1:glyphs.png"}), 0) << run.errors();
    const test::png_file png = test::decode_png(run.dir.file("glyphs.png"));

    // The grid: every glyph at its place, in its own colours on colour 0.
    int x = grid_x, y = grid_y;
    for (int code = fonttools::first_code; code < fonttools::first_code + fonttools::glyph_count; ++code) {
        const int width = font.widths[code - fonttools::first_code];
        if (x + width > grid_right) {
            x = grid_x;
            y += font.height + gap;
        }
        EXPECT_EQ(text_differences(png, font, x, y, std::string(1, char(code)), 0, black), 0);
        x += width + gap;
    }
    const int recoloured_y = y + font.height + 2 * gap;

    // The word down the right edge, glyph under glyph.
    for (std::size_t i = 0; i < vertical.size(); ++i)
        EXPECT_EQ(
            text_differences(png, font, vertical_x, vertical_y + int(i) * font.height, vertical.substr(i, 1), 0, black),
            0);

    // The recoloured line: every glyph byte moved by the start colour, into
    // colours that the table makes cyan, where the grid's are grey.
    EXPECT_EQ(text_differences(png, font, grid_x, recoloured_y, recoloured, start_colour, black), 0);
    for (int shade = 1; shade <= 10; ++shade) {
        const colour grey = entry(png, shade << 4);
        const colour cyan = entry(png, (shade << 4) + start_colour);
        EXPECT_TRUE(grey.r == grey.g && grey.g == grey.b && grey.r > 0) << "shade " << shade;
        EXPECT_TRUE(cyan.r == 0 && cyan.g == cyan.b && cyan.g == grey.g) << "shade " << shade;
    }
}

TEST(font_viewer, saves_the_recoloured_font) {
    const font_image font = crystal_font();
    example_run run(FONT_VIEWER_PROGRAM);
    ASSERT_EQ(run.run({"--seconds", "10", "--keys", "esc@1"}), 0) << run.errors();
    font_image saved;
    std::string error;
    ASSERT_TRUE(fonttools::load_font_file(run.dir.file("RECOLOR.FNT"), saved, error)) << error;
    EXPECT_EQ(saved.height, font.height);
    EXPECT_EQ(saved.widths, font.widths);
    int differing = 0;
    for (int glyph = 0; glyph < fonttools::glyph_count; ++glyph)
        for (std::size_t i = 0; i < font.glyphs[glyph].size(); ++i) {
            const int byte = font.glyphs[glyph][i];
            if (saved.glyphs[glyph][i] != (byte != 0 ? byte + start_colour : 0) && differing++ == 0)
                ADD_FAILURE() << "glyph " << glyph << " byte " << i << ": " << int(saved.glyphs[glyph][i]) << " after "
                              << byte;
        }
    EXPECT_EQ(differing, 0);
    // The font it was loaded from is left as it was.
    EXPECT_EQ(run.dir.read("crystal.fnt"), file_bytes(CRYSTAL_FNT));
}

}  // namespace
