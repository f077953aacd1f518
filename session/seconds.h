// Virtual times on the command line: decimal seconds ("2.5", "0.05", "12"),
// read exactly into nanoseconds (no floating point, so "0.1" is 100 000 000
// ns and never 99 999 999), and written back for messages.
#ifndef SESSION_SECONDS_H
#define SESSION_SECONDS_H

#include <cstdint>
#include <string>
#include <string_view>

#include "hw/pc/bus.h"

namespace frontend {

using pc::ns_per_second;

// Times stay below this many seconds (about 31 years), so that a time in
// nanoseconds and the sums a run makes of it stay far inside 64 bits.
constexpr uint64_t seconds_limit = 1000000000;

enum class seconds_fault {
    none,
    not_a_time,   // not digits with an optional fraction
    too_late,     // seconds_limit or more
    too_precise,  // a digit other than 0 past the ninth of the fraction
};

// Digits with an optional fraction; no sign, no exponent. Each part is read
// whole, however many digits it has, and judged by its value.
seconds_fault parse_seconds(std::string_view text, uint64_t& ns);

// The fault as a message goes on after the quoted value: "is not a time in
// seconds", with the range where the value is out of it.
std::string seconds_fault_text(seconds_fault fault);

// "2.5", "0.014", "3": the shortest decimal that names the time to the
// millisecond.
std::string format_seconds(uint64_t ns);

}  // namespace frontend

#endif
