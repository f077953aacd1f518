// What the parsers' harnesses require of a refusal: one line that a terminal
// shows as it is, of a readable length whatever the input's length.
#ifndef FUZZ_MESSAGE_CHECK_H
#define FUZZ_MESSAGE_CHECK_H

#include <cstdio>
#include <cstdlib>
#include <string>

inline void check_message(const char* harness, const std::string& message) {
    constexpr std::size_t longest = 400;
    bool readable = !message.empty() && message.size() <= longest;
    for (char c : message) readable = readable && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
    if (!readable) {
        std::fprintf(stderr, "%s: the message is not one short printable line (%zu bytes)\n", harness, message.size());
        std::abort();
    }
}

#endif
