/*
 * Reads decimal seconds into nanoseconds using integers only, reporting a failure as a
 * seconds_fault. It gives each fault the message tail that follows a quoted value. It writes
 * nanoseconds back as seconds rounded to the millisecond.
 */
#include "session/seconds.h"

#include <cstdio>

#include "util/printable.h"

namespace frontend {

seconds_fault parse_seconds(std::string_view text, uint64_t& ns) {
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    // "." alone is refused, but "5." and ".5" are accepted because either part may be empty.
    if (whole.empty() && fraction.empty()) return seconds_fault::not_a_time;
    for (std::string_view part : {whole, fraction}) {
        for (char c : part) {
            if (c < '0' || c > '9') return seconds_fault::not_a_time;
        }
    }

    uint64_t seconds = 0;
    for (char c : whole) {
        seconds = seconds * 10 + static_cast<uint64_t>(c - '0');
        // The check runs after each digit, so a long string of digits is refused before it can
        // overflow; leading zeros are fine.
        if (seconds >= seconds_limit) return seconds_fault::too_late;
    }
    uint64_t part = 0;
    uint64_t scale = ns_per_second;
    for (char c : fraction) {
        // The scale runs 10^8 down to 1 for fraction digits one to nine, then 0, so only zeros may
        // follow. For example, "0.05" gives 5 × 10^7 = 50 000 000 ns.
        scale /= 10;
        if (scale == 0 && c != '0') return seconds_fault::too_precise;
        part += static_cast<uint64_t>(c - '0') * scale;
    }
    ns = seconds * ns_per_second + part;
    return seconds_fault::none;
}

std::string seconds_fault_text(seconds_fault fault) {
    switch (fault) {
    case seconds_fault::too_late: return "is not a time below " + grouped(seconds_limit) + " seconds";
    case seconds_fault::too_precise: return "is not a time in whole nanoseconds";
    case seconds_fault::none:
    case seconds_fault::not_a_time: break;
    }
    return "is not a time in seconds";
}

std::string format_seconds(uint64_t ns) {
    // Rounds half up: 1 499 999 ns is 1 ms and gives "0.001". 3 000 000 000 ns gives "3.000", then
    // "3.", then "3".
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
