// The credits on the headless emulated PC, checked picture by picture
// against a model of the scroll: after frame f the bottom screen line shows
// row f of the "tape" (every text line's glyph rows one after the other),
// the line above it row f - 1, and so on; in the low four bits of each pixel
// lie the 25 balls at the positions of frame f, each ball drawn at (x, y)
// shown from screen line y - 2.
#include "program_test_support.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "credits/credits.h"
#include "font/font.h"
#include "std/ports.h"
#include "vga/vga.h"

namespace {

const int width = pc::picture::width;
const int height = pc::picture::height;

struct shown {
    uint16_t display_start;
    std::vector<uint8_t> pixels;
};

// Puts another text in place of the built-in one for one test.
class text_swap {
public:
    explicit text_swap(const std::string& text) : saved_(lpszText, lpszText + 1033) {
        EXPECT_LT(text.size(), saved_.size());
        std::memcpy(lpszText, text.c_str(), text.size() + 1);
    }
    ~text_swap() { std::memcpy(lpszText, saved_.data(), saved_.size()); }

private:
    std::vector<char> saved_;
};

// The ball, 9 x 9; 0 is transparent.
const uint8_t ball[9][9] = {
    {0, 0, 0, 6, 7, 8, 0, 0, 0},     {0, 4, 6, 8, 10, 10, 10, 8, 0}, {0, 5, 7, 10, 12, 13, 12, 10, 0},
    {2, 5, 8, 10, 13, 15, 13, 10, 8}, {2, 5, 7, 10, 12, 13, 12, 10, 7}, {1, 4, 6, 8, 10, 10, 10, 8, 6},
    {0, 2, 4, 6, 7, 8, 7, 6, 0},     {0, 1, 2, 4, 5, 5, 5, 4, 0},     {0, 0, 0, 1, 2, 2, 0, 0, 0},
};

// 16384 * sin(degrees), pi at single precision, truncated toward zero.
long sine(long degrees) {
    const double pi = static_cast<float>(3.14159265358979323846);
    return static_cast<long>(16384.0 * std::sin(static_cast<double>(degrees % 360) * pi / 180.0));
}

// origin + (sin a + sin b) * swing / 16384, rounded down.
int wave(int origin, long a, long b, int swing) {
    return origin + static_cast<int>(std::floor(static_cast<double>((sine(a) + sine(b)) * swing) / 16384.0));
}

// The low four bits of the picture after frame f: ball k at angles 24k + m,
// 16k + 3m for x and 24k + 6m, 8k + 4m for y (degrees), m = f - 1 steps from
// the start, about (155, 95) with swings 55 and 45; later balls on top.
std::vector<uint8_t> ball_layer(long f) {
    std::vector<uint8_t> layer(320 * 200, 0);
    long m = f - 1;
    for (long k = 0; k < 25; ++k) {
        int x = wave(155, 24 * k + m, 16 * k + 3 * m, 55);
        int y = wave(95, 24 * k + 6 * m, 8 * k + 4 * m, 45);
        for (int row = 0; row < 9; ++row)
            for (int column = 0; column < 9; ++column)
                if (ball[row][column]) layer[(y + row - 2) * 320 + x + column] = ball[row][column];
    }
    return layer;
}

std::vector<std::string> lines_of(const char* text) {
    std::vector<std::string> lines;
    for (const char* p = text; *p;) {
        const char* end = std::strchr(p, '\r');
        lines.emplace_back(p, end);
        p = end + 2;
    }
    return lines;
}

class credits_test : public program_test {
protected:
    credits_test() { install_default_font(); }

    // Runs the whole program; one entry per distinct display start, in order:
    // entry 0 is the set-up, entry f the picture after frame f. The last
    // frame is never shown (the program clears page 0 and ends before the
    // next vertical sync), so a run of N frames leaves N entries: the
    // pictures of frames 1 to N - 1 are there because frame N waited for
    // two more syncs.
    int run_and_watch(uint64_t power_off_ns = 0) {
        pc::machine_options options;
        options.power_off_ns = power_off_ns;
        options.memory_bytes = machine->options().memory_bytes;
        boot(options);
        machine->add_sink([this](const pc::picture& picture) {
            uint16_t start = machine->vga.display_start;
            if (!frames.empty() && frames.back().display_start == start) return;
            frames.push_back({start, std::vector<uint8_t>(picture.pixels, picture.pixels + width * height)});
        });
        return run_credits_program();
    }

