// The credits' text as people write it, and as the program stores it: a
// codec without files, hardware or globals. Bytes of a text file in, the
// stored text or the first fault with its line out. The build tool that makes
// the program's text source, the Linux program's --text and the web page's
// dropped text all read a text with it, so a text one of them takes the
// others take too, and their messages are the same.
//
// The file: lines of printable ASCII (20h to 7Eh), each ending in LF or in
// CR LF; the last one may end without either. The stored text: the same
// lines, each ending in CR LF, then one NUL.
//
// The program takes one line at a time into a buffer of 24 characters and a
// NUL, centres it on its width in pixels on the 320-pixel screen, and keeps
// its place in the text as a 16-bit offset: hence the limits, which the
// reader checks. The DOS program holds the text in its one 64 KiB segment
// beside its code, data and stack, which leave it less room; its build
// gives the reader that room.
//
// The credits end when the program fetches the text's last line, so the
// lines at the end of a text that has too few empty lines after them never
// rise through the picture; a text is not refused for that, but warned of.
#ifndef UTIL_CREDITS_TEXT_H
#define UTIL_CREDITS_TEXT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace frontend {

constexpr std::size_t text_line_characters = 24;  // the most a line holds
constexpr unsigned text_line_pixels = 320;        // the widest a line may be in the font
constexpr std::size_t text_stored_limit = 65536;  // a stored text, CR LF and NUL included, stays below
constexpr unsigned text_picture_rows = 200;       // the rows a line rises through, one row a frame

// The widths of a font's glyphs for the codes 20h to 7Eh, in pixels.
using glyph_widths = std::array<uint8_t, 0x7F - 0x20>;

struct text_fault {
    enum class kind {
        none,
        empty,                // the file has no bytes
        character,            // a byte outside 20h to 7Eh that ends no line
        too_many_characters,  // a line longer than text_line_characters
        too_wide,             // a line wider than text_line_pixels in the font
        too_long,             // the stored text reaches text_stored_limit at this line
        no_room               // the stored text outgrows the room it was given at this line
    };
    kind what = kind::none;
    std::size_t line = 0;    // counted from 1
    std::size_t column = 0;  // kind::character: the byte's place in its line, from 1
    // kind::character the byte; too_many_characters the line's characters;
    // too_wide its pixels; too_long and no_room the stored bytes up to and
    // including this line's CR LF, with the NUL.
    std::size_t value = 0;
    std::size_t room = 0;  // kind::no_room: the bytes there is room for, the NUL included
};

struct credits_text {
    std::string stored;  // CR LF lines and a NUL; empty when there is a fault
    text_fault fault;
};

// The whole text file `path` into `bytes`, if it is a regular file (a FIFO
// or a device given as the text is refused at once instead of waiting or
// reading without end) and not far larger than any text can be. False with
// one line in `error`, "NAME: ...", when it cannot be read.
bool read_credits_text_file(const std::string& path, const std::string& name, std::string& bytes, std::string& error);

// The text in a file's bytes. With `widths`, every line is also measured in
// that font; without, the width is not checked. `room`, the most bytes the
// stored text may take with its NUL, is below text_stored_limit for a
// program that has less room than the 16-bit offset reaches.
credits_text read_credits_text(std::string_view file, const glyph_widths* widths,
                               std::size_t room = text_stored_limit - 1);

// The fault as one line, "FILE:LINE: what is wrong"; `font` names the font a
// line too wide was measured in.
std::string text_fault_message(const std::string& file, const text_fault& fault, const std::string& font);

// A stored text whose last line with characters would not rise through the
// picture before the credits end, in a font `font_height` rows high: that
// line, and the empty lines to add after it. Each line takes font_height
// frames, one pixel row a frame, and the picture the credits end on is that
// of the frame before the one that fetches the text's last line.
struct short_ending {
    std::size_t line = 0;           // counted from 1; 0 when the text ends well
    std::size_t missing_lines = 0;  // empty lines to add at the end
};
short_ending find_short_ending(std::string_view stored, unsigned font_height);

// The warning, one line: "FILE:LINE: warning: ...".
std::string short_ending_warning(const std::string& file, const short_ending& ending);

}  // namespace frontend

#endif
