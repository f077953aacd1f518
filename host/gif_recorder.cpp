#include "host/gif_recorder.h"

#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "util/colours.h"
#include "util/pixel_rows.h"
#include "util/printable.h"

namespace host {

namespace {

constexpr int width = pc::picture::width;
constexpr int height = pc::picture::height;
constexpr uint32_t max_delay_cs = 65535;  // the 16-bit delay field

// Rounded centiseconds of a time since the start of the file.
uint64_t centiseconds(uint64_t ns) { return (ns + 5000000) / 10000000; }

// Pixel aspect ratio field: 320x200 fills a 4:3 screen, so a pixel is 5/6 as
// wide as it is tall; (5/6 * 64) - 15 = 38.
constexpr GifByteType aspect_5_to_6 = 38;

}  // namespace

gif_recorder::~gif_recorder() {
    if (gif_) EGifCloseFile(gif_, nullptr);
}

bool gif_recorder::open(const std::string& path, std::string& error) {
    path_ = path;
    std::string reason;
    if (!file_.open(path, reason)) {
        error = "cannot write " + frontend::shown_path(path) + ": " + reason;
        return false;
    }
    // The frames go out in a few large writes rather than many small ones.
    file_buffer_.resize(1 << 20);
    std::setvbuf(file_.stream(), file_buffer_.data(), _IOFBF, file_buffer_.size());
    // giflib writes through write_bytes(), so that the image data this
    // recorder codes itself goes into the same stream in order.
    int code = 0;
    gif_ = EGifOpen(this, &gif_recorder::write_bytes, &code);
    if (!gif_) {
        error = "cannot write " + frontend::shown_path(path) + ": " + GifErrorString(code);
        file_.abandon();
        return false;
    }
    EGifSetGifVersion(gif_, true);
    return true;
}

// The first fault, with the system's reason when the file met one, or
// giflib's account of `what` failed.
void gif_recorder::fail(const std::string& what) {
    if (!fault_.empty()) return;
    const std::string reason = file_.fault();
    fault_ = "cannot write " + frontend::shown_path(path_) + ": " + (reason.empty() ? what : reason);
}

gif_recorder::rect gif_recorder::changed_area(const pc::picture& p) const {
    // The indices whose colour looks otherwise now; none when the DAC is
    // as it was, which is the usual case.
    bool colour_changed[256] = {};
    bool any_colour_changed = false;
    if (std::memcmp(p.dac, shown_->dac, sizeof p.dac) != 0) {
        for (int i = 0; i < 256; ++i) {
            for (int c = 0; c < 3; ++c) {
                colour_changed[i] = colour_changed[i] || frontend::dac_to_8bit(p.dac[i * 3 + c]) !=
                                                             frontend::dac_to_8bit(shown_->dac[i * 3 + c]);
            }
            any_colour_changed = any_colour_changed || colour_changed[i];
        }
    }
    auto differs = [&](const uint8_t* now, const uint8_t* before, int x) {
        return now[x] != before[x] || colour_changed[now[x]];
    };
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* now = p.pixels + y * width;
        const uint8_t* before = shown_->pixels + y * width;
        if (!any_colour_changed) {
            // Rows are compared whole first: most of a picture is usually
            // as it was. The ends of a row that differs need looking at only
            // outside the columns known so far.
            if (std::memcmp(now, before, width) == 0) continue;
            left = frontend::first_difference(now, before, 0, left);
            right = frontend::last_difference(now, before, right + 1, width);
        } else {
            bool row_differs = false;
            for (int x = 0; x < left; ++x) {
                if (differs(now, before, x)) {
                    left = x;
                    row_differs = true;
                    break;
                }
            }
            for (int x = width - 1; x > right; --x) {
                if (differs(now, before, x)) {
                    right = x;
                    row_differs = true;
                    break;
                }
            }
            for (int x = left; x <= right && !row_differs; ++x) row_differs = differs(now, before, x);
            if (!row_differs) continue;
        }
        if (top == height) top = y;
        bottom = y;
    }
    rect area;
    if (right >= 0) area = {left, top, right - left + 1, bottom - top + 1};
    return area;
}

