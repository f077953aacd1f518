// Writes the credits' text source from a plain text file: the file's lines,
// checked by the text format's codec against the build's font, become one
// C++ string literal of CR LF lines, whose NUL ends the text. The DOS
// program's text (src/credits/text.cpp) and the text the front ends start
// with (frontend_shared/program_text.cpp) include it.
//
//   make_credits_text TEXT.txt FONT.fnt OUTPUT.inc
//
// A text that breaks the rules stops the build: the codec's one line,
// "TEXT:LINE: fault", on stderr and status 1.
#include <cstdio>
#include <string>

#include "frontend_shared/credits_text.h"
#include "frontend_shared/output_file.h"
#include "frontend_shared/printable.h"
#include "tools/font_io.h"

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_credits_text TEXT.txt FONT.fnt OUTPUT.inc\n");
        return 2;
    }
    const std::string text_path = argv[1], font_path = argv[2], output_path = argv[3];
    std::string error, bytes;
    fonttools::font_image font;
    if (!fonttools::load_font_file(font_path, font, error) ||
        !frontend::read_credits_text_file(text_path, text_path, bytes, error)) {
        std::fprintf(stderr, "make_credits_text: %s\n", frontend::printable(error, 400).c_str());
        return 1;
    }
    frontend::glyph_widths widths;
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = static_cast<uint8_t>(font.widths[i]);
    const frontend::credits_text text = frontend::read_credits_text(bytes, &widths);
    if (text.fault.what != frontend::text_fault::kind::none) {
        std::fprintf(stderr, "%s\n", frontend::text_fault_message(text_path, text.fault, font_path).c_str());
        return 1;
    }
    const std::string source = literal(text.stored, text_path.substr(text_path.rfind('/') + 1));
    if (!frontend::write_whole_file(output_path, source.data(), source.size(), error)) {
        std::fprintf(stderr, "make_credits_text: %s\n", frontend::printable(error, 400).c_str());
        return 1;
    }
    return 0;
}
