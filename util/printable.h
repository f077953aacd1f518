// Text from the command line or a file name, made safe to show in a message:
// control characters escaped (so no escape sequence reaches the terminal and
// no value breaks the one-line message) and long values cut. A long path is
// shortened in its middle, so that its start and its file's name stay and
// the message keeps its reason, whatever the path's length.
#ifndef UTIL_PRINTABLE_H
#define UTIL_PRINTABLE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace frontend {

// The longest value shown, in bytes of the message.
constexpr std::size_t longest_shown_value = 80;

// `text` with each byte below 20h and 7Fh as \xHH; when that would be
// longer than `longest` bytes it is cut (at a character's start) and ends
// in "...(N bytes)", N being the length of `text`.
std::string printable(std::string_view text, std::size_t longest = longest_shown_value);

// The longest path shown, in bytes of the message.
constexpr std::size_t longest_shown_path = 120;

// A file's path as messages show it: as printable() makes it, and when that
// is longer than longest_shown_path bytes, its start and its end with
// "...(N-byte path)..." between them, N being the length of `path`.
std::string shown_path(std::string_view path);

// 65536 as "65,536".
std::string grouped(std::size_t number);

// The longest message, in bytes: it stays one line, whatever it quotes.
constexpr std::size_t longest_message = 400;

// "PROGRAM: MESSAGE" on stderr as one line, the message made printable and
// cut at longest_message.
void print_message(const char* program, std::string_view message);

}  // namespace frontend

#endif
