// The video recorder, read back with ffprobe and ffmpeg as players read it:
// a frame for every second vertical sync at exactly 31469/898 frames a
// second, each showing the picture of its sync; every pixel 5 x 6 with sharp
// edges; the colours within the codec's tolerance when converted as the file
// is tagged; the file written whole or not at all. For H.264 in MP4 and VP9
// in WebM alike.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "decode.h"
#include "host/video_recorder.h"
#include "hw/pc/vga.h"
#include "tests/temp_dir.h"
#include "util/colours.h"

namespace {

constexpr int width = pc::picture::width;
constexpr int height = pc::picture::height;
constexpr int video_width = host::video_recorder::width;
constexpr int video_height = host::video_recorder::height;

struct format_case {
    host::record_format format;
    const char* extension;
    const char* codec;
};

void PrintTo(const format_case& c, std::ostream* out) { *out << c.extension; }

const format_case formats[] = {
    {host::record_format::mp4, ".mp4", "h264"},
    {host::record_format::webm, ".webm", "vp9"},
};

// A picture at vertical sync `number` (1 for the first).
std::unique_ptr<pc::picture> picture_at(uint64_t number) {
    auto p = std::make_unique<pc::picture>();
    p->number = number;
    p->time_ns = pc::vga_timing::vsync_start_ns(number - 1);
    return p;
}

// The picture of sync `number` shows the number in 8 stripes of 40 columns,
// bit 7 first: white for 1, black for 0.
std::unique_ptr<pc::picture> numbered(uint64_t number) {
    auto p = picture_at(number);
    p->dac[3] = p->dac[4] = p->dac[5] = 63;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p->pixels[y * width + x] = (number >> (7 - x / 40)) & 1;
    return p;
}

// The number a decoded frame shows, from the middle of each stripe.
int number_shown(const std::vector<uint8_t>& rgb) {
    int number = 0;
    for (int stripe = 0; stripe < 8; ++stripe) {
        const std::size_t at = (static_cast<std::size_t>(video_height / 2) * video_width + stripe * 200 + 100) * 3;
        number = number << 1 | (rgb[at + 1] > 128 ? 1 : 0);
    }
    return number;
}

// The mean of a picture pixel's video pixels away from its edges (3 x 4 of
// the 5 x 6), where no chroma sample of a neighbour reaches.
std::array<double, 3> inner_mean(const std::vector<uint8_t>& rgb, int x, int y) {
    std::array<double, 3> sum = {0, 0, 0};
    for (int row = 6 * y + 1; row <= 6 * y + 4; ++row)
        for (int column = 5 * x + 1; column <= 5 * x + 3; ++column)
            for (int c = 0; c < 3; ++c) sum[c] += rgb[(static_cast<std::size_t>(row) * video_width + column) * 3 + c];
    for (double& channel : sum) channel /= 12;
    return sum;
}

// "N/D" as a number.
double rate_of(const std::string& fraction) {
    const std::size_t slash = fraction.find('/');
    if (slash == std::string::npos) return 0;
    return std::stod(fraction.substr(0, slash)) / std::stod(fraction.substr(slash + 1));
}

class video_recorder_test : public testing::TestWithParam<format_case> {
protected:
    std::string path(const std::string& name = "out") const { return dir.file(name + GetParam().extension); }
    test::temp_dir dir;
};

TEST_P(video_recorder_test, a_frame_every_second_sync_at_the_exact_rate_shows_the_picture_of_its_sync) {
    host::video_recorder recorder(GetParam().format);
    std::string error;
    ASSERT_TRUE(recorder.open(path(), error)) << error;
    // The first picture comes at sync 3; every sync brings another, except
    // syncs 41 to 46; the machine stops just after sync 54.
    std::vector<int> expected;  // the number each frame shows
    uint64_t shown = 0;
    for (uint64_t sync = 3; sync <= 54; ++sync) {
        const bool comes = sync < 41 || sync > 46;
        if (comes) {
            recorder.add(*numbered(sync));
            shown = sync;
        }
        if ((sync - 3) % 2 == 0) expected.push_back(static_cast<int>(shown));
    }
    EXPECT_EQ(recorder.frames(), expected.size());
    ASSERT_TRUE(recorder.finish(pc::vga_timing::vsync_start_ns(53) + 1000, error)) << error;

    test::video_stream stream = test::probe_video(path());
    EXPECT_EQ(stream.codec, GetParam().codec);
    // MP4 counts in 1/31469 s, WebM in ms: each frame at k * 898/31469 s,
    // rounded to its time base, without drift. A WebM gives the frame's
    // duration in whole ns, which ffprobe shows as a near fraction.
    const bool milliseconds = GetParam().format == host::record_format::webm;
    EXPECT_EQ(stream.time_base, milliseconds ? "1/1000" : "1/31469");
    if (milliseconds)
        EXPECT_NEAR(rate_of(stream.avg_frame_rate), 31469.0 / 898, 1e-5);
    else
        EXPECT_EQ(stream.r_frame_rate, "31469/898");
    ASSERT_EQ(stream.pts.size(), expected.size());
    for (std::size_t k = 0; k < stream.pts.size(); ++k) {
        const int64_t exact = milliseconds ? (k * 898 * 1000 + 31469 / 2) / 31469 : k * 898;
        EXPECT_EQ(stream.pts[k], exact) << "frame " << k;
    }
    std::vector<int> numbers;
    test::decode_video(path(), video_width, video_height,
                       [&](const std::vector<uint8_t>& rgb) { numbers.push_back(number_shown(rgb)); });
    EXPECT_EQ(numbers, expected);
}

TEST_P(video_recorder_test, every_pixel_is_5_by_6_with_its_colour_as_tagged) {
    // 256 colours in blocks of 20 x 6 pixels above; below, single pixels,
    // columns, rows and a checkerboard in black, white and grey, where every
    // video pixel must have its picture pixel's colour.
    auto p = picture_at(1);
    uint32_t seed = 12345;
    for (int i = 0; i < 256 * 3; ++i) p->dac[i] = (seed = seed * 1103515245 + 12345) >> 26;
    const uint8_t primaries[8][3] = {{0, 0, 0},    {63, 0, 0},  {0, 63, 0},   {0, 0, 63},
                                     {63, 63, 63}, {63, 63, 0}, {32, 32, 32}, {63, 0, 63}};
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c) p->dac[i * 3 + c] = primaries[i][c];
    constexpr int blocks_end = 96;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t index;
            if (y < blocks_end)
                index = static_cast<uint8_t>(y / 6 * 16 + x / 20);
            else if (x < 80)
                index = (x + y) % 2 ? 0 : 4;
            else if (x < 160)
                index = x % 3 == 0 ? 4 : x % 3 == 1 ? 6 : 0;
            else if (x < 240)
                index = y % 3 == 0 ? 4 : y % 3 == 1 ? 6 : 0;
            else
                index = x % 7 == 0 && y % 5 == 0 ? 4 : 0;
            p->pixels[y * width + x] = index;
        }
    }
    host::video_recorder recorder(GetParam().format);
    std::string error;
    ASSERT_TRUE(recorder.open(path(), error)) << error;
    for (uint64_t sync = 1; sync <= 8; ++sync) {
        p->number = sync;
        p->time_ns = pc::vga_timing::vsync_start_ns(sync - 1);
        recorder.add(*p);
    }
    ASSERT_TRUE(recorder.finish(pc::vga_timing::vsync_start_ns(7) + 1000, error)) << error;

    test::video_stream stream = test::probe_video(path());
    EXPECT_EQ(stream.width, 1600);
    EXPECT_EQ(stream.height, 1200);
    EXPECT_EQ(stream.sample_aspect_ratio, "1:1");
    EXPECT_EQ(stream.pix_fmt, "yuv420p");
    EXPECT_EQ(stream.color_range, "tv");
    EXPECT_EQ(stream.color_space, "bt709");
    EXPECT_EQ(stream.color_transfer, "bt709");
    EXPECT_EQ(stream.color_primaries, "bt709");
    if (GetParam().format == host::record_format::mp4) {
        // The index in front, so that a player starts before the whole file is in.
        const std::vector<std::string> boxes = test::mp4_boxes(path());
        const auto index = std::find(boxes.begin(), boxes.end(), "moov");
        EXPECT_LT(index, std::find(boxes.begin(), boxes.end(), "mdat")) << testing::PrintToString(boxes);
        EXPECT_NE(index, boxes.end());
    }

    double worst_inner = 0, total_inner = 0, worst_edge = 0, total_edge = 0;
    const std::size_t frames =
        test::decode_video(path(), video_width, video_height, [&](const std::vector<uint8_t>& rgb) {
            for (int y = 0; y < blocks_end; ++y) {
                for (int x = 0; x < width; ++x) {
                    const std::array<double, 3> mean = inner_mean(rgb, x, y);
                    const uint8_t* dac = p->dac + p->pixels[y * width + x] * 3;
                    for (int c = 0; c < 3; ++c) {
                        const double off = std::abs(mean[c] - frontend::dac_to_8bit(dac[c]));
                        worst_inner = std::max(worst_inner, off);
                        total_inner += off;
                    }
                }
            }
            for (int row = blocks_end * 6; row < video_height; ++row) {
                for (int column = 0; column < video_width; ++column) {
                    const uint8_t index = p->pixels[row / 6 * width + column / 5];
                    const int exact = frontend::dac_to_8bit(p->dac[index * 3]);
                    for (int c = 0; c < 3; ++c) {
                        const double off =
                            std::abs(rgb[(static_cast<std::size_t>(row) * video_width + column) * 3 + c] - exact);
                        worst_edge = std::max(worst_edge, off);
                        total_edge += off;
                    }
                }
            }
        });
    EXPECT_EQ(frames, 4u);
    const double mean_edge = total_edge / (frames * (video_height - blocks_end * 6) * video_width * 3);
    const double mean_inner = total_inner / (frames * blocks_end * width * 3);
    // Measured: within 13 and 1.4 on average. A file tagged BT.601 or full
    // range gives over 20 and 7 on average, a blurred edge over 100.
    EXPECT_LE(worst_inner, 20);
    EXPECT_LE(mean_inner, 3);
    EXPECT_LE(worst_edge, 24);
    EXPECT_LE(mean_edge, 3);
}

