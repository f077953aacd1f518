#include "host/video_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/video_libraries.h"
#include "hw/pc/vga.h"
#include "util/colours.h"
#include "util/printable.h"

namespace host {

namespace {

constexpr int io_buffer_bytes = 1 << 16;

// How each format is written: the container, the encoder and its private
// options, chosen on the whole credits for a small file whose pixels keep
// their edges.
//  - H.264: libx264's veryfast preset tuned for flat animation, quality 20;
//    no deblocking, a filter that softens block edges and so the pixels';
//    4 reference frames, as the text and the balls come back to where they
//    were (a file a tenth smaller than with 2), which keeps 1600x1200 within
//    level 4.2 that players of all kinds decode. Its CPU time is a little
//    over half the run's length.
//  - VP9: libvpx's good deadline at its fastest speed, quality 30: a file
//    half the size of the real-time deadline's at the same quality, for
//    three times its cost, over one and a half times the run's length.
struct video_format {
    const char* container;
    const char* encoder;
    const char* options[4][2];
};

const video_format& format_of(record_format format) {
    static const video_format mp4 = {
        "mp4",
        "libx264",
        {{"preset", "veryfast"}, {"tune", "animation"}, {"crf", "20"}, {"x264-params", "no-deblock=1:ref=4"}}};
    static const video_format webm = {
        "webm", "libvpx-vp9", {{"deadline", "good"}, {"cpu-used", "5"}, {"crf", "30"}, {"row-mt", "1"}}};
    return format == record_format::mp4 ? mp4 : webm;
}

constexpr int key_frame_interval = 350;  // frames: ten seconds

std::string av_text(const video_libraries& av, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av.av_strerror(code, text, sizeof text);
    return text;
}

// The 8-bit colours of a picture as limited-range BT.709 Y'CbCr.
struct ycbcr_table {
    uint8_t y[256], cb[256], cr[256];

