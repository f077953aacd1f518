// The credits' text file read into the stored text, and every fault of it
// with its message: one table.
#include <gtest/gtest.h>

#include <string>

#include "util/credits_text.h"
#include "util/printable.h"

namespace {

using frontend::glyph_widths;

// Every glyph 13 pixels wide but 'W', 16: 24 characters are 312 pixels,
// 20 W's 320, 21 W's 336.
glyph_widths test_font() {
    glyph_widths widths;
    widths.fill(13);
    widths['W' - 0x20] = 16;
    return widths;
}

// `lines` lines of `characters` characters, each ending in `end`.
std::string lines_of(std::size_t lines, std::size_t characters, const char* end = "\n") {
    std::string line(characters, 'x');
    line += end;
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) text += line;
    return text;
}

struct text_case {
    const char* what;
    std::string file;
    bool measured;        // checked against test_font()
    std::string outcome;  // the stored text without its NUL, or the message
    std::size_t room = frontend::text_stored_limit - 1;
};

TEST(credits_text, files_become_stored_texts_or_one_line_naming_the_fault) {
    // 2730 lines of 22 characters are 65,520 bytes stored; a line of 12
    // more makes 65,535 with the NUL, the most a text may have.
    const std::string almost_full = lines_of(2730, 22);
    const std::string rule = "; a line holds only the printable ASCII characters 20h to 7Eh";
    // clang-format off
    const text_case cases[] = {
        {"LF line ends", "ONE\nTWO\n", true, "ONE\r\nTWO\r\n"},
        {"CR LF line ends, mixed", "ONE\r\n\nTWO\r\n", true, "ONE\r\n\r\nTWO\r\n"},
        {"a last line without its end", "ONE\n  TWO ", true, "ONE\r\n  TWO \r\n"},
        {"one empty line", "\n", true, "\r\n"},
        {"the printable range", " !\"#$%&'()*+,-./09:;<=>\n?@AZ[\\]^_`az{|}~\n", false,
         " !\"#$%&'()*+,-./09:;<=>\r\n?@AZ[\\]^_`az{|}~\r\n"},
        {"24 characters, 312 pixels", lines_of(1, 24), true, lines_of(1, 24, "\r\n")},
        {"320 pixels", std::string(20, 'W'), true, std::string(20, 'W') + "\r\n"},
        {"a width unmeasured without a font", std::string(24, 'W'), false, std::string(24, 'W') + "\r\n"},
        {"65,535 bytes stored", almost_full + "123456789012", true, lines_of(2730, 22, "\r\n") + "123456789012\r\n"},
        {"as much as the room", "12345\n123\n", true, "12345\r\n123\r\n", 13},

        {"an empty file", "", true, "my.txt:1: the file is empty; the credits need at least one line"},
        {"a tab", "OK\nTAB\there\n", true, "my.txt:2: character 4 is 09h, a tab" + rule},
        {"a CR alone", "A\rB\n", true, "my.txt:1: character 2 is 0Dh, a CR that no LF follows" + rule},
        {"a CR at the end", "A\r", true, "my.txt:1: character 2 is 0Dh, a CR that no LF follows" + rule},
        {"UTF-8", "OK\n\nCAF\xC3\x89\n", true, "my.txt:3: character 4 is C3h, not ASCII" + rule},
        {"a NUL", std::string("A\0B", 3), true, "my.txt:1: character 2 is 00h, a control character" + rule},
        {"DEL", "\x7F", true, "my.txt:1: character 1 is 7Fh, a control character" + rule},
        {"25 characters", "OK\n" + lines_of(1, 25), true, "my.txt:2: the line has 25 characters; at most 24 fit"},
        {"336 pixels", "OK\n" + std::string(21, 'W') + "\n", true,
         "my.txt:2: the line is 336 pixels wide in my.fnt; at most 320 fit on the screen"},
        {"65,536 bytes stored", almost_full + "1234567890123\nMORE\n", true,
         "my.txt:2731: the text reaches 65,536 bytes here, stored with CR LF after each line and a NUL at the "
         "end; it must stay below 65,536"},
        {"one byte over the room", "12345\n1234\n", true,
         "my.txt:2: the text reaches 14 bytes here, stored with CR LF after each line and a NUL at the end; "
         "CREDITS.COM has room for 13", 13},
        {"the first fault counts", "\t\n" + lines_of(1, 30), true, "my.txt:1: character 1 is 09h, a tab" + rule},
    };
    // clang-format on
    const glyph_widths font = test_font();
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.what);
        const frontend::credits_text text = frontend::read_credits_text(c.file, c.measured ? &font : nullptr, c.room);
        if (text.fault.what == frontend::text_fault::kind::none) {
            EXPECT_EQ(text.stored, c.outcome + std::string(1, '\0'));
        } else {
            EXPECT_EQ(text.stored, "");
            EXPECT_EQ(frontend::text_fault_message("my.txt", text.fault, "my.fnt"), c.outcome);
        }
    }
}

