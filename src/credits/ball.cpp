// The colours of the credits and the ball image.
#include "credits/credits.h"

// Entry 16 * t + b: text layer t (upper four bits) over ball shade b (lower
// four bits). Within each text group 1 to 10 all sixteen entries are alike,
// so text hides the balls; ball shades show only where t is 0.
// clang-format off
#define TEXT_GROUP(r, g, b)                                                               \
    {r, g, b}, {r, g, b}, {r, g, b}, {r, g, b}, {r, g, b}, {r, g, b}, {r, g, b}, {r, g, b}, \
    {r, g, b}, {r, g, b}, {r, g, b}, {r, g, b}, {r, g, b}, {r, g, b}, {r, g, b}, {r, g, b}
#define BLACK_4 {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}
#define BLACK_20 BLACK_4, BLACK_4, BLACK_4, BLACK_4, BLACK_4

const palette_index lpBall_Palette[256] = {
    // 0: background; 1 to 15: ball shades, dark blue to white
    {0, 0, 0}, {0, 0, 22}, {1, 1, 25}, {3, 3, 27}, {5, 5, 30}, {9, 9, 33}, {12, 12, 36}, {16, 16, 39},
    {20, 20, 42}, {25, 25, 45}, {30, 30, 48}, {36, 36, 51}, {42, 42, 54}, {48, 48, 57}, {55, 55, 60},
    {63, 63, 63},
    // 16 to 175: text colours 1 to 10
    TEXT_GROUP(12, 1, 4), TEXT_GROUP(14, 2, 5), TEXT_GROUP(16, 2, 6), TEXT_GROUP(18, 3, 6),
    TEXT_GROUP(20, 3, 7), TEXT_GROUP(24, 4, 9), TEXT_GROUP(26, 4, 10), TEXT_GROUP(29, 5, 11),
    TEXT_GROUP(31, 5, 12), TEXT_GROUP(33, 6, 13),
    // 176 to 191
    {12, 1, 4}, {12, 0, 9}, {14, 0, 11}, {17, 1, 13}, {20, 3, 16}, {22, 5, 18}, {25, 8, 21},
    {28, 11, 24}, {31, 15, 27}, {33, 18, 30}, {36, 23, 33}, {39, 27, 36}, {41, 32, 39}, {44, 38, 43},
    {47, 43, 46}, {50, 50, 50},
    // 192 to 251: black
    BLACK_20, BLACK_20, BLACK_20,
    // 252 to 255: grey ramp
    {22, 22, 22}, {38, 38, 38}, {52, 52, 52}, {63, 63, 63},
};
// clang-format on

// Width 9, height 9 (little-endian words), then the pixels row by row: 0 is
// transparent, 1 to 15 are the ball shades of the colour table.
// clang-format off
BYTE lpBall_Bitmap[4 + 9 * 9] = {
    9, 0, 9, 0,
    0, 0, 0, 6,  7,  8,  0,  0,  0,
    0, 4, 6, 8,  10, 10, 10, 8,  0,
    0, 5, 7, 10, 12, 13, 12, 10, 0,
    2, 5, 8, 10, 13, 15, 13, 10, 8,
    2, 5, 7, 10, 12, 13, 12, 10, 7,
    1, 4, 6, 8,  10, 10, 10, 8,  6,
    0, 2, 4, 6,  7,  8,  7,  6,  0,
    0, 1, 2, 4,  5,  5,  5,  4,  0,
    0, 0, 0, 1,  2,  2,  0,  0,  0,
};
// clang-format on
