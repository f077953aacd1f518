// Compares a whole run of CREDITS.COM in DOSBox, recorded frame by frame
// (DOSBox's video capture), with the emulated PC's run of the same program.
//
// After the black pictures of the set-up, every picture DOSBox showed must be
// the emulated PC's picture after the frame of the same number, index for
// index and colour for colour, up to the frame that Esc ended; then only the
// end may follow (page 0 from its top while main clears it: at most two
// pictures, if DOSBox shows them before it quits). With --pace, every credits
// picture but the last (which Esc may cut short) must have stayed on screen
// for exactly two retraces.
//
// usage: whole_run_compare FONT_DIRECTORY [--pace] [--min-frames N] [--diff DIR] CAPTURE.avi...
// --diff DIR writes the first picture that is not the emulated PC's next one,
// and that one, as DIR/dosbox.png and DIR/emulated.png.
// Exit status: 0 all holds, 1 it does not (the first fault is described),
// 2 bad input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CREDITS_heap.h"
#include "capture.h"
#include "frontend_shared/program.h"
#include "frontend_shared/run_options.h"
#include "hw/pc/machine.h"

namespace {

const int pixel_count = pc::picture::width * pc::picture::height;

struct shown {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> dac;
};

// The emulated PC's pictures: entry 0 the set-up, entry f the picture after
// frame f (each frame shows its page from a new start address).
std::vector<shown> emulated_run(const std::string& directory) {
    pc::machine_options options = frontend::dosbox_machine(CREDITS_HEAP_START);
    options.directory = directory;
    pc::machine m(options);
    std::vector<shown> pictures;
    bool first = true;
    uint16_t start = 0;
    m.add_sink([&](const pc::picture& p) {
        if (!first && m.vga.display_start == start) return;
        first = false;
        start = m.vga.display_start;
        pictures.push_back({std::vector<uint8_t>(p.pixels, p.pixels + pixel_count),
                            std::vector<uint8_t>(p.dac, p.dac + sizeof p.dac)});
    });
    frontend::start_program(m);
    return pictures;
}

bool black(const pc::picture& p) {
    for (int i = 0; i < pixel_count; ++i) {
        const uint8_t* colour = &p.dac[3 * p.pixels[i]];
        if (colour[0] || colour[1] || colour[2]) return false;
    }
    return true;
}

long differing_pixels(const pc::picture& p, const shown& s) {
    long count = 0;
    for (int i = 0; i < pixel_count; ++i) count += p.pixels[i] != s.pixels[i];
    return count;
}

int usage() {
    std::fprintf(stderr,
                 "usage: whole_run_compare FONT_DIRECTORY [--pace] [--min-frames N] [--diff DIR] CAPTURE.avi...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string directory = argv[1];
    bool pace = false;
    long min_frames = 1;
    std::string diff_dir;
    std::vector<std::string> captures;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pace") == 0) {
            pace = true;
        } else if (std::strcmp(argv[i], "--min-frames") == 0 && i + 1 < argc) {
            min_frames = std::atol(argv[++i]);
        } else if (std::strcmp(argv[i], "--diff") == 0 && i + 1 < argc) {
            diff_dir = argv[++i];
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            captures.push_back(argv[i]);
        }
    }
    if (captures.empty()) return usage();

    const std::vector<shown> emulated = emulated_run(directory);

    // DOSBox's pictures of the 320x200 256-colour mode, in order.
    long frame = 0;                    // credits frames matched so far
    long after_end = 0;                // pictures after the last match
    std::vector<long> held_otherwise;  // credits pictures not held two retraces
    std::string fault;
    for (const std::string& path : captures) {
        dosbox::capture_info info;
        std::string error;
        auto each = [&](const dosbox::captured_picture& captured) {
            pc::picture p;
            if (!dosbox::to_picture(captured, p)) {
                // The text mode before the program is a file of its own.
                if (frame > 0) fault = path + ": a picture that is not 320x200 with 256 colours";
                return false;
            }
            if (frame == 0 && black(p)) return true;  // the set-up
            if (after_end == 0 && frame + 1 < static_cast<long>(emulated.size())) {
                const shown& expected = emulated[frame + 1];
                bool same = std::memcmp(p.pixels, expected.pixels.data(), pixel_count) == 0 &&
                            std::memcmp(p.dac, expected.dac.data(), expected.dac.size()) == 0;
                if (same) {
                    ++frame;
                    if (captured.frames != 2) {
                        if (pace && held_otherwise.size() < 5)
                            std::printf("picture after frame %ld held %llu retraces\n", frame,
                                        static_cast<unsigned long long>(captured.frames));
                        held_otherwise.push_back(frame);
                    }
                    return true;
                }
                if (frame == 0) {
                    fault = "the first picture of the credits is not the emulated PC's picture after frame 1 (" +
                            std::to_string(differing_pixels(p, expected)) + " pixels differ)";
                    return false;
                }
            }
            if (++after_end == 1 && !diff_dir.empty() && frame + 1 < static_cast<long>(emulated.size())) {
                pc::picture expected;
                std::memcpy(expected.pixels, emulated[frame + 1].pixels.data(), pixel_count);
                std::memcpy(expected.dac, emulated[frame + 1].dac.data(), sizeof expected.dac);
                dosbox::write_png((diff_dir + "/dosbox.png").c_str(), p);
                dosbox::write_png((diff_dir + "/emulated.png").c_str(), expected);
                std::printf("after frame %ld: %ld pixels differ\n", frame, differing_pixels(p, emulated[frame + 1]));
            }
            if (after_end > 2) {
                fault = "after frame " + std::to_string(frame) + " DOSBox showed " + std::to_string(after_end) +
                        " pictures that are not the emulated PC's next one";
                return false;
            }
            return true;
        };
        if (!dosbox::read_capture(path, each, info, error)) {
            std::fprintf(stderr, "whole_run_compare: %s\n", error.c_str());
            return 2;
        }
        if (!fault.empty()) break;
    }
    std::printf("%ld frames of the credits agree, picture for picture\n", frame);
    if (fault.empty() && frame < min_frames)
        fault = "only " + std::to_string(frame) + " frames, at least " + std::to_string(min_frames) + " expected";
    if (!held_otherwise.empty() && held_otherwise.back() == frame) held_otherwise.pop_back();
    if (fault.empty() && pace && !held_otherwise.empty())
        fault = std::to_string(held_otherwise.size()) + " pictures of the credits were not held exactly two retraces";
    if (!fault.empty()) {
        std::printf("FAILED: %s\n", fault.c_str());
        return 1;
    }
    if (pace) std::printf("every picture of the credits held exactly two retraces\n");
    return 0;
}
