/*
 * Reads decimal seconds into nanoseconds using only integer arithmetic, and writes nanoseconds
 * back as rounded, trimmed decimal seconds.
 */
#include "frontend_shared/seconds.h"

#include <cstdio>

namespace frontend {

bool parse_seconds(std::string_view text, uint64_t& ns) {
    std::size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if (whole.empty() && fraction.empty()) return false;
    // Nine digits on each side keep the total below 10^18, inside uint64_t; ".5" and "5." pass,
    // "." does not.
    if (whole.size() > 9 || fraction.size() > 9) return false;

    uint64_t seconds = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return false;
        seconds = seconds * 10 + static_cast<uint64_t>(c - '0');
    }
    uint64_t part = 0;
    uint64_t scale = ns_per_second;
    for (char c : fraction) {
        if (c < '0' || c > '9') return false;
        // Each digit takes the next smaller place: "05" adds 0 times 10^8, then 5 times 10^7.
        scale /= 10;
        part += static_cast<uint64_t>(c - '0') * scale;
    }
    ns = seconds * ns_per_second + part;
    return true;
}

std::string format_seconds(uint64_t ns) {
    // Rounds to the nearest millisecond, then trailing zeros are stripped: 2 500 000 000 ns gives
    // "2.500", then "2.5"; 3 s gives "3".
    uint64_t ms = (ns + 500000) / 1000000;
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(ms / 1000),
                  static_cast<unsigned long long>(ms % 1000));
    std::string result = text;
    while (result.back() == '0') result.pop_back();
    if (result.back() == '.') result.pop_back();
    return result;
}

}  // namespace frontend
