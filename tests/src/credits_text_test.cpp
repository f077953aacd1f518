// The credits with texts of the tests' own, put in place as the front ends
// put a run's text (session/program_text.h), on the headless
// emulated PC, checked picture by picture against the model
// (credits_model.h): a whole ring cycle, the end of the text, a one-line
// text, a font one pixel high, a text file as people write it, and the
// empty lines that let a short text's last line rise through the picture.
#include "credits_model.h"

#include <cstring>
#include <string>
#include <vector>

#include "session/program_text.h"

namespace {

// Lines ending in CR LF, as the program stores them.
void use_text(const std::string& text) { frontend::use_program_text(std::string_view(text.c_str(), text.size() + 1)); }

TEST_F(credits_test, a_whole_ring_cycle_and_the_page_0_wrap_follow_the_model) {
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += i % 4 == 3 ? "\r\n" : std::string(1 + i % 13, char('A' + i)) + "\r\n";
    use_text(lines);
    build_tape(lines_of(lines.c_str()));
    EXPECT_EQ(run_and_watch(), 0);
    size_t frames_run = (lines_of(lines.c_str()).size() - 1) * font_height;
    ASSERT_GT(frames_run, 202u) << "the text must outlast one ring cycle";
    ASSERT_EQ(frames.size(), frames_run);
    for (size_t f = 1; f < frames_run; ++f) {
        EXPECT_EQ(frames[f].display_start, display_start_after(f)) << "frame " << f;
        expect_frame_matches_tape(f);
    }
    EXPECT_GT(text_over_ball, 0) << "some text passed over a ball";
}

TEST_F(credits_test, the_end_of_the_text_stops_the_loop_in_the_frame_that_fetches_the_last_line) {
    use_text("ONE\r\nTWO\r\nTHREE\r\n");
    build_tape({"ONE", "TWO", "THREE"});
    EXPECT_EQ(run_and_watch(), 0);
    size_t last = 2 * font_height;  // the frame that fetches line 3
    drop_final_blank();
    ASSERT_EQ(frames.size(), last);
    expect_frame_matches_tape(last - 1);
    for (uint32_t offset = 0; offset < 32000; ++offset) ASSERT_EQ(machine->vga.memory[offset], 0u);
}

TEST_F(credits_test, a_one_line_text_is_shown_in_full_once) {
    use_text("SOLO\r\n");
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
    use_text("A\r\nBB\r\nCCC\r\n\r\nD\r\n");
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

TEST_F(credits_test, a_text_file_as_people_write_it_scrolls_its_lines) {
    // LF and CR LF line ends, an empty line, spaces that count in the width,
    // and a last line without a line end.
    write_file("mine.txt", "FIRST LINE\n\r\n  PADDED +  \r\nWIDE MMMMMMMMMM\nLAST");
    std::string error, warning;
    ASSERT_TRUE(
        frontend::use_text_file({directory + "/mine.txt", "mine.txt", directory, "crystal.fnt"}, error, warning))
        << error;
    build_tape({"FIRST LINE", "", "  PADDED +  ", "WIDE MMMMMMMMMM", "LAST"});
    EXPECT_EQ(run_and_watch(), 0);
    size_t last = 4 * font_height;  // the frame that fetches the last line
    drop_final_blank();
    ASSERT_EQ(frames.size(), last);
    for (size_t f = 1; f < last; ++f) expect_frame_matches_tape(f);
}

TEST_F(credits_test, the_empty_lines_a_short_ending_lacks_let_its_last_line_rise_through_the_picture) {
    // The warning's count, and one empty line fewer: the picture the credits
    // end on shows no text, or the last rows of THE END.
    write_file("short.txt", "THE END\n");
    std::string error, warning;
    ASSERT_TRUE(
        frontend::use_text_file({directory + "/short.txt", "short.txt", directory, "crystal.fnt"}, error, warning));
    const std::string asks = "; add ";
    ASSERT_NE(warning.find(asks), std::string::npos) << warning;
    const int missing = std::stoi(warning.substr(warning.find(asks) + asks.size()));
    EXPECT_EQ(warning,
              "short.txt:1: warning: the credits end before this last line has risen through the picture; "
              "add " +
                  std::to_string(missing) + " empty lines at the end");
    for (int empty : {missing - 1, missing}) {
        SCOPED_TRACE(std::to_string(empty) + " empty lines");
        write_file("short.txt", "THE END\n" + std::string(empty, '\n'));
        ASSERT_TRUE(
            frontend::use_text_file({directory + "/short.txt", "short.txt", directory, "crystal.fnt"}, error, warning));
        EXPECT_EQ(warning.empty(), empty == missing) << warning;
        frames.clear();
        EXPECT_EQ(run_and_watch(), 0);
        drop_final_blank();
        const std::vector<uint8_t>& last = frames.back().pixels;
        long text_pixels = 0;
        for (uint8_t pixel : last) text_pixels += (pixel & 0xF0) != 0;
        EXPECT_EQ(text_pixels == 0, empty == missing) << text_pixels << " pixels of text in the last picture";
    }
}

}  // namespace