void gif_recorder::begin(const pc::picture& first) {
    shown_ = std::make_unique<pc::picture>(first);
    start_ns_ = pending_ns_ = first.time_ns;
    pending_ = {0, 0, width, height};
    frames_ = 1;
    frontend::dac_to_rgb(first.dac, global_rgb_);
    ColorMapObject* global = GifMakeMapObject(256, reinterpret_cast<const GifColorType*>(global_rgb_));
    gif_->AspectByte = aspect_5_to_6;
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, global) == GIF_ERROR)
        fail(std::string("screen descriptor: ") + GifErrorString(gif_->Error));
    GifFreeMapObject(global);
}

void gif_recorder::add(const pc::picture& drawn) {
    if (!gif_ || !fault_.empty()) return;
    const pc::picture* picture = &drawn;
    if (!drawn.colour_changes.empty()) {
        // Colours that changed while the picture was drawn: while every
        // index still shows one colour the picture is an ordinary frame
        // with those colours, else it takes several colour tables.
        if (!plain_) plain_ = std::make_unique<pc::picture>();
        if (!drawn.one_colour_per_index(plain_->dac)) {
            add_mixed(drawn);
            return;
        }
        plain_->time_ns = drawn.time_ns;
        std::memcpy(plain_->pixels, drawn.pixels, sizeof drawn.pixels);
        picture = plain_.get();
    }
    const pc::picture& p = *picture;
    if (!shown_) {
        begin(p);
        return;
    }
    if (p.same_as_previous) return;  // the pending frame lasts longer
    rect area = shown_mixed_ ? rect{0, 0, width, height} : changed_area(p);
    if (area.width == 0) return;  // looks the same: the pending frame lasts longer
    flush_pending(p.time_ns);
    // Above and below the area the indices are those shown already.
    std::memcpy(shown_->pixels + area.y * width, p.pixels + area.y * width,
                static_cast<std::size_t>(area.height) * width);
    std::memcpy(shown_->dac, p.dac, sizeof p.dac);
    shown_mixed_ = false;
    pending_ = area;
    pending_ns_ = p.time_ns;
    ++frames_;
}

// A picture with more than one colour table: kept as every pixel's colour,
// written whole.
void gif_recorder::add_mixed(const pc::picture& p) {
    std::vector<uint32_t> colours(static_cast<std::size_t>(width) * height);
    p.for_each_colour_run([&](uint32_t first, uint32_t end, const uint8_t* table) {
        for (uint32_t k = first; k < end; ++k) {
            const uint8_t* c = table + 3 * p.pixels[k];
            colours[k] = uint32_t{c[0]} << 12 | uint32_t{c[1]} << 6 | c[2];
        }
    });
    if (!shown_) {
        begin(p);
    } else {
        if (shown_mixed_ && colours == shown_colours_) return;  // the pending frame lasts longer
        flush_pending(p.time_ns);
        pending_ = {0, 0, width, height};
        pending_ns_ = p.time_ns;
        ++frames_;
    }
    shown_colours_.swap(colours);
    shown_mixed_ = true;
}

// Writes the pending frame, which lasts until `until_ns`.
void gif_recorder::flush_pending(uint64_t until_ns) {
    uint64_t end_cs = until_ns > start_ns_ ? centiseconds(until_ns - start_ns_) : 0;
    uint64_t delay = end_cs > written_cs_ ? end_cs - written_cs_ : 0;
    written_cs_ += delay;
    // A frame longer than the delay field allows continues in 1x1 frames
    // that repeat a pixel.
    uint32_t first = static_cast<uint32_t>(delay < max_delay_cs ? delay : max_delay_cs);
    write_frame(pending_, first);
    for (delay -= first; delay > 0 && fault_.empty();) {
        uint32_t part = static_cast<uint32_t>(delay < max_delay_cs ? delay : max_delay_cs);
        write_frame({0, 0, 1, 1}, part);
        delay -= part;
    }
}

void gif_recorder::write_frame(const rect& area, uint32_t delay_cs) {
    if (shown_mixed_) {
        write_mixed_frame(area, delay_cs);
        return;
    }
    uint8_t rgb[256 * 3];
    frontend::dac_to_rgb(shown_->dac, rgb);
    const bool local = std::memcmp(rgb, global_rgb_, sizeof rgb) != 0;
    write_image(area, shown_->pixels + area.y * width + area.x, local ? rgb : nullptr, delay_cs);
}

