// --record: every displayed picture into an animated GIF, lossless.
// Each frame carries the exact colour indices; its colour table is the 256
// DAC colours converted to 8 bits (the global table when the DAC still holds
// the first picture's colours, a local table otherwise). Successive pictures
// that show the same indices in the same colours are merged into one frame.
// A frame holds only the rectangle of pixels whose index or colour changed,
// drawn over the previous frame (disposal "do not dispose"), which keeps the
// file small and the composed picture exact.
// A picture whose DAC changed while it was drawn is one frame as long as
// every index it shows keeps one colour. Otherwise (raster bars: more than
// 256 colours, or one index in several colours) the frame is written whole
// as several image blocks, each with its own local table of at most 256 of
// its colours: whole rows, or part of a row when a row alone has more. All
// blocks but the last have delay 0, so a viewer composes the picture before
// it waits (web browsers stretch a delay of 0 to 10 ms or more).
// Delays are centiseconds rounded from the cumulative virtual time since the
// first picture, so the total duration is exact to 10 ms (a 70 Hz display
// gives delays of 1 and 2).
// The file is written whole or not at all (util/output_file.h):
// the path keeps what it held until finish() succeeds.
#ifndef HOST_GIF_RECORDER_H
#define HOST_GIF_RECORDER_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/gif_lzw.h"
#include "host/recorder.h"
#include "util/output_file.h"

#include "hw/pc/machine_types.h"

struct GifFileType;
typedef unsigned char GifByteType;

namespace host {

class gif_recorder : public recorder {
public:
    gif_recorder() = default;
    ~gif_recorder() override;
    gif_recorder(const gif_recorder&) = delete;
    gif_recorder& operator=(const gif_recorder&) = delete;

    // Opens the file; false with an error naming the file and the reason
    // when it cannot.
    bool open(const std::string& path, std::string& error) override;

    // The sink: pictures in time order.
    void add(const pc::picture& p) override;

    // The first write fault, naming the file and the reason; empty while
    // there is none. Nothing more is written after it.
    const std::string& fault() const override { return fault_; }

    // The machine stopped at `end_ns`: writes the last frame, which lasts
    // until then, and puts the file in place. False with the first write
    // fault; then the path keeps what it held.
    bool finish(uint64_t end_ns, std::string& error) override;

    // Frames started so far (merged pictures count once).
    uint64_t frames() const override { return frames_; }

private:
    struct rect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    rect changed_area(const pc::picture& p) const;
    void begin(const pc::picture& first);
    void flush_pending(uint64_t until_ns);
    void write_frame(const rect& area, uint32_t delay_cs);
    void add_mixed(const pc::picture& p);
    void write_mixed_frame(const rect& area, uint32_t delay_cs);
    void write_image(const rect& area, const uint8_t* pixels, const uint8_t* rgb, uint32_t delay_cs);
    void fail(const std::string& what);
    static int write_bytes(GifFileType* gif, const GifByteType* bytes, int length);

    GifFileType* gif_ = nullptr;
    std::vector<char> file_buffer_;  // file_'s buffer: outlives file_, which may flush it on closing
    frontend::output_file file_;     // what giflib and the image data are written to
    gif_lzw_encoder lzw_;
    std::vector<uint8_t> image_;  // one frame's image data, written at once
    std::string path_;
    std::string fault_;                   // the first write fault; writing stops there
    std::unique_ptr<pc::picture> shown_;  // the latest distinct picture
    rect pending_;                        // its area, written when its delay is known
    uint64_t start_ns_ = 0;               // time of the first picture: time 0 of the file
    uint64_t pending_ns_ = 0;             // when the pending frame appeared
    uint64_t written_cs_ = 0;             // sum of the delays written so far
    uint64_t frames_ = 0;
    uint8_t global_rgb_[256 * 3] = {};
    std::unique_ptr<pc::picture> plain_;   // a picture whose changed colours still fit one table
    bool shown_mixed_ = false;             // the latest distinct picture needs several tables:
    std::vector<uint32_t> shown_colours_;  // its pixels' 6-bit colours (r << 12 | g << 6 | b)
    std::vector<int16_t> slot_;            // a colour's entry in the block being written, or -1
    std::vector<uint8_t> indices_;         // the blocks' pixels as entries of their tables
};

}  // namespace host

#endif
