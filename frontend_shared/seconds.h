// Virtual times on the command line: decimal seconds ("2.5", "0.05", "12"),
// read exactly into nanoseconds (no floating point, so "0.1" is 100 000 000
// ns and never 99 999 999), and written back for messages.
#ifndef FRONTEND_SHARED_SECONDS_H
#define FRONTEND_SHARED_SECONDS_H

#include <cstdint>
#include <string>
#include <string_view>

#include "hw/pc/bus.h"

namespace frontend {

using pc::ns_per_second;

// Digits with an optional fraction of up to nine digits; no sign, no
// exponent, below 10^9 seconds. False for anything else.
bool parse_seconds(std::string_view text, uint64_t& ns);

// "2.5", "0.014", "3": the shortest decimal that names the time to the
// millisecond.
std::string format_seconds(uint64_t ns);

}  // namespace frontend

#endif
