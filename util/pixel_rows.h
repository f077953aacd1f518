// Where two rows of colour indices differ, looked at eight pixels at a time:
// how the window (its tiles), the GIF recorder (its changed area) and the web
// page (its rows) find what changed between two pictures.
#ifndef UTIL_PIXEL_ROWS_H
#define UTIL_PIXEL_ROWS_H

#include <cstdint>
#include <cstring>

namespace frontend {

// The first x from `begin` to `end` - 1 where `now` and `before` differ;
// `end` when none does.
inline int first_difference(const uint8_t* now, const uint8_t* before, int begin, int end) {
    int x = begin;
    for (uint64_t a = 0, b = 0; x + 8 <= end; x += 8) {
        std::memcpy(&a, now + x, 8);
        std::memcpy(&b, before + x, 8);
        if (a != b) break;
    }
    while (x < end && now[x] == before[x]) ++x;
    return x;
}

// The last x from `begin` to `end` - 1 where `now` and `before` differ;
// `begin` - 1 when none does.
inline int last_difference(const uint8_t* now, const uint8_t* before, int begin, int end) {
    int x = end;
    for (uint64_t a = 0, b = 0; x - 8 >= begin; x -= 8) {
        std::memcpy(&a, now + x - 8, 8);
        std::memcpy(&b, before + x - 8, 8);
        if (a != b) break;
    }
    while (x > begin && now[x - 1] == before[x - 1]) --x;
    return x - 1;
}

}  // namespace frontend

#endif
