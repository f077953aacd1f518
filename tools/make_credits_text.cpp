// Writes the credits' text source from a plain text file: the file's lines,
// checked by the text format's codec against the build's font, become one
// C++ string literal of CR LF lines, whose NUL ends the text. The text the
// front ends start with (session/program_text.cpp) includes it. With
// --com, it writes the DOS program with that text instead
// (util/credits_com.h), from the program linked with the empty text.
//
//   make_credits_text TEXT.txt FONT.fnt OUTPUT.inc [ROOM]
//   make_credits_text --com PROGRAM.COM TEXT.txt FONT.fnt OUTPUT.COM ROOM
//
// ROOM is a file that holds the bytes the DOS program has room for, the NUL
// included, as its build found them (hw/dos/text_room.cmake). A text that
// breaks the rules stops the build: the codec's one line, "TEXT:LINE:
// fault", on stderr and status 1. A text that ends before its last line has
// risen through the picture gets the codec's warning, and is written.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/font_io.h"
#include "util/credits_com.h"
#include "util/credits_text.h"
#include "util/input_file.h"
#include "util/output_file.h"
#include "util/printable.h"

namespace {

// The stored text as C++ source, a literal piece per line. '?' is escaped
// too, so that no two of them make a trigraph.
std::string literal(const std::string& stored, const std::string& name) {
    std::string source = "// Made by make_credits_text from " + frontend::printable(name) + ".\n";
    bool line_open = false;
    for (std::size_t i = 0; i + 1 < stored.size(); ++i) {
        const char c = stored[i];
        if (!line_open) source += '"';
        line_open = true;
        if (c == '\r') {
            source += "\\r";
        } else if (c == '\n') {
            source += "\\n\"\n";
            line_open = false;
        } else {
            if (c == '"' || c == '\\' || c == '?') source += '\\';
            source += c;
        }
    }
    return source;
}

// The room in the file at `path`: one decimal number.
bool read_room(const std::string& path, std::size_t& room, std::string& error) {
    std::ifstream file(path);
    unsigned long long bytes = 0;
    if (!(file >> bytes) || bytes == 0 || bytes >= frontend::text_stored_limit) {
        error = frontend::shown_path(path) + ": holds no room for a text, a number of bytes below " +
                std::to_string(frontend::text_stored_limit);
        return false;
    }
    room = static_cast<std::size_t>(bytes);
    return true;
}

// The whole file at `path`.
bool read_program(const std::string& path, std::string& bytes, std::string& error) {
    std::FILE* file = frontend::open_input_file(path, error);
    if (!file) return false;
    bytes.clear();
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) error = frontend::shown_path(path) + ": cannot be read";
    return !failed;
}

}  // namespace

int main(int argc, char** argv) {
    std::string program_path;
    if (argc == 7 && std::string(argv[1]) == "--com") {
        program_path = argv[2];
        argc -= 2;
        argv += 2;
    } else if (argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: make_credits_text TEXT.txt FONT.fnt OUTPUT.inc [ROOM]\n"
                     "       make_credits_text --com PROGRAM.COM TEXT.txt FONT.fnt OUTPUT.COM ROOM\n");
        return 2;
    }
    const std::string text_path = argv[1], font_path = argv[2], output_path = argv[3];
    std::string error, bytes;
    std::size_t room = frontend::text_stored_limit - 1;
    fonttools::font_image font;
    if ((argc == 5 && !read_room(argv[4], room, error)) || !fonttools::load_font_file(font_path, font, error) ||
        !frontend::read_credits_text_file(text_path, text_path, bytes, error)) {
        frontend::print_message("make_credits_text", error);
        return 1;
    }
    frontend::glyph_widths widths;
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = static_cast<uint8_t>(font.widths[i]);
    const frontend::credits_text text = frontend::read_credits_text(bytes, &widths, room);
    if (text.fault.what != frontend::text_fault::kind::none) {
        std::fprintf(stderr, "%s\n", frontend::text_fault_message(text_path, text.fault, font_path).c_str());
        return 1;
    }
    const frontend::short_ending ending = frontend::find_short_ending(text.stored, static_cast<unsigned>(font.height));
    if (ending.line != 0) std::fprintf(stderr, "%s\n", frontend::short_ending_warning(text_path, ending).c_str());
    std::string output = literal(text.stored, text_path.substr(text_path.rfind('/') + 1));
    if (!program_path.empty()) {
        std::string program;
        if (!read_program(program_path, program, error)) {
            frontend::print_message("make_credits_text", error);
            return 1;
        }
        if (!frontend::credits_com(program, text.stored, output, error)) {
            frontend::print_message("make_credits_text", frontend::shown_path(program_path) + ": " + error);
            return 1;
        }
    }
    if (!frontend::write_whole_file(output_path, output.data(), output.size(), error)) {
        frontend::print_message("make_credits_text", error);
        return 1;
    }
    return 0;
}
