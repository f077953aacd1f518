// The model of the credits' pictures: the balls.
#include "credits_model.h"

#include <cmath>
#include <cstring>

namespace {

// The ball, 9 x 9; 0 is transparent.
const uint8_t ball[9][9] = {
    {0, 0, 0, 6, 7, 8, 0, 0, 0},      {0, 4, 6, 8, 10, 10, 10, 8, 0},   {0, 5, 7, 10, 12, 13, 12, 10, 0},
    {2, 5, 8, 10, 13, 15, 13, 10, 8}, {2, 5, 7, 10, 12, 13, 12, 10, 7}, {1, 4, 6, 8, 10, 10, 10, 8, 6},
    {0, 2, 4, 6, 7, 8, 7, 6, 0},      {0, 1, 2, 4, 5, 5, 5, 4, 0},      {0, 0, 0, 1, 2, 2, 0, 0, 0},
};

// 16384 * sin(degrees), pi at single precision, truncated toward zero.
long sine(long degrees) {
    const double pi = static_cast<float>(3.14159265358979323846);
    return static_cast<long>(16384.0 * std::sin(static_cast<double>(degrees % 360) * pi / 180.0));
}

// origin + (sin a + sin b) * swing / 16384, rounded down.
int wave(int origin, long a, long b, int swing) {
    return origin + static_cast<int>(std::floor(static_cast<double>((sine(a) + sine(b)) * swing) / 16384.0));
}

}  // namespace

// The low four bits of the picture after frame f: ball k at angles 24k + m,
// 16k + 3m for x and 24k + 6m, 8k + 4m for y (degrees), m = f - 1 steps from
// the start, about (155, 95) with swings 55 and 45; later balls on top.
std::vector<uint8_t> ball_layer(long f) {
    std::vector<uint8_t> layer(320 * 200, 0);
    long m = f - 1;
    for (long k = 0; k < 25; ++k) {
        int x = wave(155, 24 * k + m, 16 * k + 3 * m, 55);
        int y = wave(95, 24 * k + 6 * m, 8 * k + 4 * m, 45);
        for (int row = 0; row < 9; ++row)
            for (int column = 0; column < 9; ++column)
                if (ball[row][column]) layer[(y + row - 2) * 320 + x + column] = ball[row][column];
    }
    return layer;
}

std::vector<std::string> lines_of(const char* text) {
    std::vector<std::string> lines;
    for (const char* p = text; *p;) {
        const char* end = std::strchr(p, '\r');
        lines.emplace_back(p, end);
        p = end + 2;
    }
    return lines;
}
