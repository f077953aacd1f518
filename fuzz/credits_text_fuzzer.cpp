// libFuzzer harness: the input as a credits text file, read and checked by
// the text format's codec as credits --text, the web page and the build read
// it: unmeasured and in a font, with the 16-bit limit and with a small room.
// Its outcome is compared with a plain reading of the format: the stored
// text of a text taken, the first fault of one refused, whose message is one
// short printable line. A text whose last line would not rise through the
// picture is warned of with as many empty lines as it needs, no more.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/message_check.h"
#include "util/credits_text.h"

namespace {

using frontend::text_fault;
using kind = text_fault::kind;

void fail(const char* what) {
    std::fprintf(stderr, "credits_text: %s\n", what);
    std::abort();
}

// The file's lines: split at each LF, one CR before it dropped; a last line
// without its LF counts when it has bytes.
std::vector<std::string_view> lines_of(std::string_view file) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < file.size();) {
        std::size_t end = file.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? file.size() : end + 1;
        if (end == std::string_view::npos) end = file.size();
        std::string_view line = file.substr(start, end - start);
        if (next == end + 1 && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

// What the format makes of the file: the stored text, or the first fault.
frontend::credits_text plain_reading(std::string_view file, const frontend::glyph_widths* widths, std::size_t room) {
    frontend::credits_text text;
    if (file.empty()) {
        text.fault = {kind::empty, 1, 0, 0};
        return text;
    }
    std::string stored;
    const std::vector<std::string_view> lines = lines_of(file);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t line = i + 1;
        unsigned pixels = 0;
        for (std::size_t column = 0; column < lines[i].size(); ++column) {
            const auto c = static_cast<unsigned char>(lines[i][column]);
            if (c < 0x20 || c > 0x7E) {
                text.fault = {kind::character, line, column + 1, c};
                return text;
            }
            if (widths) pixels += (*widths)[c - 0x20];
        }
        if (lines[i].size() > frontend::text_line_characters) {
            text.fault = {kind::too_many_characters, line, 0, lines[i].size()};
            return text;
        }
        if (pixels > frontend::text_line_pixels) {
            text.fault = {kind::too_wide, line, 0, pixels};
            return text;
        }
        stored += std::string(lines[i]) + "\r\n";
        if (stored.size() + 1 >= frontend::text_stored_limit) {
            text.fault = {kind::too_long, line, 0, stored.size() + 1};
            return text;
        }
        if (stored.size() + 1 > room) {
            text.fault = {kind::no_room, line, 0, stored.size() + 1, room};
            return text;
        }
    }
    text.stored = stored + '\0';
    return text;
}

bool same(const text_fault& a, const text_fault& b) {
    return a.what == b.what && a.line == b.line && a.column == b.column && a.value == b.value && a.room == b.room;
}

// Where the last row of the last line with characters is in the picture the
// credits end on, counted from the top (negative: risen out of it), in a
// font `height` rows high, with `empty` lines after it: the row comes in at
// the bottom (row 199) after its frame, and every frame raises it one row,
// until the frame before the one that fetches the text's last line.
long last_row_at_the_end(std::size_t empty, unsigned height) {
    const long rows = frontend::text_picture_rows;
    return rows - 1 - (static_cast<long>(empty) - 1) * static_cast<long>(height);
}

void check_ending(const std::string& stored, unsigned height) {
    const frontend::short_ending ending = frontend::find_short_ending(stored, height);
    std::size_t lines = 0, last_with_characters = 0;
    for (std::size_t start = 0, end; (end = stored.find("\r\n", start)) != std::string::npos; start = end + 2) {
        ++lines;
        if (end > start) last_with_characters = lines;
    }
    const std::size_t empty = lines - last_with_characters;
    if (last_with_characters == 0 || last_row_at_the_end(empty, height) < 0) {
        if (ending.line != 0) fail("a warning for a text whose last line rises through the picture");
        return;
    }
    if (ending.line != last_with_characters) fail("the warning names another line than the last with characters");
    if (last_row_at_the_end(empty + ending.missing_lines, height) >= 0)
        fail("the empty lines the warning asks for leave the last line in the picture");
    if (ending.missing_lines > 1 && last_row_at_the_end(empty + ending.missing_lines - 1, height) < 0)
        fail("the warning asks for more empty lines than the text needs");
    check_message("credits_text", frontend::short_ending_warning("my.txt", ending));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    // Widths 0 to 18, so that 24 characters may or may not fit 320 pixels.
    frontend::glyph_widths font;
    for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>((i * 7) % 19);
    const frontend::glyph_widths* const fonts[] = {nullptr, &font};
    for (const frontend::glyph_widths* widths : fonts) {
        for (std::size_t room : {frontend::text_stored_limit - 1, std::size_t{300}}) {
            const frontend::credits_text text = frontend::read_credits_text(file, widths, room);
            const frontend::credits_text plain = plain_reading(file, widths, room);
            if (text.stored != plain.stored || !same(text.fault, plain.fault))
                fail("the codec and the plain reading of the format disagree");
            if (text.fault.what != kind::none) {
                check_message("credits_text", frontend::text_fault_message("my.txt", text.fault, "my.fnt"));
                continue;
            }
            for (unsigned height : {1u, 16u, 99u, 255u}) check_ending(text.stored, height);
        }
    }
    return 0;
}
