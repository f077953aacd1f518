// Three seconds of the credits recorded as a video by credits --record, read
// back with ffprobe and ffmpeg: a frame for every second vertical sync from
// the first at exactly 31469/898 a second, and frames that show the pictures
// of the same run's --shot PNGs at their times within the codec's tolerance.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hw/pc/vga.h"
#include "tests/host/decode.h"
#include "tests/temp_dir.h"
#include "util/colours.h"

namespace {

constexpr int width = 320;
constexpr int height = 200;
constexpr int video_width = 1600;
constexpr int video_height = 1200;
constexpr uint64_t run_ns = 3000000000;

// The frames compared with shots: the first, two in between, the last.
const std::vector<std::size_t> shot_frames = {0, 17, 52, 104};

// Frame k shows the picture of vertical sync 2k + 1, the k-th second sync
// from the first picture.
uint64_t frame_ns(std::size_t k) { return pc::vga_timing::vsync_start_ns(2 * k); }

std::string seconds(uint64_t ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%09llu", static_cast<unsigned long long>(ns / 1000000000),
                  static_cast<unsigned long long>(ns % 1000000000));
    return text;
}

struct error_of_frame {
    double worst = 0;  // of a pixel's inner mean, away from chroma edges
    double mean = 0;   // of every video pixel
};

// How far a decoded frame is from the shot's exact colours: each picture
// pixel's inner 3 x 4 of its 5 x 6 video pixels, and every video pixel.
error_of_frame compare(const std::vector<uint8_t>& rgb, const test::png_file& shot) {
    error_of_frame result;
    double total = 0;
    for (int row = 0; row < video_height; ++row) {
        for (int column = 0; column < video_width; ++column) {
            const uint8_t index = shot.indices[row / 6 * width + column / 5];
            for (int c = 0; c < 3; ++c)
                total += std::abs(rgb[(static_cast<std::size_t>(row) * video_width + column) * 3 + c] -
                                  shot.palette[index * 3 + c]);
        }
    }
    result.mean = total / (video_width * video_height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t index = shot.indices[y * width + x];
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int row = 6 * y + 1; row <= 6 * y + 4; ++row)
                    for (int column = 5 * x + 1; column <= 5 * x + 3; ++column)
                        sum += rgb[(static_cast<std::size_t>(row) * video_width + column) * 3 + c];
                result.worst = std::max(result.worst, std::abs(sum / 12 - shot.palette[index * 3 + c]));
            }
        }
    }
    return result;
}

class credits_video : public testing::TestWithParam<const char*> {};

TEST_P(credits_video, frames_at_the_exact_rate_show_the_pictures_of_the_run) {
    test::temp_dir dir;
    const std::string video = dir.file(std::string("run") + GetParam());
    std::string command = std::string(CREDITS) + " --headless --dir '" + FONT_DIRECTORY + "' --seconds " +
                          seconds(run_ns) + " --record '" + video + "'";
    for (std::size_t k : shot_frames)
        command += " --shot " + seconds(frame_ns(k)) + ":'" + dir.file(std::to_string(k) + ".png") + "'";
    command += " 2>'" + dir.file("stderr") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << command;  // powered off by --seconds
    const std::vector<uint8_t> errors = dir.read("stderr");
    EXPECT_EQ(std::string(errors.begin(), errors.end()), "");

    std::size_t frames = 0;
    while (frame_ns(frames) <= run_ns) ++frames;
    ASSERT_EQ(frames, shot_frames.back() + 1) << "the last shot is the last frame";
    const test::video_stream stream = test::probe_video(video);
    ASSERT_EQ(stream.pts.size(), frames);
    if (stream.time_base == "1/31469") {
        EXPECT_EQ(stream.r_frame_rate, "31469/898");
        for (std::size_t k = 0; k < frames; ++k) EXPECT_EQ(stream.pts[k], static_cast<int64_t>(898 * k));
    } else {
        EXPECT_EQ(stream.time_base, "1/1000");
        for (std::size_t k = 0; k < frames; ++k)
            EXPECT_EQ(stream.pts[k], static_cast<int64_t>((898 * k * 1000 + 31469 / 2) / 31469));
    }

    std::vector<test::png_file> shots;
    for (std::size_t k : shot_frames) shots.push_back(test::decode_png(dir.file(std::to_string(k) + ".png")));
    std::size_t k = 0, compared = 0;
    test::decode_video(video, video_width, video_height, [&](const std::vector<uint8_t>& rgb) {
        for (std::size_t s = 0; s < shot_frames.size(); ++s) {
            if (shot_frames[s] != k) continue;
            const error_of_frame error = compare(rgb, shots[s]);
            // Measured: within 29 (a ball's shading) and 0.2 on average.
            // The picture of the next frame is 255 off somewhere and over
            // 3 on average.
            EXPECT_LE(error.worst, 48) << "frame " << k;
            EXPECT_LE(error.mean, 1) << "frame " << k;
            ++compared;
        }
        ++k;
    });
    EXPECT_EQ(compared, shot_frames.size());
}

INSTANTIATE_TEST_SUITE_P(formats, credits_video, testing::Values(".mp4", ".webm"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param + 1); });

}  // namespace
