// Text from the command line or a file name, made safe to show in a message:
// control characters escaped (so no escape sequence reaches the terminal and
// no value breaks the one-line message) and long values cut.
#ifndef FRONTEND_SHARED_PRINTABLE_H
#define FRONTEND_SHARED_PRINTABLE_H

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

// The longest message, in bytes: it stays one line, whatever it quotes.
constexpr std::size_t longest_message = 400;

// "PROGRAM: MESSAGE" on stderr as one line, the message made printable and
// cut at longest_message.
void print_message(const char* program, std::string_view message);

}  // namespace frontend

#endif
