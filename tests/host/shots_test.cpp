// --shot picks the picture shown at its time: the last one scanned out at or
// before it, the first one before any, the last one up to the end of the run,
// and says so when the run ended first.
#include <gtest/gtest.h>

#include "decode.h"
#include "host/shots.h"
#include "tests/temp_dir.h"

namespace {

constexpr uint64_t ms = 1000000;

// Picture n at n * 10 ms, every pixel n.
pc::picture numbered(uint8_t n) {
    pc::picture p;
    p.time_ns = n * 10 * ms;
    p.number = n;
    std::fill(std::begin(p.pixels), std::end(p.pixels), n);
    return p;
}

int picture_in(const std::string& path) {
    test::png_file png = test::decode_png(path);
    return png.indices.empty() ? -1 : png.indices[0];
}

TEST(shots, save_the_picture_shown_at_their_time) {
    test::temp_dir dir;
    struct {
        uint64_t time_ns;
        const char* name;
        int picture;  // the one expected in the file; -1: not taken
    } cases[] = {
        // clang-format off
        {0, "before_the_first.png", 1},
        {10 * ms, "at_the_first.png", 1},
        {25 * ms, "between.png", 2},
        {30 * ms, "at_the_third.png", 3},
        {25 * ms, "same_time_twice.png", 2},
        {45 * ms, "after_the_last_before_the_end.png", 4},
        {50 * ms, "at_the_end.png", 4},
        {51 * ms, "after_the_end.png", -1},
    };
    // clang-format on
    std::vector<host::shot_request> requests;
    for (const auto& c : cases) requests.push_back({c.time_ns, dir.file(c.name)});

    host::shot_taker shots(requests);
    for (uint8_t n = 1; n <= 4; ++n) shots.add(numbered(n));
    shots.finish(50 * ms);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.picture < 0) {
            EXPECT_FALSE(std::filesystem::exists(dir.file(c.name)));
        } else {
            EXPECT_EQ(picture_in(dir.file(c.name)), c.picture);
        }
    }
    ASSERT_EQ(shots.not_taken().size(), 1u);
    EXPECT_NE(shots.not_taken()[0].find("after_the_end.png: not taken, the machine stopped at 0.05 s"),
              std::string::npos)
        << shots.not_taken()[0];
    EXPECT_TRUE(shots.errors().empty());
}

TEST(shots, a_file_that_cannot_be_written_is_reported) {
    test::temp_dir dir;
    std::string path = dir.file("missing/shot.png");
    host::shot_taker shots({{5 * ms, path}});
    shots.add(numbered(1));
    shots.finish(20 * ms);
    ASSERT_EQ(shots.errors().size(), 1u);
    EXPECT_NE(shots.errors()[0].find(path), std::string::npos);
}

}  // namespace
