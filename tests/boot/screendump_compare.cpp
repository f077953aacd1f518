// Compares QEMU's screendumps of the credits, taken one after another while
// they ran, with the emulated PC's run of the same program: each dump must
// be the emulated PC's picture after some frame, none an earlier frame than
// the dump before it, and the last a later frame than the first. A dump may
// show the same frame as the one before: on a loaded host QEMU's processor
// can stand still for longer than the time between two dumps.
//
// QEMU's standard VGA shows the 320x200 mode doubled in both directions: a
// dump is a 640x400 binary PPM whose 2x2 blocks are each one pixel, its
// colour the 6-bit DAC value widened to 8 bits with the low bits filled, so
// that the top six bits of each component are the DAC's value.
//
// usage: screendump_compare FONT_DIRECTORY [--text FILE] [--times FILE] [--diff DIR] DUMP.ppm...
//        screendump_compare --shot SHOT.png DUMP.ppm
// Prints the frame each dump showed. --text runs the credits with that text
// file, as credits --text does. --times FILE writes the virtual time of each
// dump's picture, in seconds, one a line, for credits --shot. --diff DIR
// writes the first dump that is no such picture, and the picture after the
// frame that should have followed, as DIR/qemu.png and DIR/emulated.png.
// The second form compares one dump with a picture credits --shot saved.
// Exit status: 0 every dump agrees, 1 one does not, 2 bad input.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emulated_run.h"
#include "screenshot.h"

namespace {

struct dump {
    int width = 0;
    int height = 0;
    std::vector<dosbox::rgb> pixels;
};

// A binary PPM with 8-bit components; false with a message naming the file
// and the fault otherwise.
bool read_ppm(const std::string& path, dump& d, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot be opened";
        return false;
    }
    int max_value = 0;
    bool ok = std::fscanf(file, "P6 %d %d %d", &d.width, &d.height, &max_value) == 3 && max_value == 255 &&
              d.width > 0 && d.height > 0 && d.width <= 4096 && d.height <= 4096 && std::fgetc(file) != EOF;
    if (ok) {
        std::vector<uint8_t> bytes(static_cast<size_t>(d.width) * d.height * 3);
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        for (size_t i = 0; ok && i < bytes.size(); i += 3) d.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    }
    std::fclose(file);
    if (!ok) error = path + ": not a binary PPM picture with 8-bit colours";
    return ok;
}

// True when the dump shows picture p: every 2x2 block one pixel of p, in
// its DAC colour.
bool shows(const dump& d, const pc::picture& p) {
    if (d.width != 2 * pc::picture::width || d.height != 2 * pc::picture::height) return false;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const dosbox::rgb& c = d.pixels[static_cast<size_t>(y) * d.width + x];
            const uint8_t* dac = &p.dac[3 * p.pixels[(y / 2) * pc::picture::width + x / 2]];
            if (c.r >> 2 != dac[0] || c.g >> 2 != dac[1] || c.b >> 2 != dac[2]) return false;
        }
    }
    return true;
}

// True when the dump shows the shot (an indexed 320x200 PNG): every 2x2
// block one pixel of it, in its colour's top six bits.
bool shows(const dump& d, const dosbox::screenshot& shot) {
    if (d.width != 2 * shot.width || d.height != 2 * shot.height || !shot.indexed) return false;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const dosbox::rgb& c = d.pixels[static_cast<size_t>(y) * d.width + x];
            const dosbox::rgb& s = shot.palette[shot.indices[static_cast<size_t>(y / 2) * shot.width + x / 2]];
            if (c.r >> 2 != s.r >> 2 || c.g >> 2 != s.g >> 2 || c.b >> 2 != s.b >> 2) return false;
        }
    }
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: screendump_compare FONT_DIRECTORY [--text FILE] [--times FILE] [--diff DIR] DUMP.ppm...\n"
                 "       screendump_compare --shot SHOT.png DUMP.ppm\n");
    return 2;
}

int compare_shot(const std::string& shot_path, const std::string& dump_path) {
    dosbox::screenshot shot;
    dump d;
    std::string error;
    if (!dosbox::read_png(shot_path.c_str(), shot, error) || !read_ppm(dump_path, d, error)) {
        std::fprintf(stderr, "screendump_compare: %s\n", error.c_str());
        return 2;
    }
    if (!shows(d, shot)) {
        std::printf("FAILED: %s is not the picture of %s\n", dump_path.c_str(), shot_path.c_str());
        return 1;
    }
    std::printf("%s: the picture of %s\n", dump_path.c_str(), shot_path.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--shot") == 0) return compare_shot(argv[2], argv[3]);
    if (argc < 3) return usage();
    const std::string directory = argv[1];
    std::string diff_dir, text_path, times_path;
    std::vector<std::string> dumps;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--diff") == 0 && i + 1 < argc) {
            diff_dir = argv[++i];
        } else if (std::strcmp(argv[i], "--text") == 0 && i + 1 < argc) {
            text_path = argv[++i];
        } else if (std::strcmp(argv[i], "--times") == 0 && i + 1 < argc) {
            times_path = argv[++i];
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            dumps.push_back(argv[i]);
        }
    }
    if (dumps.empty()) return usage();

    const std::vector<pc::picture> emulated = test::emulated_run(directory, text_path);
    std::string times;
    if (emulated.size() < 2) {
        std::fprintf(stderr, "screendump_compare: the emulated PC showed no frame of the credits (font in %s?)\n",
                     directory.c_str());
        return 2;
    }
    size_t frame = 0;  // the frame the dump before showed
    size_t first_frame = 0;
    for (const std::string& path : dumps) {
        dump d;
        std::string error;
        if (!read_ppm(path, d, error)) {
            std::fprintf(stderr, "screendump_compare: %s\n", error.c_str());
            return 2;
        }
        size_t f = frame == 0 ? 1 : frame;
        while (f < emulated.size() && !shows(d, emulated[f])) ++f;
        if (f == emulated.size()) {
            std::printf("FAILED: %s (%dx%d) is no picture of the emulated PC from frame %zu on\n", path.c_str(),
                        d.width, d.height, frame);
            if (!diff_dir.empty()) {
                dosbox::write_rgb_png((diff_dir + "/qemu.png").c_str(), d.width, d.height, d.pixels);
                if (frame + 1 < emulated.size())
                    dosbox::write_png((diff_dir + "/emulated.png").c_str(), emulated[frame + 1]);
            }
            return 1;
        }
        std::printf("%s: the picture after frame %zu\n", path.c_str(), f);
        const uint64_t ns = emulated[f].time_ns;
        char time[32];
        std::snprintf(time, sizeof time, "%llu.%09llu\n", static_cast<unsigned long long>(ns / 1000000000),
                      static_cast<unsigned long long>(ns % 1000000000));
        times += time;
        if (first_frame == 0) first_frame = f;
        frame = f;
    }
    if (dumps.size() > 1 && frame == first_frame) {
        std::printf("FAILED: every dump shows the picture after frame %zu: the credits stood still\n", frame);
        return 1;
    }
    if (!times_path.empty()) {
        std::FILE* file = std::fopen(times_path.c_str(), "w");
        if (!file || std::fputs(times.c_str(), file) == EOF || std::fclose(file) != 0) {
            std::fprintf(stderr, "screendump_compare: %s: cannot be written\n", times_path.c_str());
            return 2;
        }
    }
    std::printf("%zu dumps agree with the emulated PC's pictures, in its order\n", dumps.size());
    return 0;
}