    // Forgets the cleared page 0 shown from row 0 after the last frame, there
    // when a vertical sync falls within main's final clear.
    void drop_final_blank() {
        if (frames.size() > 1 && frames.back().display_start == 0) frames.pop_back();
    }

    // The glyph rows of each text line centred as the scroller centres them.
    void build_tape(const std::vector<std::string>& lines) {
        run([&] {
            font Font("crystal.fnt");
            Font.load();
            font_height = Font.bFont_Height;
            for (const std::string& line : lines) {
                int x0 = static_cast<WORD>(320 - Font.string_width(line.c_str())) >> 1;
                for (int row = 0; row < font_height; ++row) {
                    std::vector<uint8_t> pixels(width, 0);
                    int x = x0;
                    for (char c : line) {
                        int glyph = c - 32, w = Font.lpFont_Width[glyph];
                        for (int col = 0; col < w; ++col, ++x)
                            if (x < width) pixels[x] = Font.lpFont_Data[glyph][row * w + col];
                    }
                    tape.push_back(pixels);
                }
            }
        });
    }

    // Text in the high four bits (the font's pixels have none in the low
    // four), balls in the low four.
    void expect_frame_matches_tape(size_t f) {
        ASSERT_LT(f, frames.size());
        const std::vector<uint8_t>& pixels = frames[f].pixels;
        std::vector<uint8_t> balls = ball_layer(static_cast<long>(f));
        for (int y = 0; y < height; ++y) {
            long t = static_cast<long>(f) - (height - 1 - y);
            for (int x = 0; x < width; ++x) {
                uint8_t text = t >= 0 && t < static_cast<long>(tape.size()) ? tape[t][x] : 0;
                ASSERT_EQ(text & 0x0F, 0) << "a font pixel with low bits";
                uint8_t ball_shade = balls[y * width + x];
                text_over_ball += text != 0 && ball_shade != 0;
                ASSERT_EQ(pixels[y * width + x], text | ball_shade)
                    << "frame " << f << " line " << y << " column " << x;
            }
        }
    }

    // Display start after frame f: page 1 for odd frames, page 0 for even,
    // from page row D = f + 1 counted in 1..200.
    static uint16_t display_start_after(size_t f) {
        uint16_t page = f % 2 ? 0x8000 : 0x0000;
        return static_cast<uint16_t>(page + ((f % 200) + 1) * 80);
    }

