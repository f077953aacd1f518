/*
 * Reads a video capture back through two child processes: ffprobe reports the first video stream's
 * size and pixel format, then ffmpeg streams raw frames on a pipe, and read_capture folds each run
 * of equal frames into one captured_picture before handing it to the callback. The other functions
 * take such a picture and compare it with the emulated PC's picture (indices with 6-bit DAC
 * values), test it for black, write it as a PNG or hash it. They share no state. Each one branches
 * first on `indexed`, since an indexed picture carries indices and a palette while an RGB one
 * carries only pixels.
 */
#include "capture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace dosbox {

namespace {

// The path as one word for the shell.
std::string quoted(const std::string& path) {
    // Single quotes stop the shell from expanding anything; each quote inside the path closes the
    // word, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
    std::string word = "'";
    for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// With this deleter, a pipe opened by popen is closed by pclose on every early return; a null pipe
// is left alone.
struct pipe_closer {
    void operator()(FILE* pipe) const {
        if (pipe) pclose(pipe);
    }
};
using pipe_ptr = std::unique_ptr<FILE, pipe_closer>;

// Takes the pipe from its owner, so the deleter has nothing left to close, and waits for the
// command to end. The result is true only when the command exited by itself with status 0; a
// failed pclose, a signal or a nonzero status are all false.
bool ends_well(pipe_ptr& pipe) {
    int status = pclose(pipe.release());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Width, height and pixel format of the first video stream.
bool probe(const std::string& path, capture_info& info, std::string& format, std::string& error) {
    // Asks for the three fields of stream v:0 as key=value lines. Errors are discarded, so a
    // failure shows up only as a missing width or height or as a bad exit status.
    std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries stream=width,height,pix_fmt "
        "-of default=noprint_wrappers=1 " +
        quoted(path) + " 2>/dev/null";
    pipe_ptr pipe(popen(command.c_str(), "r"));
    if (!pipe) {
        error = path + ": cannot run ffprobe";
        return false;
    }
    // A line longer than 255 characters comes back in pieces; only pieces that begin with one of
    // the three keys are used.
    char line[256];
    while (std::fgets(line, sizeof line, pipe.get())) {
        // Cuts off the line ending, so that pix_fmt compares exactly with "pal8".
        line[std::strcspn(line, "\r\n")] = 0;
        if (std::strncmp(line, "width=", 6) == 0) info.width = std::atoi(line + 6);
        if (std::strncmp(line, "height=", 7) == 0) info.height = std::atoi(line + 7);
        if (std::strncmp(line, "pix_fmt=", 8) == 0) format = line + 8;
    }
    // Width and height stay at 0, as read_capture reset them, when ffprobe printed nothing, so
    // this check also catches unreadable files.
    if (!ends_well(pipe) || info.width <= 0 || info.height <= 0) {
        error = path + ": not a video file that ffprobe can read";
        return false;
    }
    info.indexed = format == "pal8";
    return true;
}

}  // namespace

bool read_capture(const std::string& path, const std::function<bool(const captured_picture&)>& each, capture_info& info,
                  std::string& error) {
    // The reset keeps counts from an earlier call out of this one, and probe's zero check depends
    // on it.
    info = capture_info{};
    std::string format;
    if (!probe(path, info, format, error)) return false;

    // Raw frames, one per captured frame (passthrough: none dropped or
    // repeated). A pal8 frame is the indices and then 256 palette entries of
    // four bytes, B G R A in memory.
    size_t pixels = static_cast<size_t>(info.width) * info.height;
    // For example, a 320x200 pal8 frame is 64000 + 1024 = 65024 bytes, and a 640x400 rgb24 frame
    // is 256000 * 3 = 768000 bytes.
    size_t frame_size = info.indexed ? pixels + 1024 : pixels * 3;
    std::string command = "ffmpeg -v error -nostdin -i " + quoted(path) + " -map 0:v:0 -fps_mode passthrough " +
                          "-f rawvideo -pix_fmt " + (info.indexed ? "pal8" : "rgb24") + " -";
    pipe_ptr pipe(popen(command.c_str(), "r"));
    if (!pipe) {
        error = path + ": cannot run ffmpeg";
        return false;
    }
    std::vector<uint8_t> frame(frame_size);
    captured_picture current;
    current.width = info.width;
    current.height = info.height;
    current.indexed = info.indexed;
    // current and next are swapped rather than copied, so each frame is decoded into the storage
    // of the picture before last.
    bool stopped = false;
    captured_picture next = current;
    for (;;) {
        // fread returns 0 only when ffmpeg's output ended exactly between two frames.
        size_t got = std::fread(frame.data(), 1, frame_size, pipe.get());
        if (got == 0) break;
        // Any count between 0 and a whole frame means the stream ended in the middle of a frame.
        if (got != frame_size) {
            error = path + ": frame " + std::to_string(info.frames) + " is cut short";
            return false;
        }
        if (info.indexed) {
            // Palette entry i starts at pixels + 4 * i in B G R A order, so the bytes are read in
            // reverse and alpha is dropped.
            next.indices.assign(frame.begin(), frame.begin() + pixels);
            next.palette.resize(256);
            for (int i = 0; i < 256; ++i) {
                const uint8_t* entry = &frame[pixels + 4 * i];
                next.palette[i] = rgb{entry[2], entry[1], entry[0]};
            }
        } else {
            next.pixels.resize(pixels);
            for (size_t i = 0; i < pixels; ++i) next.pixels[i] = rgb{frame[3 * i], frame[3 * i + 1], frame[3 * i + 2]};
        }
        // frames > 0 leaves out the empty picture at the start. Comparing all three vectors works
        // for both kinds, because the vectors a kind doesn't use stay empty in both pictures.
        bool same = current.frames > 0 && next.indices == current.indices && next.palette == current.palette &&
                    next.pixels == current.pixels;
        if (same) {
            ++current.frames;
        } else {
            // A picture is handed over only when a different frame ends its run; the first frame
            // just fills current.
            if (current.frames > 0) {
                ++info.pictures;
                if (!each(current)) {
                    stopped = true;
                    break;
                }
            }
            std::swap(current, next);
            // info.frames is still this frame's number. For example, if frames 0, 1 and 2 are
            // equal and frame 3 differs, the pictures are first 0 with frames 3, then first 3.
            current.first = info.frames;
            current.frames = 1;
        }
        ++info.frames;
    }
    if (stopped) return true;  // ffmpeg's status means nothing once its output is left unread
    if (!ends_well(pipe)) {
        error = path + ": ffmpeg could not decode it";
        return false;
    }
    // The stream's end also ends the last run; once nothing follows, the callback's return value
    // no longer matters.
    if (current.frames > 0) {
        ++info.pictures;
        each(current);
    }
    return true;
}

bool to_picture(const captured_picture& captured, pc::picture& p) {
    // Only a 320x200 indexed capture can be turned into the emulated PC's picture.
    if (!captured.indexed || captured.width != pc::picture::width || captured.height != pc::picture::height)
        return false;
    std::memcpy(p.pixels, captured.indices.data(), sizeof p.pixels);
    for (int i = 0; i < 256; ++i) {
        const rgb& c = captured.palette[i];
        // Each 6-bit level is the colour's top six bits. The colour passes only if widen gives it
        // back exactly, so a single colour that no level yields rejects the whole picture,
        // possibly after p has been partly filled.
        uint8_t levels[3] = {static_cast<uint8_t>(c.r >> 2), static_cast<uint8_t>(c.g >> 2),
                             static_cast<uint8_t>(c.b >> 2)};
        if (widen(levels[0]) != c.r || widen(levels[1]) != c.g || widen(levels[2]) != c.b) return false;
        std::memcpy(&p.dac[3 * i], levels, 3);
    }
    return true;
}

long differing_pixels(const captured_picture& captured, const pc::picture& p) {
    const int width = pc::picture::width, height = pc::picture::height;
    long count = 0;
    // The colour check for each of the 256 entries is done once into a table. A pixel then differs
    // when its index differs from p's or when its entry's colour differs.
    if (captured.indexed && captured.width == width && captured.height == height) {
        bool same_colour[256];
        for (int i = 0; i < 256; ++i) same_colour[i] = captured.palette[i] == dac_colour(p, static_cast<uint8_t>(i));
        for (int i = 0; i < width * height; ++i) {
            uint8_t index = captured.indices[i];
            count += index != p.pixels[i] || !same_colour[index];
        }
        return count;
    }
    // Apart from the indexed case above, only a 640x400 RGB capture can be compared; anything else
    // gives -1.
    if (captured.indexed || captured.width != 2 * width || captured.height != 2 * height) return -1;
    rgb colours[256];
    // The colour each DAC entry should show, worked out once rather than once per pixel.
    for (int i = 0; i < 256; ++i) colours[i] = through_rgb565(dac_colour(p, static_cast<uint8_t>(i)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb expected = colours[p.pixels[y * width + x]];
            // Pixel (x, y) of p covers captured pixels (2x, 2y), (2x+1, 2y), (2x, 2y+1) and (2x+1,
            // 2y+1). For example, x = 1 and y = 0 cover columns 2 and 3 of rows 0 and 1. A block
            // counts once, however many of its four pixels differ.
            const rgb* top = &captured.pixels[2 * y * captured.width + 2 * x];
            const rgb* bottom = top + captured.width;
            count += top[0] != expected || top[1] != expected || bottom[0] != expected || bottom[1] != expected;
        }
    return count;
}

bool shows(const captured_picture& captured, const pc::picture& p) {
    // The -1 of a capture that cannot be compared fails here as well.
    if (differing_pixels(captured, p) != 0) return false;
    // An RGB capture has no palette left to check. An indexed one must also match on the entries
    // that no pixel uses.
    if (!captured.indexed) return true;
    for (int i = 0; i < 256; ++i)
        if (captured.palette[i] != dac_colour(p, static_cast<uint8_t>(i))) return false;
    return true;
}

bool black(const captured_picture& captured) {
    const rgb none{0, 0, 0};
    if (!captured.indexed)
        return std::all_of(captured.pixels.begin(), captured.pixels.end(), [&](const rgb& c) { return c == none; });
    return std::all_of(captured.indices.begin(), captured.indices.end(),
                       [&](uint8_t index) { return captured.palette[index] == none; });
}

bool write_capture_png(const char* path, const captured_picture& captured) {
    if (!captured.indexed) return write_rgb_png(path, captured.width, captured.height, captured.pixels);
    std::vector<rgb> pixels;
    // Each index is looked up in the capture's own palette, so the PNG shows the colours as DOSBox
    // rendered them.
    for (uint8_t index : captured.indices) pixels.push_back(captured.palette[index]);
    return write_rgb_png(path, captured.width, captured.height, pixels);
}

uint64_t picture_hash(const captured_picture& captured) {
    // The bytes are hashed in a fixed order: indices, then palette, then pixels. The vectors a
    // picture doesn't use are empty and add nothing.
    uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (uint8_t index : captured.indices) add(index);
    for (const rgb& c : captured.palette) {
        add(c.r);
        add(c.g);
        add(c.b);
    }
    for (const rgb& c : captured.pixels) {
        add(c.r);
        add(c.g);
        add(c.b);
    }
    return hash;
}

}  // namespace dosbox
