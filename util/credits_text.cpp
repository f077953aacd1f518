// The credits' text file and the stored text. See credits_text.h.
#include "util/credits_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/input_file.h"
#include "util/printable.h"

namespace frontend {
namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr unsigned char first_printable = 0x20;
constexpr unsigned char last_printable = 0x7E;

// More than any text file can be: every byte of a file is at least one byte
// of the stored text, which stays below text_stored_limit.
constexpr std::size_t longest_text_file = 16 * text_stored_limit;

credits_text failed(text_fault::kind what, std::size_t line, std::size_t column, std::size_t value) {
    credits_text text;
    text.fault = {what, line, column, value};
    return text;
}

// A byte that no line may hold, as "09h, a tab".
std::string unprintable(std::size_t byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02zXh", byte);
    if (byte == '\t') return std::string(hex) + ", a tab";
    if (byte == static_cast<unsigned char>(CR)) return std::string(hex) + ", a CR that no LF follows";
    if (byte > 0x7F) return std::string(hex) + ", not ASCII";
    return std::string(hex) + ", a control character";
}

}  // namespace

credits_text read_credits_text(std::string_view file, const glyph_widths* widths, std::size_t room) {
    using kind = text_fault::kind;
    if (file.empty()) return failed(kind::empty, 1, 0, 0);
    std::string stored;
    std::size_t line = 0;
    std::size_t pos = 0;
    while (pos < file.size()) {
        ++line;
        const std::size_t start = pos;
        std::size_t pixels = 0;
        for (; pos < file.size() && file[pos] != LF; ++pos) {
            if (file[pos] == CR && pos + 1 < file.size() && file[pos + 1] == LF) break;
            const auto c = static_cast<unsigned char>(file[pos]);
            if (c < first_printable || c > last_printable) return failed(kind::character, line, pos - start + 1, c);
            if (widths) pixels += (*widths)[c - first_printable];
        }
        const std::size_t characters = pos - start;
        if (characters > text_line_characters) return failed(kind::too_many_characters, line, 0, characters);
        if (pixels > text_line_pixels) return failed(kind::too_wide, line, 0, pixels);
        stored.append(file.substr(start, characters));
        stored += "\r\n";
        const std::size_t with_nul = stored.size() + 1;
        if (with_nul >= text_stored_limit) return failed(kind::too_long, line, 0, with_nul);
        if (with_nul > room) {
            credits_text text = failed(kind::no_room, line, 0, with_nul);
            text.fault.room = room;
            return text;
        }
        if (pos < file.size() && file[pos] == CR) ++pos;
        if (pos < file.size()) ++pos;  // the LF
    }
    stored += '\0';
    credits_text text;
    text.stored = std::move(stored);
    return text;
}

std::string text_fault_message(const std::string& file, const text_fault& fault, const std::string& font) {
    using kind = text_fault::kind;
    std::string what;
    switch (fault.what) {
    case kind::none: what = "no fault"; break;
    case kind::empty: what = "the file is empty; the credits need at least one line"; break;
    case kind::character:
        what = "character " + std::to_string(fault.column) + " is " + unprintable(fault.value) +
               "; a line holds only the printable ASCII characters 20h to 7Eh";
        break;
    case kind::too_many_characters:
        what = "the line has " + std::to_string(fault.value) + " characters; at most " +
               std::to_string(text_line_characters) + " fit";
        break;
    case kind::too_wide:
        what = "the line is " + std::to_string(fault.value) + " pixels wide in " + shown_path(font) + "; at most " +
               std::to_string(text_line_pixels) + " fit on the screen";
        break;
    case kind::too_long:
        what = "the text reaches " + grouped(fault.value) +
               " bytes here, stored with CR LF after each line and a NUL at the end; it must stay below " +
               grouped(text_stored_limit);
        break;
    case kind::no_room:
        what = "the text reaches " + grouped(fault.value) +
               " bytes here, stored with CR LF after each line and a NUL at the end; CREDITS.COM has room for " +
               grouped(fault.room);
        break;
    }
    return shown_path(file) + ":" + std::to_string(fault.line) + ": " + what;
}

short_ending find_short_ending(std::string_view stored, unsigned font_height) {
    std::size_t lines = 0, last_with_characters = 0;
    for (std::size_t start = 0, end; (end = stored.find("\r\n", start)) != std::string_view::npos; start = end + 2) {
        ++lines;
        if (end > start) last_with_characters = lines;
    }
    if (last_with_characters == 0 || font_height == 0) return {};
    // The picture the credits end on is that of the frame before the one
    // that fetches the text's last line. Since the last row of the line with
    // characters came in at the bottom, the rows of every empty line after
    // it but the last have come in below it: for that row to have risen
    // out at the top, they must be at least as many as the picture's rows.
    const std::size_t empty_after = lines - last_with_characters;
    const std::size_t needed = 1 + (text_picture_rows + font_height - 1) / font_height;
    if (empty_after >= needed) return {};
    return {last_with_characters, needed - empty_after};
}

std::string short_ending_warning(const std::string& file, const short_ending& ending) {
    return shown_path(file) + ":" + std::to_string(ending.line) +
           ": warning: the credits end before this last line has risen through the picture; add " +
           std::to_string(ending.missing_lines) + (ending.missing_lines == 1 ? " empty line" : " empty lines") +
           " at the end";
}

bool read_credits_text_file(const std::string& path, const std::string& name, std::string& bytes, std::string& error) {
    const int fd = open_input(path, name, error);
    if (fd < 0) return false;
    bytes.clear();
    char block[65536];
    ssize_t count;
    while ((count = ::read(fd, block, sizeof block)) > 0 && bytes.size() <= longest_text_file)
        bytes.append(block, static_cast<std::size_t>(count));
    const int read_errno = errno;
    ::close(fd);
    if (count < 0) {
        error = shown_path(name) + ": cannot be read: " + std::strerror(read_errno);
        return false;
    }
    if (bytes.size() > longest_text_file) {
        error = shown_path(name) + ": cannot be a credits text: it has more than " + std::to_string(longest_text_file) +
                " bytes, and a text stays below " + std::to_string(text_stored_limit);
        return false;
    }
    return true;
}

}  // namespace frontend