    explicit ycbcr_table(const uint8_t* dac) {
        uint8_t rgb[256 * 3];
        frontend::dac_to_rgb(dac, rgb);
        constexpr double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
        for (int i = 0; i < 256; ++i) {
            const double r = rgb[3 * i] / 255.0, g = rgb[3 * i + 1] / 255.0, b = rgb[3 * i + 2] / 255.0;
            const double luma = kr * r + kg * g + kb * b;
            y[i] = static_cast<uint8_t>(std::lround(16 + 219 * luma));
            cb[i] = static_cast<uint8_t>(std::lround(128 + 224 * (b - luma) / (2 * (1 - kb))));
            cr[i] = static_cast<uint8_t>(std::lround(128 + 224 * (r - luma) / (2 * (1 - kr))));
        }
    }
};

// Reading back what is written. The MP4 muxer moves its index in front of
// the frames at the end: it opens its output again to read the data it
// moves, which comes from the same file, read by position.
struct reading {
    std::FILE* written;  // the stream being written, flushed before reading
    int fd;
    int64_t position = 0;
};

int read_bytes(void* opaque, uint8_t* bytes, int count) {
    auto& r = *static_cast<reading*>(opaque);
    if (std::fflush(r.written) != 0) return AVERROR(errno);
    const ssize_t got = pread(r.fd, bytes, static_cast<std::size_t>(count), r.position);
    if (got < 0) return AVERROR(errno);
    if (got == 0) return AVERROR_EOF;
    r.position += got;
    return static_cast<int>(got);
}

int64_t seek_reading(void* opaque, int64_t offset, int whence) {
    auto& r = *static_cast<reading*>(opaque);
    if (whence & AVSEEK_SIZE) {
        if (std::fflush(r.written) != 0) return AVERROR(errno);
        const off_t size = lseek(r.fd, 0, SEEK_END);
        return size < 0 ? AVERROR(errno) : size;
    }
    if ((whence & ~AVSEEK_FORCE) != SEEK_SET) return AVERROR(EINVAL);
    r.position = offset;
    return offset;
}

}  // namespace

video_recorder::~video_recorder() { release(); }

void video_recorder::release() {
    if (av_) {  // else the libraries never loaded and nothing of theirs was made
        if (container_) av_->avformat_free_context(container_);
        container_ = nullptr;
        if (io_) {
            av_->av_freep(&io_->buffer);
            av_->avio_context_free(&io_);
        }
        av_->avcodec_free_context(&encoder_);
        av_->av_frame_free(&frame_);
        av_->av_packet_free(&packet_);
    }
    file_.abandon();
}

void video_recorder::fail(const std::string& what, int code) {
    if (!fault_.empty()) return;
    std::string why = file_.fault();
    if (why.empty()) why = av_text(*av_, code);
    fault_ = "cannot write " + frontend::shown_path(path_) + ": " + what + ": " + why;
}

int video_recorder::write_bytes(void* self, uint8_t* bytes, int count) {
    auto& recorder = *static_cast<video_recorder*>(self);
    if (std::fwrite(bytes, 1, static_cast<std::size_t>(count), recorder.file_.stream()) != static_cast<size_t>(count))
        return AVERROR(EIO);
    return count;
}

int64_t video_recorder::seek(void* self, int64_t offset, int whence) {
    std::FILE* stream = static_cast<video_recorder*>(self)->file_.stream();
    if (whence & AVSEEK_SIZE) {
        const off_t here = ftello(stream);
        if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return AVERROR(errno);
        const off_t size = ftello(stream);
        if (fseeko(stream, here, SEEK_SET) != 0) return AVERROR(errno);
        return size;
    }
    if (fseeko(stream, offset, whence & ~AVSEEK_FORCE) != 0) return AVERROR(errno);
    return ftello(stream);
}

int video_recorder::open_for_reading(AVFormatContext* s, AVIOContext** pb, const char*, int flags, AVDictionary**) {
    auto& recorder = *static_cast<video_recorder*>(s->opaque);
    if (flags & AVIO_FLAG_WRITE) return AVERROR(EPERM);
    auto* r = new reading{recorder.file_.stream(), recorder.file_.fd()};
    const video_libraries& av = *recorder.av_;
    auto* buffer = static_cast<uint8_t*>(av.av_malloc(io_buffer_bytes));
    *pb = buffer ? av.avio_alloc_context(buffer, io_buffer_bytes, 0, r, read_bytes, nullptr, seek_reading) : nullptr;
    if (!*pb) {
        av.av_free(buffer);
        delete r;
        return AVERROR(ENOMEM);
    }
    return 0;
}

int video_recorder::close_reading(AVFormatContext* s, AVIOContext* pb) {
    if (!pb) return 0;
    const video_libraries& av = *static_cast<video_recorder*>(s->opaque)->av_;
    delete static_cast<reading*>(pb->opaque);
    av.av_freep(&pb->buffer);
    av.avio_context_free(&pb);
    return 0;
}

bool video_recorder::open(const std::string& path, std::string& error) {
    path_ = path;
    std::string why;
    av_ = load_video_libraries(why);
    if (!av_) {
        error = "cannot write " + frontend::shown_path(path) + ": " + why;
        return false;
    }
    // Faults come back as this recorder's messages; libav's own log would
    // add lines of its own.
    av_->av_log_set_level(AV_LOG_QUIET);
    const video_format& format = format_of(format_);
    const AVCodec* codec = av_->avcodec_find_encoder_by_name(format.encoder);
    if (!codec) {
        error =
            "cannot write " + frontend::shown_path(path) + ": this libavcodec has no " + format.encoder + " encoder";
        return false;
    }
    if (!file_.open(path, why)) {
        error = "cannot write " + frontend::shown_path(path) + ": " + why;
        return false;
    }
    // A pipe or a device takes the file in one pass, without seeking: a
    // WebM without its index, but no MP4 with its index in front.
    if (format_ == record_format::mp4 && !file_.replaces()) {
        file_.abandon();
        error = "cannot write " + frontend::shown_path(path) +
                ": an MP4 is finished by moving its frames, which needs a file, not a pipe or a device (a WebM can go "
                "there)";
        return false;
    }

    int code = av_->avformat_alloc_output_context2(&container_, nullptr, format.container, path.c_str());
    auto* buffer = static_cast<uint8_t*>(av_->av_malloc(io_buffer_bytes));
    if (code >= 0 && buffer)
        io_ = av_->avio_alloc_context(buffer, io_buffer_bytes, 1, this, nullptr, write_bytes, seek);
    if (!io_) {
        av_->av_free(buffer);
        fail("cannot set up the container", code < 0 ? code : AVERROR(ENOMEM));
    } else {
        io_->seekable = file_.replaces() ? AVIO_SEEKABLE_NORMAL : 0;
        container_->pb = io_;
        container_->flags |= AVFMT_FLAG_CUSTOM_IO;
        container_->opaque = this;
        container_->io_open = open_for_reading;
        container_->io_close2 = close_reading;

        encoder_ = av_->avcodec_alloc_context3(codec);
        stream_ = av_->avformat_new_stream(container_, nullptr);
        frame_ = av_->av_frame_alloc();
        packet_ = av_->av_packet_alloc();
    }
    if (fault_.empty() && (!encoder_ || !stream_ || !frame_ || !packet_)) fail("out of memory", AVERROR(ENOMEM));
    if (fault_.empty()) {
        encoder_->width = width;
        encoder_->height = height;
        encoder_->sample_aspect_ratio = {1, 1};
        encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder_->time_base = {frame_duration, time_scale};
        encoder_->framerate = {time_scale, frame_duration};
        encoder_->gop_size = key_frame_interval;
        encoder_->color_range = AVCOL_RANGE_MPEG;
        encoder_->color_primaries = AVCOL_PRI_BT709;
        encoder_->color_trc = AVCOL_TRC_BT709;
        encoder_->colorspace = AVCOL_SPC_BT709;
        encoder_->chroma_sample_location = AVCHROMA_LOC_LEFT;
        encoder_->bit_rate = 0;      // the quality decides
        encoder_->thread_count = 0;  // as many as the host has
        if (container_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        for (const auto& option : format.options)
            if (option[0]) av_->av_opt_set(encoder_->priv_data, option[0], option[1], 0);
        if ((code = av_->avcodec_open2(encoder_, codec, nullptr)) < 0)
            fail(std::string("cannot open ") + format.encoder, code);
    }
    if (fault_.empty()) {
        av_->avcodec_parameters_from_context(stream_->codecpar, encoder_);
        stream_->time_base = encoder_->time_base;
        stream_->avg_frame_rate = stream_->r_frame_rate = encoder_->framerate;
        AVDictionary* options = nullptr;
        if (format_ == record_format::mp4) av_->av_dict_set(&options, "movflags", "+faststart", 0);
        code = av_->avformat_write_header(container_, &options);
        av_->av_dict_free(&options);
        if (code < 0) fail("cannot begin the file", code);
    }
    if (fault_.empty()) {
        frame_->format = encoder_->pix_fmt;
        frame_->width = width;
        frame_->height = height;
        if ((code = av_->av_frame_get_buffer(frame_, 0)) < 0) fail("out of memory", code);
    }
    if (!fault_.empty()) {
        error = fault_;
        release();
        return false;
    }
    return true;
}

void video_recorder::add(const pc::picture& p) {
    if (!container_) return;
    if (!shown_) {
        shown_ = std::make_unique<pc::picture>(p);
        first_number_ = p.number;
    }
    // A frame whose sync brought no picture shows the one shown then.
    while (first_number_ + 2 * frames_ < p.number) encode(*shown_);
    if (first_number_ + 2 * frames_ == p.number) encode(p);
    *shown_ = p;
}

void video_recorder::encode(const pc::picture& p) {
    if (!fault_.empty()) {
        ++frames_;
        return;
    }
    int code = av_->av_frame_make_writable(frame_);
    if (code < 0) {
        fail("out of memory", code);
        return;
    }
    const ycbcr_table colours(p.dac);
    // A picture of several colour tables: each pixel's Y, Cb and Cr first.
    const bool mixed = !p.colour_changes.empty();
    std::vector<uint8_t> mixed_y, mixed_cb, mixed_cr;
    if (mixed) {
        const std::size_t pixels = sizeof p.pixels;
        mixed_y.resize(pixels), mixed_cb.resize(pixels), mixed_cr.resize(pixels);
        p.for_each_colour_run([&](uint32_t first, uint32_t end, const uint8_t* table) {
            const ycbcr_table run(table);
            for (uint32_t k = first; k < end; ++k) {
                mixed_y[k] = run.y[p.pixels[k]];
                mixed_cb[k] = run.cb[p.pixels[k]];
                mixed_cr[k] = run.cr[p.pixels[k]];
            }
        });
    }
    // Each row of the picture is 6 rows of luma and 3 of chroma; a chroma
    // sample takes the colour of the pixel at its left luma column.
    uint8_t luma[width], cb[width / 2], cr[width / 2];
    for (int y = 0; y < pc::picture::height; ++y) {
        const uint8_t* row = p.pixels + y * pc::picture::width;
        if (mixed) {
            const std::size_t at = static_cast<std::size_t>(y) * pc::picture::width;
            for (int x = 0; x < width; ++x) luma[x] = mixed_y[at + x / pixel_width];
            for (int x = 0; x < width / 2; ++x) {
                cb[x] = mixed_cb[at + 2 * x / pixel_width];
                cr[x] = mixed_cr[at + 2 * x / pixel_width];
            }
        } else {
            for (int x = 0; x < width; ++x) luma[x] = colours.y[row[x / pixel_width]];
            for (int x = 0; x < width / 2; ++x) {
                cb[x] = colours.cb[row[2 * x / pixel_width]];
                cr[x] = colours.cr[row[2 * x / pixel_width]];
            }
        }
        for (int line = 0; line < pixel_height; ++line)
            std::memcpy(frame_->data[0] + (y * pixel_height + line) * frame_->linesize[0], luma, width);
        for (int line = 0; line < pixel_height / 2; ++line) {
            const int chroma_line = y * pixel_height / 2 + line;
            std::memcpy(frame_->data[1] + chroma_line * frame_->linesize[1], cb, width / 2);
            std::memcpy(frame_->data[2] + chroma_line * frame_->linesize[2], cr, width / 2);
        }
    }
    frame_->pts = static_cast<int64_t>(frames_++);
    if ((code = av_->avcodec_send_frame(encoder_, frame_)) < 0)
        fail("cannot encode a frame", code);
    else
        write_packets();
}

// The packets the encoder has ready, into the container.
bool video_recorder::write_packets() {
    for (;;) {
        int code = av_->avcodec_receive_packet(encoder_, packet_);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        if (code < 0) {
            fail("cannot encode a frame", code);
            return false;
        }
        av_->av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        if ((code = av_->av_interleaved_write_frame(container_, packet_)) < 0) {
            fail("cannot write a frame", code);
            return false;
        }
    }
}

bool video_recorder::finish(uint64_t end_ns, std::string& error) {
    if (!container_) return true;
    if (!shown_) {
        // The machine stopped before the first picture: black all along.
        pc::picture black;
        black.number = 1;
        add(black);
    }
    // The frames up to the end, showing the last picture.
    while (pc::vga_timing::vsync_start_ns(first_number_ - 1 + 2 * frames_) <= end_ns) encode(*shown_);
    if (fault_.empty()) {
        int code = av_->avcodec_send_frame(encoder_, nullptr);
        if (code < 0)
            fail("cannot end the encoding", code);
        else if (write_packets() && (code = av_->av_write_trailer(container_)) < 0)
            fail("cannot end the file", code);
    }
    if (fault_.empty()) av_->avio_flush(io_);
    std::string why;
    if (fault_.empty() && !file_.commit(why)) fault_ = "cannot write " + frontend::shown_path(path_) + ": " + why;
    release();
    if (fault_.empty()) return true;
    error = fault_;
    return false;
}

}  // namespace host
