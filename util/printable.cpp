/*
 * Escapes and shortens text for one-line messages: shown_byte renders each byte, printable cuts at
 * a byte budget and backs off a partial UTF-8 sequence, shown_path keeps both ends of a long path
 * around a length marker, and print_message writes the result to stderr.
 */
#include "util/printable.h"

#include <cstdio>

namespace frontend {
namespace {

// One byte as a message shows it: itself, or \xHH for a control character.
std::string shown_byte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) return std::string(1, c);
    const char hex[] = "0123456789ABCDEF";
    return std::string("\\x") + hex[byte >> 4] + hex[byte & 0x0F];
}

bool continues_utf8(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string printable(std::string_view text, std::size_t longest) {
    std::string result;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const std::string shown = shown_byte(text[i]);
        if (result.size() + shown.size() > longest) break;
        result += shown;
    }
    // Example: with longest 5 and the text "ab", 01h, "c", the two letters take 2 bytes and \x01
    // would make 6, so the cut comes at i = 2.
    if (i < text.size()) {
        // Not inside a UTF-8 sequence: back to the byte that starts one.
        while (i > 0 && continues_utf8(text[i])) {
            --i;
            result.pop_back();
        }
        result += "...(" + std::to_string(text.size()) + " bytes)";
    }
    return result;
}

std::string shown_path(std::string_view path) {
    const std::string whole = printable(path, std::string::npos);
    if (whole.size() <= longest_shown_path) return whole;
    const std::string middle = "...(" + std::to_string(path.size()) + "-byte path)...";
    // Example: a 300-byte path gives a 21-byte middle "...(300-byte path)...", so each end gets
    // (120 - 21) / 2 = 49 bytes.
    const std::size_t half = (longest_shown_path - middle.size()) / 2;
    std::string start, end;
    std::size_t begin = 0, from = path.size();
    while (start.size() + shown_byte(path[begin]).size() <= half) start += shown_byte(path[begin++]);
    // The from > begin test stops the end from reusing bytes the start already took.
    while (from > begin && end.size() + shown_byte(path[from - 1]).size() <= half)
        end.insert(0, shown_byte(path[--from]));
    // Whole UTF-8 sequences at both ends (their bytes show as themselves).
    while (begin > 0 && continues_utf8(path[begin])) {
        --begin;
        start.pop_back();
    }
    while (from < path.size() && continues_utf8(path[from])) {
        ++from;
        end.erase(0, 1);
    }
    return start + middle + end;
}

std::string grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    // Commas go in from the right: 1234567 becomes 1234,567, then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

void print_message(const char* program, std::string_view message) {
    std::fprintf(stderr, "%s: %s\n", program, printable(message, longest_message).c_str());
}

}  // namespace frontend