TEST_P(video_recorder_test, the_file_takes_the_path_whole_only_when_finished) {
    // An old file stays as it was while a recording runs and when it ends
    // without finishing; no temporary file is left.
    const std::string old = path();
    dir.write(std::filesystem::path(old).filename(), {'o', 'l', 'd'});
    std::string error;
    {
        host::video_recorder recorder(GetParam().format);
        ASSERT_TRUE(recorder.open(old, error)) << error;
        for (uint64_t sync = 1; sync <= 4; ++sync) recorder.add(*numbered(sync));
        EXPECT_EQ(dir.read(std::filesystem::path(old).filename()), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
    EXPECT_EQ(dir.read(std::filesystem::path(old).filename()), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    host::video_recorder recorder(GetParam().format);
    ASSERT_TRUE(recorder.open(old, error)) << error;
    for (uint64_t sync = 1; sync <= 4; ++sync) recorder.add(*numbered(sync));
    ASSERT_TRUE(recorder.finish(pc::vga_timing::vsync_start_ns(3) + 1000, error)) << error;
    EXPECT_EQ(test::probe_video(old).pts.size(), 2u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_P(video_recorder_test, a_file_that_cannot_be_written_is_named_with_the_reason) {
    const bool mp4 = GetParam().format == host::record_format::mp4;
    struct {
        std::string path;
        const char* reason;  // null: it is written
    } cases[] = {
        {dir.file("missing/out") + GetParam().extension, "No such file or directory"},
        // A device is written in one pass: a WebM can, an MP4 cannot.
        {"/dev/null", mp4 ? "an MP4 is finished by moving its frames, which needs a file" : nullptr},
    };
    for (const auto& c : cases) {
        host::video_recorder recorder(GetParam().format);
        std::string error;
        if (!c.reason) {
            ASSERT_TRUE(recorder.open(c.path, error)) << error;
            for (uint64_t sync = 1; sync <= 4; ++sync) recorder.add(*numbered(sync));
            EXPECT_TRUE(recorder.finish(pc::vga_timing::vsync_start_ns(3) + 1000, error)) << error;
            continue;
        }
        EXPECT_FALSE(recorder.open(c.path, error));
        EXPECT_EQ(error.rfind("cannot write " + c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

INSTANTIATE_TEST_SUITE_P(formats, video_recorder_test, testing::ValuesIn(formats),
                         [](const testing::TestParamInfo<format_case>& info) {
                             return std::string(info.param.extension + 1);
                         });

}  // namespace