TEST(credits_text, a_file_name_with_control_characters_stays_one_line) {
    const frontend::credits_text text = frontend::read_credits_text("", nullptr);
    EXPECT_EQ(frontend::text_fault_message("a\nb.txt", text.fault, ""),
              "a\\x0Ab.txt:1: the file is empty; the credits need at least one line");
}

// A long path keeps its start, its file's name and the fault: it is cut in
// its middle, where the message says how long the whole path is.
TEST(credits_text, a_long_file_name_is_shortened_in_its_middle) {
    const std::string reason = ":1: the file is empty; the credits need at least one line";
    const frontend::text_fault empty = frontend::read_credits_text("", nullptr).fault;
    const std::string deep = "/home/" + std::string(300, 'd') + "/mine.txt";
    EXPECT_EQ(frontend::text_fault_message(deep, empty, ""),
              "/home/" + std::string(43, 'd') + "...(315-byte path)..." + std::string(40, 'd') + "/mine.txt" + reason);

    // Cut points inside a two-byte UTF-8 character or a control character
    // move to whole ones; the length is the path's, in bytes.
    std::string accents = "ab";
    for (int i = 0; i < 150; ++i) accents += "\xC3\xA9";
    const struct {
        const char* what;
        std::string path;
    } paths[] = {
        {"UTF-8", accents + "/b.txt"},
        {"control characters", std::string(200, '\x1B') + "/b.txt"},
    };
    for (const auto& c : paths) {
        SCOPED_TRACE(c.what);
        const std::string message = frontend::text_fault_message(c.path, empty, "");
        const std::string shown = message.substr(0, message.size() - reason.size());
        EXPECT_EQ(message.substr(shown.size()), reason);
        EXPECT_LE(shown.size(), frontend::longest_shown_path);
        const std::string middle = "...(" + std::to_string(c.path.size()) + "-byte path)...";
        const std::size_t at = shown.find(middle);
        ASSERT_NE(at, std::string::npos) << shown;
        const std::string start = shown.substr(0, at), end = shown.substr(at + middle.size());
        const std::string whole = frontend::printable(c.path, std::string::npos);
        EXPECT_EQ(whole.compare(0, start.size(), start), 0) << start;
        EXPECT_EQ(whole.compare(whole.size() - end.size(), end.size(), end), 0) << end;
        for (const std::string& part : {start, end}) {
            EXPECT_FALSE(part.empty());
            // Whole characters only: no part starts with a UTF-8 continuation
            // byte or ends after a lead byte, none holds half an escape.
            EXPECT_NE(static_cast<unsigned char>(part.front()) & 0xC0, 0x80);
            EXPECT_NE(static_cast<unsigned char>(part.back()) & 0xC0, 0xC0);
            EXPECT_EQ(part.find('\x1B'), std::string::npos);
        }
        EXPECT_EQ(end.size() >= 6 ? end.substr(end.size() - 6) : end, "/b.txt");
    }
}

// A text ends before its last line with characters has risen through the
// picture unless enough empty lines follow it: the last line takes the
// font's height in frames to come in, then each empty line but the last
// raises it as many rows, and it must rise the picture's 200.
TEST(credits_text, a_short_ending_is_warned_of_with_the_empty_lines_it_lacks) {
    const auto empties = [](std::size_t n) { return lines_of(n, 0, "\r\n"); };
    const struct {
        const char* what;
        std::string stored;
        unsigned font_height;
        std::size_t line, missing;
    } cases[] = {
        {"one line, height 16: 1 + 200 / 16 rounded up", "THE END\r\n", 16, 1, 14},
        {"13 empty lines after it", "A\r\n\r\nTHE END\r\n" + empties(13), 16, 3, 1},
        {"14 empty lines after it", "THE END\r\n" + empties(14), 16, 0, 0},
        {"height 20 divides 200", "THE END\r\n" + empties(3), 20, 1, 8},
        {"height 1", "THE END\r\n", 1, 1, 201},
        {"height 255", "THE END\r\n" + empties(1), 255, 1, 1},
        {"only empty lines", empties(3), 16, 0, 0},
        {"a font of height 0 shows nothing", "THE END\r\n", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const frontend::short_ending ending = frontend::find_short_ending(c.stored + '\0', c.font_height);
        EXPECT_EQ(ending.line, c.line);
        EXPECT_EQ(ending.missing_lines, c.missing);
    }
    EXPECT_EQ(frontend::short_ending_warning("my.txt", {3, 14}),
              "my.txt:3: warning: the credits end before this last line has risen through the picture; add 14 "
              "empty lines at the end");
    EXPECT_EQ(frontend::short_ending_warning("my.txt", {3, 1}),
              "my.txt:3: warning: the credits end before this last line has risen through the picture; add 1 "
              "empty line at the end");
}

}  // namespace