    std::vector<shown> frames;
    std::vector<std::vector<uint8_t>> tape;
    int font_height = 0;
    long text_over_ball = 0;  // pixels checked where text lies over a ball
};

TEST_F(credits_test, the_first_frames_show_the_first_glyph_rows_at_the_bottom) {
    build_tape(lines_of(lpszText));
    run_and_watch(1'000'000'000);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[1].display_start, 0x8000 + 2 * 80);
    expect_frame_matches_tape(1);  // glyph rows 0 and 1 on lines 198 and 199
    expect_frame_matches_tape(2);  // rows 0, 1, 2 on lines 197 to 199
}

TEST_F(credits_test, a_whole_ring_cycle_and_the_page_0_wrap_follow_the_model) {
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += i % 4 == 3 ? "\r\n" : std::string(1 + i % 13, char('A' + i)) + "\r\n";
    text_swap text(lines);
    build_tape(lines_of(lpszText));
    EXPECT_EQ(run_and_watch(), 0);
    size_t frames_run = (lines_of(lpszText).size() - 1) * font_height;
    ASSERT_GT(frames_run, 202u) << "the text must outlast one ring cycle";
    ASSERT_EQ(frames.size(), frames_run);
    for (size_t f = 1; f < frames_run; ++f) {
        EXPECT_EQ(frames[f].display_start, display_start_after(f)) << "frame " << f;
        expect_frame_matches_tape(f);
    }
    EXPECT_GT(text_over_ball, 0) << "some text passed over a ball";
}

TEST_F(credits_test, the_end_of_the_text_stops_the_loop_in_the_frame_that_fetches_the_last_line) {
    text_swap text("ONE\r\nTWO\r\nTHREE\r\n");
    build_tape(lines_of(lpszText));
    EXPECT_EQ(run_and_watch(), 0);
    size_t last = 2 * font_height;  // the frame that fetches line 3
    drop_final_blank();
    ASSERT_EQ(frames.size(), last);
    expect_frame_matches_tape(last - 1);
    for (uint32_t offset = 0; offset < 32000; ++offset) ASSERT_EQ(machine->vga.memory[offset], 0u);
}

TEST_F(credits_test, a_one_line_text_is_shown_in_full_once) {
    text_swap text("SOLO\r\n");
    build_tape({"SOLO", "SOLO"});
    EXPECT_EQ(run_and_watch(), 0);
    size_t last = font_height;  // the same line fetched again
    ASSERT_EQ(frames.size(), last);
    expect_frame_matches_tape(last - 1);
}

TEST_F(credits_test, a_font_of_height_1_fetches_a_line_every_frame) {
    // Height 1; every glyph 2 pixels wide: colour A0h then 0.
    std::string file(1, '\x01');
    file += std::string(95, '\x02');
    for (int g = 0; g < 95; ++g) file += std::string("\x01\xA0\x00", 3);
    write_file("crystal.fnt", file);
    text_swap text("A\r\nBB\r\nCCC\r\n\r\nD\r\n");
    EXPECT_EQ(run_and_watch(), 0);
    ASSERT_EQ(frames.size(), 4u) << "the frame that fetches the fifth line is the last";
    // After frame 3: lines "A", "BB", "CCC", "" on lines 196..199.
    const std::vector<uint8_t>& pixels = frames[3].pixels;
    const char* rows[] = {"A", "BB", "CCC", ""};
    for (int i = 0; i < 4; ++i) {
        int y = 196 + i, n = static_cast<int>(std::strlen(rows[i]));
        int x0 = (320 - 2 * n) / 2;
        for (int x = 0; x < width; ++x) {
            bool lit = x >= x0 && x < x0 + 2 * n && (x - x0) % 2 == 0;
            ASSERT_EQ(pixels[y * width + x], lit ? 0xA0 : 0) << "line " << y << " column " << x;
        }
    }
}

// Keys at times measured from the picture after frame 1 (T1), in frame
// periods of two syncs (F each): a key at T1 + (0.5 + 2j) F falls in the
// retrace wait of frame 2 + j. A negative time is during the set-up, 20 ms
// after power-on, when the program's keyboard handler is already installed.
struct key_case {
    const char* name;
    const char* what;
    std::vector<std::pair<double, uint8_t>> keys;  // (time in syncs after T1, byte)
    long frames_run;                               // -1: runs on to the power-off
};

class credits_key_test : public credits_test, public ::testing::WithParamInterface<key_case> {};

TEST_P(credits_key_test, esc_is_seen_only_when_it_is_the_last_byte_at_a_poll) {
    pc::machine_options options;
    options.power_off_ns = 1'500'000'000;
    boot(options);
    const uint64_t sync_ns = pc::vga_timing::vsync_start_ns(1) - pc::vga_timing::vsync_start_ns(0);
    for (const auto& key : GetParam().keys)
        if (key.first < 0) machine->key_at(20'000'000, key.second);
    machine->add_sink([&](const pc::picture& picture) {
        uint16_t start = machine->vga.display_start;
        if (!frames.empty() && frames.back().display_start == start) return;
        frames.push_back({start, std::vector<uint8_t>(picture.pixels, picture.pixels + width * height)});
        if (frames.size() == 2)  // the picture after frame 1
            for (const auto& key : GetParam().keys)
                if (key.first >= 0)
                    machine->key_at(picture.time_ns + static_cast<uint64_t>(key.first * sync_ns), key.second);
    });
    int status = run_credits_program();
    drop_final_blank();
    if (GetParam().frames_run < 0) {
        EXPECT_EQ(status, 3) << GetParam().what;
        EXPECT_GT(frames.size(), 40u) << GetParam().what;
    } else {
        EXPECT_EQ(status, 0) << GetParam().what;
        EXPECT_EQ(static_cast<long>(frames.size()), GetParam().frames_run) << GetParam().what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    keys, credits_key_test,
    ::testing::Values(key_case{"during_setup", "Esc pressed during the set-up is forgotten", {{-1, 0x01}}, -1},
                      key_case{"in_a_frame", "Esc pressed in a frame ends the run after it", {{10.5, 0x01}}, 7},
                      key_case{"between_polls", "Esc pressed and released between two polls is missed",
                               {{10.5, 0x01}, {10.6, 0x81}}, -1}),
    [](const ::testing::TestParamInfo<key_case>& info) { return std::string(info.param.name); });

TEST_F(credits_test, get_string_walks_the_built_in_text) {
    char szLine[256];
    WORD wPosition = 0;
    blThe_End = 0;
    int calls = 0;
    while (!blThe_End) {
        get_string(szLine, lpszText, &wPosition);
        ++calls;
        ASSERT_LE(calls, 247);
    }
    EXPECT_EQ(calls, 247);
    EXPECT_EQ(wPosition, 0) << "back to the first line";
    get_string(szLine, lpszText, &wPosition);
    EXPECT_STREQ(szLine, "SILVERFALL");

    blThe_End = 0;
    wPosition = 0;
    get_string(szLine, "\r\nX\r\n", &wPosition);
    EXPECT_STREQ(szLine, "");
    EXPECT_EQ(wPosition, 2);
    EXPECT_EQ(blThe_End, 0);
    get_string(szLine, "ONLY\r\n", &(wPosition = 0));
    EXPECT_EQ(blThe_End, 1);
    EXPECT_EQ(wPosition, 0);
}

// The built-in text keeps its layout: 247 lines, 58 with text, entries and
// closing blocks separated by their runs of empty lines, every line within
// 24 characters and 320 pixels.
TEST_F(credits_test, the_built_in_text_keeps_its_layout) {
    std::string text(lpszText);
    EXPECT_EQ(text.size(), 1032u);
    std::vector<std::string> lines = lines_of(lpszText);
    ASSERT_EQ(lines.size(), 247u);

    // The layout as text lines (T), name lines (N) and runs of empty lines.
    std::string shape;
    int empty = 0;
    auto flush = [&] {
        if (empty) shape += "(" + std::to_string(empty) + ")";
        empty = 0;
    };
    int names = 0, padded = 0, text_lines = 0;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 17u) << line;
        if (line.empty()) {
            ++empty;
            continue;
        }
        flush();
        ++text_lines;
        std::string trimmed = line.substr(line.find_first_not_of(' '));
        trimmed = trimmed.substr(0, trimmed.find_last_not_of(' ') + 1);
        bool name = trimmed.size() > 2 && trimmed.front() == '-' && trimmed.back() == '-';
        names += name;
        if (trimmed != line) {
            ++padded;
            EXPECT_EQ(line.find_first_not_of(' '), 5u);
            EXPECT_EQ(line.size() - line.find_last_not_of(' ') - 1, 4u);
        }
        shape += name ? "N" : "T";
        for (char c : line) EXPECT_TRUE(c == ' ' || c == '-' || c == '+' || isalnum(c)) << line;
    }
    flush();
    EXPECT_EQ(text_lines, 58);
    EXPECT_EQ(names, 18);
    EXPECT_EQ(padded, 1);

    const std::string alone = "T(2)N(5)", pairs = "T(2)T(1)N(2)T(1)N(5)", pairs2 = "TT(2)T(1)N(2)T(1)N(5)";
    std::string expected = "T(5)T(1)T(1)T(5)T(5)" + alone + alone + alone + pairs + alone + pairs + pairs +
                           pairs2 + pairs + alone + "T(1)NN(11)" + "TT(1)T(1)T(11)" + "T(1)N(1)T(10)" +
                           "TT(1)T(10)" + "TT(1)T(13)" + "T(20)";
    EXPECT_EQ(shape, expected);
    EXPECT_EQ(lines.front(), "SILVERFALL");

    run([&] {
        font Font("crystal.fnt");
        Font.load();
        for (const std::string& line : lines) EXPECT_LE(Font.string_width(line.c_str()), 320) << line;
    });
}

// Text hides the balls: within each text group all sixteen entries are
// alike, so a text pixel keeps its colour whatever ball shade lies under it.
TEST_F(credits_test, the_colour_table_layers_text_over_ball_shades) {
    auto is = [](int i, int r, int g, int b) {
        const palette_index& c = lpBall_Palette[i];
        return c.r == r && c.g == g && c.b == b;
    };
    EXPECT_TRUE(is(0, 0, 0, 0));
    EXPECT_TRUE(is(1, 0, 0, 22));
    EXPECT_TRUE(is(8, 20, 20, 42));
    EXPECT_TRUE(is(15, 63, 63, 63));
    const int text[10][3] = {{12, 1, 4},  {14, 2, 5},  {16, 2, 6},  {18, 3, 6},  {20, 3, 7},
                             {24, 4, 9}, {26, 4, 10}, {29, 5, 11}, {31, 5, 12}, {33, 6, 13}};
    for (int t = 1; t <= 10; ++t)
        for (int b = 0; b < 16; ++b)
            EXPECT_TRUE(is(16 * t + b, text[t - 1][0], text[t - 1][1], text[t - 1][2])) << t << " over " << b;
    EXPECT_TRUE(is(176, 12, 1, 4));
    EXPECT_TRUE(is(177, 12, 0, 9));
    EXPECT_TRUE(is(184, 31, 15, 27));
    EXPECT_TRUE(is(191, 50, 50, 50));
    for (int i = 192; i <= 251; ++i) EXPECT_TRUE(is(i, 0, 0, 0)) << i;
    EXPECT_TRUE(is(252, 22, 22, 22));
    EXPECT_TRUE(is(255, 63, 63, 63));
    for (const palette_index& c : std::vector<palette_index>(lpBall_Palette, lpBall_Palette + 256))
        EXPECT_TRUE(c.r < 64 && c.g < 64 && c.b < 64);
}

TEST_F(credits_test, row_clear_and_copy_wrap_at_the_window_and_restore_the_write_mode) {
    run([&] {
        set_graphics_mode();
        set_video_pages(Credit_Video_Pages);
        set_write_page(0);
        scroll_write_page(-1);
        machine->vga.memory.assign(machine->vga.memory.size(), 0x12345678);
        clear_lines();
        for (uint32_t offset = 0xFFB0; offset < 0x10000 + 0x50; ++offset)
            ASSERT_EQ(machine->vga.memory[offset & 0xFFFF], 0u) << offset;
        EXPECT_EQ(machine->vga.memory[0x50], 0x12345678u);
        EXPECT_EQ(machine->vga.memory[0xFFAF], 0x12345678u);

        for (uint32_t i = 0; i < 160; ++i) machine->vga.memory[(0xFFB0 + i) & 0xFFFF] = 0x01020304 * (i + 1);
        for (uint8_t mode : {0x40, 0x42, 0x4B, 0x63}) {
            std::fill(machine->vga.memory.begin() + 0x3E30, machine->vga.memory.begin() + 0x3ED0, 0);
            machine->vga.graphics.set(5, mode);
            copy_lines();
            EXPECT_EQ(machine->vga.graphics.reg[5], mode & 0xF4) << "mode " << int(mode);
            for (uint32_t i = 0; i < 160; ++i)
                ASSERT_EQ(machine->vga.memory[(0xFFB0 + 200 * 80 + i) & 0xFFFF], 0x01020304 * (i + 1)) << i;
        }
        machine->vga.graphics.set(5, 0xF7);
        copy_lines();
        EXPECT_EQ(machine->vga.graphics.reg[5], 0xF4) << "bits 2 and 4 to 7 are kept";
    });
}

}  // namespace
