/*
 * Escapes control bytes of a value as \xHH and cuts long text with a note of its full length;
 * print_message writes the result on stderr after the program name.
 */
#include "frontend_shared/printable.h"

#include <cstdio>

namespace frontend {

std::string printable(std::string_view text, std::size_t longest) {
    std::string result;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        std::string shown(1, text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            const char hex[] = "0123456789ABCDEF";
            shown = std::string("\\x") + hex[byte >> 4] + hex[byte & 0x0F];
        }
        // An escape is never split across the cut: for 100 letters with longest 80, the loop stops
        // at i 80 and the "...(100 bytes)" note goes beyond the 80.
        if (result.size() + shown.size() > longest) break;
        result += shown;
    }
    if (i < text.size()) {
        // Not inside a UTF-8 sequence: back to the byte that starts one.
        while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
            --i;
            result.pop_back();
        }
        result += "...(" + std::to_string(text.size()) + " bytes)";
    }
    return result;
}

void print_message(const char* program, std::string_view message) {
    std::fprintf(stderr, "%s: %s\n", program, printable(message, longest_message).c_str());
}

}  // namespace frontend