// The shown picture of many colours in image blocks of at most 256 colours
// each: whole rows, or part of a row when one row alone has more; the last
// block carries the delay.
void gif_recorder::write_mixed_frame(const rect& area, uint32_t delay_cs) {
    if (slot_.empty()) slot_.assign(1u << 18, -1);
    indices_.resize(shown_colours_.size());
    std::vector<uint32_t> colours;  // of the block under way
    auto take = [&](int x, int y) {
        const uint32_t colour = shown_colours_[static_cast<std::size_t>(y) * width + x];
        if (slot_[colour] < 0) {
            if (colours.size() == 256) return false;
            slot_[colour] = static_cast<int16_t>(colours.size());
            colours.push_back(colour);
        }
        indices_[static_cast<std::size_t>(y) * width + x] = static_cast<uint8_t>(slot_[colour]);
        return true;
    };
    const int bottom = area.y + area.height, right = area.x + area.width;
    int y = area.y, x0 = area.x;
    while (y < bottom && fault_.empty()) {
        rect block{x0, y, right - x0, 0};
        if (x0 != area.x) {
            // The rest of a row that had too many colours for one block.
            for (int x = x0; x < right; ++x) take(x, y);
            block.height = 1;
            x0 = area.x;
            ++y;
        } else {
            for (int row = y; row < bottom; ++row) {
                const std::size_t before = colours.size();
                int x = area.x;
                while (x < right && take(x, row)) ++x;
                if (x < right) {
                    if (row == y) {
                        block.width = x - area.x;
                        block.height = 1;
                        x0 = x;
                    } else {
                        for (std::size_t c = before; c < colours.size(); ++c) slot_[colours[c]] = -1;
                        colours.resize(before);
                    }
                    break;
                }
                ++block.height;
            }
            if (x0 == area.x) y += block.height;
        }
        uint8_t rgb[256 * 3] = {};
        for (std::size_t c = 0; c < colours.size(); ++c) {
            rgb[3 * c + 0] = frontend::dac_to_8bit(static_cast<uint8_t>(colours[c] >> 12));
            rgb[3 * c + 1] = frontend::dac_to_8bit(static_cast<uint8_t>(colours[c] >> 6));
            rgb[3 * c + 2] = frontend::dac_to_8bit(static_cast<uint8_t>(colours[c]));
            slot_[colours[c]] = -1;
        }
        colours.clear();
        write_image(block, indices_.data() + static_cast<std::size_t>(block.y) * width + block.x, rgb,
                    y < bottom ? 0 : delay_cs);
    }
}

// One image block with its timing: `area`'s indices from `pixels` (rows
// `width` apart), with `rgb` as its local colour table, or the global one.
void gif_recorder::write_image(const rect& area, const uint8_t* pixels, const uint8_t* rgb, uint32_t delay_cs) {
    if (!fault_.empty()) return;
    GraphicsControlBlock control;
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(delay_cs);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR) {
        fail(std::string("frame timing: ") + GifErrorString(gif_->Error));
        return;
    }
    // The image descriptor, the local colour table and the coded pixels,
    // laid out as giflib's EGifPutImageDesc and EGifPutLine write them.
    image_.clear();
    const int fields[] = {area.x, area.y, area.width, area.height};
    image_.push_back(',');
    for (int field : fields) {
        image_.push_back(static_cast<uint8_t>(field));
        image_.push_back(static_cast<uint8_t>(field >> 8));
    }
    image_.push_back(rgb ? 0x80 | 7 : 0x00);  // a local table of 2^8 colours, or none
    if (rgb) image_.insert(image_.end(), rgb, rgb + 256 * 3);
    lzw_.encode(pixels, width, area.width, area.height, image_);
    if (std::fwrite(image_.data(), 1, image_.size(), file_.stream()) != image_.size() || !file_.fault().empty())
        fail("pixels");
}

int gif_recorder::write_bytes(GifFileType* gif, const GifByteType* bytes, int length) {
    gif_recorder* self = static_cast<gif_recorder*>(gif->UserData);
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(length), self->file_.stream()));
}

bool gif_recorder::finish(uint64_t end_ns, std::string& error) {
    if (!gif_) return true;
    if (fault_.empty()) {
        if (!shown_) {
            // The machine stopped before the first picture: the screen was
            // black all along.
            pc::picture black;
            begin(black);
        }
        flush_pending(end_ns);
    }
    // The trailer, which giflib writes without looking at the outcome: the
    // file's fault tells.
    EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    std::string reason;
    if (fault_.empty() && !file_.commit(reason)) fail(reason);
    file_.abandon();
    if (fault_.empty()) return true;
    error = fault_;
    return false;
}

}  // namespace host
