// Where two rows of pixels differ, within a range: the word-at-a-time search
// must find a difference in a word, in the bytes past the last whole word,
// at either end of the range, and none just outside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "util/pixel_rows.h"

namespace {

struct range_case {
    int begin, end;
    std::vector<int> differing;  // pixels of the row that differ, in or out of the range
    int first, last;             // what the search finds in the range
};

TEST(pixel_rows, first_and_last_difference_within_a_range) {
    constexpr int width = 320;
    // clang-format off
    const range_case cases[] = {
        {0, width,  {},             width, -1},
        {0, width,  {0},            0,     0},
        {0, width,  {319},          319,   319},
        {0, width,  {7, 8},         7,     8},    // either side of a word's edge
        {0, width,  {5, 250},       5,     250},
        {4, 300,    {3, 300},       300,   3},    // just outside at both ends: none
        {3, width,  {2, 317},       317,   317},  // a range that starts inside a word
        {10, 13,    {12},           12,    12},   // shorter than a word
        {10, 13,    {9, 13},        13,    9},
        {8, 16,     {8, 15},        8,     15},   // one whole word
    };
    // clang-format on
    for (const range_case& c : cases) {
        std::vector<uint8_t> before(width, 0x55), now(width, 0x55);
        for (int x : c.differing) now[x] = 0xAA;
        EXPECT_EQ(frontend::first_difference(now.data(), before.data(), c.begin, c.end), c.first)
            << "range " << c.begin << ".." << c.end;
        EXPECT_EQ(frontend::last_difference(now.data(), before.data(), c.begin, c.end), c.last)
            << "range " << c.begin << ".." << c.end;
    }
}

}  // namespace
