// Reading back what the recorders wrote, with giflib, libpng and ffmpeg, into
// plain pictures: the indices and the 8-bit colours a viewer would show.
#ifndef TESTS_HOST_DECODE_H
#define TESTS_HOST_DECODE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

// One frame of a GIF after composing it over the frames before it.
struct gif_frame {
    int x, y, width, height;  // the rectangle the frame draws
    bool local_colours;
    int delay_cs;
    int disposal;
    std::vector<uint8_t> indices;  // 320x200 composed colour indices
    std::vector<uint8_t> rgb;      // 320x200x3 composed colours
};

struct gif_file {
    int width = 0, height = 0;
    int aspect_byte = 0;
    std::vector<gif_frame> frames;
};

// Decodes the whole file; fails the current test on a decoding error.
gif_file decode_gif(const std::string& path);

struct png_file {
    int width = 0, height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    std::vector<uint8_t> palette;  // r, g, b per entry
    std::vector<uint8_t> indices;  // width x height
};

// Decodes an indexed PNG; fails the current test on a decoding error.
png_file decode_png(const std::string& path);

// What ffprobe says of a video file's first video stream.
struct video_stream {
    int width = 0, height = 0;
    std::string codec, pix_fmt, sample_aspect_ratio;
    std::string color_range, color_space, color_transfer, color_primaries;
    std::string r_frame_rate, avg_frame_rate, time_base;
    std::vector<int64_t> pts;  // every decoded frame's, in the order shown
};

// Fails the current test when ffprobe cannot read the file.
video_stream probe_video(const std::string& path);

// Decodes every frame with ffmpeg into 8-bit RGB, converted as the file's
// colour tags say, and hands each (width x height x 3) to `take`. Returns
// the number of frames; fails the current test on a decoding error.
std::size_t decode_video(const std::string& path, int width, int height,
                         const std::function<void(const std::vector<uint8_t>& rgb)>& take);

// The four-letter types of an MP4 file's top-level boxes, in file order.
std::vector<std::string> mp4_boxes(const std::string& path);

}  // namespace test

#endif
