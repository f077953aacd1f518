// --record FILE.mp4 / FILE.webm: the pictures as a video that players and
// video sites take, written by libavformat and libavcodec (H.264 by libx264
// in an MP4 with its index in front, VP9 by libvpx in a WebM). The libraries
// are loaded by open() (video_libraries.h), which says which one cannot be
// and the package to install, before it makes any file.
//
// The frame rate is constant and exact: a frame for every second vertical
// sync from the first picture on, the pace at which the credits change the
// picture, 31469 / 898 = 35.04 frames a second (the display's 70.09 Hz
// halved), with that time base (a WebM counts milliseconds: each frame's
// time is rounded, with no drift, and its duration is given in ns). Each
// frame shows the picture of its sync, so every picture that stays two
// syncs is in the video once.
//
// The picture is 1600 x 1200, 4:3 with square pixels: each pixel of the
// 320 x 200 picture becomes 5 x 6, the same everywhere, with sharp edges.
// (1280 x 960 would make the rows 4 or 5 high, 1440 x 1080 the columns 4 or
// 5 wide and the rows 5 or 6 high.) The colours go as yuv420p, which every
// player decodes: a chroma sample covers 2 x 2 pixels of the video. The 6
// rows are even, so no chroma sample mixes two rows of the picture; the 5
// columns are odd, so at every second pixel's right edge one column of the
// video takes its chroma from the pixel to its left. The colours are the
// DAC's, converted to 8 bits by the one rule (util/colours.h)
// and to limited-range Y'CbCr by BT.709, and tagged so (primaries,
// transfer, matrix and range).
//
// The file is written whole or not at all (util/output_file.h):
// the path keeps what it held until finish() succeeds.
#ifndef HOST_VIDEO_RECORDER_H
#define HOST_VIDEO_RECORDER_H

#include <cstdint>
#include <memory>
#include <string>

#include "host/recorder.h"
#include "hw/pc/machine_types.h"
#include "util/output_file.h"

struct AVCodecContext;
struct AVDictionary;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace host {

struct video_libraries;

class video_recorder : public recorder {
public:
    static constexpr int width = 1600;
    static constexpr int height = 1200;
    static constexpr int pixel_width = width / pc::picture::width;     // 5
    static constexpr int pixel_height = height / pc::picture::height;  // 6
    // A frame lasts two vertical syncs of 449 lines at 31469 lines a second.
    static constexpr int frame_duration = 898;
    static constexpr int time_scale = 31469;

    // `format` is record_format::mp4 or record_format::webm.
    explicit video_recorder(record_format format) : format_(format) {}
    ~video_recorder() override;
    video_recorder(const video_recorder&) = delete;
    video_recorder& operator=(const video_recorder&) = delete;

    // As recorder.h says; the file and the encoder are opened at once, and
    // finish() adds the frames up to the end, the encoder's last frames and
    // the file's index.
    bool open(const std::string& path, std::string& error) override;
    void add(const pc::picture& p) override;
    const std::string& fault() const override { return fault_; }
    bool finish(uint64_t end_ns, std::string& error) override;
    uint64_t frames() const override { return frames_; }  // written so far

private:
    void encode(const pc::picture& p);
    bool write_packets();
    void fail(const std::string& what, int code);
    void release();
    static int write_bytes(void* self, uint8_t* bytes, int count);
    static int64_t seek(void* self, int64_t offset, int whence);
    static int open_for_reading(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary**);
    static int close_reading(AVFormatContext* s, AVIOContext* pb);

    record_format format_;
    const video_libraries* av_ = nullptr;  // loaded by open()
    std::string path_;
    frontend::output_file file_;
    AVFormatContext* container_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::string fault_;                   // the first fault; writing stops there
    std::unique_ptr<pc::picture> shown_;  // the latest picture
    uint64_t first_number_ = 0;           // the first picture's sync: frame 0
    uint64_t frames_ = 0;
};

}  // namespace host

#endif
