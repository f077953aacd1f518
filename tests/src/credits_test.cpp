// The credits with their built-in text on the headless emulated PC, checked
// picture by picture against the model (credits_model.h); the keys, the
// text's layout, the colour table and the row routines.
#include "credits_model.h"

#include <cstring>
#include <string>
#include <vector>

#include "credits/credits.h"
#include "std/ports.h"
#include "vga/vga.h"

namespace {

TEST_F(credits_test, the_first_frames_show_the_first_glyph_rows_at_the_bottom) {
    build_tape(lines_of(lpszText));
    run_and_watch(1'000'000'000);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[1].display_start, 0x8000 + 2 * 80);
    expect_frame_matches_tape(1);  // glyph rows 0 and 1 on lines 198 and 199
    expect_frame_matches_tape(2);  // rows 0, 1, 2 on lines 197 to 199
}

// Keys at times measured from the picture after frame 1 (T1), in syncs: a
// key at T1 + 0.5 + 2j falls in frame 2 + j, while it waits for the tick
// before its flip, and the poll after that frame sees it. A negative time is
// during the set-up, 20 ms after power-on, when the program's keyboard
// handler is already installed.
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
    auto take = [&](const pc::picture& picture) {
        const std::size_t kept = frames.size();
        note(picture);
        if (frames.size() == 2 && kept == 1)  // the picture after frame 1
            for (const auto& key : GetParam().keys)
                if (key.first >= 0)
                    machine->key_at(picture.time_ns + static_cast<uint64_t>(key.first * sync_ns), key.second);
    };
    test::take_pictures(*machine, take);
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
                      key_case{"between_polls",
                               "Esc pressed and released between two polls is missed",
                               {{10.5, 0x01}, {10.6, 0x81}},
                               -1}),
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
    std::string expected = "T(5)T(1)T(1)T(5)T(5)" + alone + alone + alone + pairs + alone + pairs + pairs + pairs2 +
                           pairs + alone + "T(1)NN(11)" + "TT(1)T(1)T(11)" + "T(1)N(1)T(10)" + "TT(1)T(10)" +
                           "TT(1)T(13)" + "T(20)";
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
    const int text[10][3] = {{12, 1, 4}, {14, 2, 5},  {16, 2, 6},  {18, 3, 6},  {20, 3, 7},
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
