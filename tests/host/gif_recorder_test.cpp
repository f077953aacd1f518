// The GIF recorder, read back with giflib: every frame composes to the exact
// indices and colours of its picture, identical pictures are merged, only
// the changed rectangle is written, and delays follow the cumulative time.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "decode.h"
#include "host/gif_recorder.h"
#include "tests/temp_dir.h"
#include "util/colours.h"

namespace {

constexpr int width = pc::picture::width;
constexpr int height = pc::picture::height;
constexpr uint64_t ms = 1000000;
// Start of vertical sync k of the 70.086 Hz mode: 449 lines of 1/31469 s.
uint64_t vsync_ns(uint64_t k) { return (k * 449 + 412) * 1000000000ull / 31469; }

std::unique_ptr<pc::picture> patterned(uint64_t time_ns) {
    auto p = std::make_unique<pc::picture>();
    p->time_ns = time_ns;
    // Indices 0-127 only, so that 128-255 are free for the cases that need
    // a colour no pixel shows.
    for (int i = 0; i < width * height; ++i) p->pixels[i] = static_cast<uint8_t>((i * 7 + i / width) & 127);
    for (int i = 0; i < 256; ++i) {
        p->dac[i * 3] = static_cast<uint8_t>(i & 63);
        p->dac[i * 3 + 1] = static_cast<uint8_t>((i >> 2) & 63);
        p->dac[i * 3 + 2] = static_cast<uint8_t>(63 - (i & 63));
    }
    return p;
}

// The frame shows exactly `p`: its indices, and its colours in 8 bits.
void expect_shows(const test::gif_frame& frame, const pc::picture& p) {
    ASSERT_EQ(frame.indices.size(), static_cast<std::size_t>(width * height));
    int wrong_index = 0, wrong_colour = 0;
    for (int i = 0; i < width * height; ++i) {
        uint8_t index = p.pixels[i];
        if (frame.indices[i] != index) ++wrong_index;
        for (int c = 0; c < 3; ++c) {
            if (frame.rgb[i * 3 + c] != frontend::dac_to_8bit(p.dac[index * 3 + c])) ++wrong_colour;
        }
    }
    EXPECT_EQ(wrong_index, 0);
    EXPECT_EQ(wrong_colour, 0);
}

class gif_recorder_test : public testing::Test {
protected:
    test::temp_dir dir;
    std::string path = dir.file("out.gif");
    host::gif_recorder recorder;
};

TEST_F(gif_recorder_test, keeps_indices_and_colours_merges_repeats_and_writes_changed_areas) {
    std::string error;
    ASSERT_TRUE(recorder.open(path, error)) << error;

    std::vector<std::unique_ptr<pc::picture>> shown;  // the distinct pictures, in order
    shown.push_back(patterned(vsync_ns(0)));
    recorder.add(*shown.back());
    recorder.add(*patterned(vsync_ns(1)));  // the same picture again: merged

    auto moved = patterned(vsync_ns(2));  // a few pixels change
    moved->pixels[10 * width + 20] ^= 0xFF;
    moved->pixels[15 * width + 40] ^= 0x0F;
    shown.push_back(std::move(moved));
    recorder.add(*shown.back());

    auto faded = std::make_unique<pc::picture>(*shown.back());  // one colour of the DAC changes
    faded->time_ns = vsync_ns(3);
    uint8_t faded_index = faded->pixels[100 * width + 5];
    faded->dac[faded_index * 3] ^= 0x20;
    shown.push_back(std::move(faded));
    recorder.add(*shown.back());

    // A pixel takes a new index whose (so far unused) colour is its old one.
    auto same_colour = std::make_unique<pc::picture>(*shown.back());
    same_colour->time_ns = vsync_ns(4);
    uint8_t index = same_colour->pixels[199 * width + 319];
    uint8_t twin = static_cast<uint8_t>(index ^ 0x80);
    for (int c = 0; c < 3; ++c) same_colour->dac[twin * 3 + c] = same_colour->dac[index * 3 + c];
    same_colour->pixels[199 * width + 319] = twin;
    shown.push_back(std::move(same_colour));
    recorder.add(*shown.back());

    auto unused_colour = std::make_unique<pc::picture>(*shown.back());  // a colour nobody shows
    unused_colour->time_ns = vsync_ns(5);
    bool used[256] = {};
    for (uint8_t pixel : unused_colour->pixels) used[pixel] = true;
    int unused = 0;
    while (unused < 256 && used[unused]) ++unused;
    ASSERT_LT(unused, 256);
    unused_colour->dac[unused * 3 + 1] ^= 1;
    recorder.add(*unused_colour);  // looks the same: merged

    EXPECT_EQ(recorder.frames(), shown.size());
    uint64_t end_ns = vsync_ns(6);
    ASSERT_TRUE(recorder.finish(end_ns, error)) << error;

    test::gif_file gif = test::decode_gif(path);
    EXPECT_EQ(gif.width, width);
    EXPECT_EQ(gif.height, height);
    EXPECT_EQ(gif.aspect_byte, 38);  // pixels 5/6 as wide as tall: 320x200 on a 4:3 screen
    ASSERT_EQ(gif.frames.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        expect_shows(gif.frames[i], *shown[i]);
        EXPECT_EQ(gif.frames[i].disposal, DISPOSE_DO_NOT);
    }

    // Frame 1 holds only the rectangle around the two changed pixels.
    EXPECT_EQ(gif.frames[1].x, 20);
    EXPECT_EQ(gif.frames[1].y, 10);
    EXPECT_EQ(gif.frames[1].width, 21);
    EXPECT_EQ(gif.frames[1].height, 6);
    EXPECT_FALSE(gif.frames[1].local_colours);
    // Frame 2 repaints every pixel of the faded colour, with its own table.
    EXPECT_TRUE(gif.frames[2].local_colours);
    EXPECT_EQ(gif.frames[3].width * gif.frames[3].height, 1);

    // Delays: rounded from the time since the first picture.
    std::vector<int> expected = {static_cast<int>((vsync_ns(2) - vsync_ns(0) + 5 * ms) / (10 * ms)),
                                 static_cast<int>((vsync_ns(3) - vsync_ns(0) + 5 * ms) / (10 * ms)),
                                 static_cast<int>((vsync_ns(4) - vsync_ns(0) + 5 * ms) / (10 * ms)),
                                 static_cast<int>((end_ns - vsync_ns(0) + 5 * ms) / (10 * ms))};
    for (std::size_t i = 0; i < gif.frames.size(); ++i) {
        int cumulative = 0;
        for (std::size_t j = 0; j <= i; ++j) cumulative += gif.frames[j].delay_cs;
        EXPECT_EQ(cumulative, expected[i]) << "frame " << i;
    }
}

// A picture whose DAC changed while it was drawn: while each index keeps
// one colour it is an ordinary frame; with more than 256 colours it is
// written whole in image blocks of their own tables, all but the last
// without delay, and composes to exactly the colours drawn; the next
// ordinary picture is written whole over it.
TEST_F(gif_recorder_test, a_picture_of_more_than_256_colours_is_exact_in_several_blocks) {
    std::string error;
    ASSERT_TRUE(recorder.open(path, error)) << error;
    auto first = patterned(vsync_ns(0));
    recorder.add(*first);
    // Index 200, shown by no pixel, changed: still one table.
    auto unseen = patterned(vsync_ns(1));
    unseen->pixels[0] = 1;
    unseen->colour_changes.push_back({100 * width, 200, {1, 2, 3}});
    recorder.add(*unseen);
    // Two shown indices in new colours on every row: 400 colours more.
    auto many = patterned(vsync_ns(2));
    for (uint32_t y = 1; y < height; ++y) {
        const uint8_t a = many->pixels[y * width + 5], b = many->pixels[y * width + 200];
        many->colour_changes.push_back({y * width, a, {static_cast<uint8_t>(y & 63), static_cast<uint8_t>(y >> 6), 7}});
        many->colour_changes.push_back({y * width, b, {static_cast<uint8_t>(y & 63), static_cast<uint8_t>(y >> 6), 9}});
    }
    recorder.add(*many);
    auto last = patterned(vsync_ns(3));
    recorder.add(*last);
    ASSERT_TRUE(recorder.finish(vsync_ns(4), error)) << error;

    test::gif_file gif = test::decode_gif(path);
    ASSERT_GE(gif.frames.size(), 5u);  // first, unseen, at least two blocks, last
    expect_shows(gif.frames[0], *first);
    pc::picture unseen_as_one = *unseen;
    unseen_as_one.colour_changes.clear();
    expect_shows(gif.frames[1], unseen_as_one);
    EXPECT_FALSE(gif.frames[1].local_colours);
    const std::size_t blocks = gif.frames.size() - 3;
    for (std::size_t i = 2; i < 2 + blocks; ++i) {
        EXPECT_TRUE(gif.frames[i].local_colours) << i;
        EXPECT_EQ(gif.frames[i].delay_cs, i + 1 < 2 + blocks ? 0 : 1) << i;
    }
    std::vector<uint8_t> drawn(width * height * 3);
    many->for_each_colour_run([&](uint32_t from, uint32_t end, const uint8_t* table) {
        for (uint32_t k = from; k < end; ++k)
            for (int c = 0; c < 3; ++c) drawn[3 * k + c] = frontend::dac_to_8bit(table[3 * many->pixels[k] + c]);
    });
    EXPECT_TRUE(gif.frames[1 + blocks].rgb == drawn);
    expect_shows(gif.frames.back(), *last);
    EXPECT_EQ(gif.frames.back().width * gif.frames.back().height, width * height);
}

TEST_F(gif_recorder_test, seventy_hertz_pictures_get_delays_of_one_and_two_adding_up_exactly) {
    std::string error;
    ASSERT_TRUE(recorder.open(path, error)) << error;
    const int count = 150;
    for (int k = 0; k < count; ++k) {
        auto p = patterned(vsync_ns(static_cast<uint64_t>(k)));
        p->pixels[k] = static_cast<uint8_t>(p->pixels[k] + 1);  // every picture differs
        recorder.add(*p);
    }
    uint64_t end_ns = vsync_ns(count);
    ASSERT_TRUE(recorder.finish(end_ns, error)) << error;

    test::gif_file gif = test::decode_gif(path);
    ASSERT_EQ(gif.frames.size(), static_cast<std::size_t>(count));
    int total = 0;
    for (const test::gif_frame& frame : gif.frames) {
        EXPECT_TRUE(frame.delay_cs == 1 || frame.delay_cs == 2) << frame.delay_cs;
        total += frame.delay_cs;
    }
    EXPECT_EQ(total, static_cast<int>((end_ns - vsync_ns(0) + 5 * ms) / (10 * ms)));
}

TEST_F(gif_recorder_test, a_picture_longer_than_the_delay_field_keeps_its_duration) {
    std::string error;
    ASSERT_TRUE(recorder.open(path, error)) << error;
    auto p = patterned(0);
    recorder.add(*p);
    const uint64_t end_ns = 1500ull * 1000 * ms;  // 150 000 cs, beyond 65 535
    ASSERT_TRUE(recorder.finish(end_ns, error)) << error;

    test::gif_file gif = test::decode_gif(path);
    ASSERT_GE(gif.frames.size(), 3u);
    int total = 0;
    for (const test::gif_frame& frame : gif.frames) {
        total += frame.delay_cs;
        expect_shows(frame, *p);
    }
    EXPECT_EQ(total, 150000);
}

TEST_F(gif_recorder_test, a_run_without_pictures_gives_one_black_frame) {
    std::string error;
    ASSERT_TRUE(recorder.open(path, error)) << error;
    ASSERT_TRUE(recorder.finish(10 * ms, error)) << error;
    test::gif_file gif = test::decode_gif(path);
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.frames[0].delay_cs, 1);
    expect_shows(gif.frames[0], pc::picture());
}

TEST_F(gif_recorder_test, a_file_that_cannot_be_made_is_named) {
    std::string error;
    std::string missing = dir.file("no/such/dir/out.gif");
    EXPECT_FALSE(recorder.open(missing, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

}  // namespace
