// Compares a picture DOSBox showed of CREDITS.COM (its Ctrl+F5 screenshot)
// with the pictures the same program shows on the emulated PC. DOSBox's
// clock is not the emulated PC's, so the screenshot is looked for in the
// emulated PC's whole sequence of pictures up to a limit; it must equal one
// of them index for index, with the same 256 colours.
//
// usage: credits_compare DOSBOX.png FONT_DIRECTORY [--seconds S] [--flip-dosbox X,Y]
// Exit status: 0 a picture agrees, 1 none does (the closest is described),
// 2 bad input.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CREDITS_heap.h"
#include "hw/pc/machine.h"
#include "screenshot.h"
#include "session/program.h"
#include "session/run_options.h"
#include "tests/machine_sinks.h"

namespace {

const int width = pc::picture::width;
const int height = pc::picture::height;

int usage() {
    std::fprintf(stderr, "usage: credits_compare DOSBOX.png FONT_DIRECTORY [--seconds S] [--flip-dosbox X,Y]\n");
    return 2;
}

// Pixels that differ, or -1 when the colours of the pixels used differ.
long differences(const dosbox::screenshot& shot, const pc::picture& p) {
    long count = 0;
    for (int i = 0; i < width * height; ++i) {
        uint8_t index = shot.indices[i];
        if (index != p.pixels[i]) {
            ++count;
            continue;
        }
        const dosbox::rgb& colour = shot.palette[index];
        if (colour.r != dosbox::widen(p.dac[3 * index]) || colour.g != dosbox::widen(p.dac[3 * index + 1]) ||
            colour.b != dosbox::widen(p.dac[3 * index + 2]))
            return -1;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const char* shot_path = argv[1];
    double seconds = 20;
    int flip_x = -1, flip_y = -1;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--flip-dosbox" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d,%d", &flip_x, &flip_y) != 2 || flip_x < 0 || flip_x >= width || flip_y < 0 ||
                flip_y >= height)
                return usage();
        } else {
            return usage();
        }
    }

    dosbox::screenshot shot;
    std::string error;
    if (!dosbox::read_png(shot_path, shot, error)) {
        std::fprintf(stderr, "credits_compare: %s\n", error.c_str());
        return 2;
    }
    if (!shot.indexed) {
        std::fprintf(stderr, "credits_compare: %s: not an indexed 320x200 screenshot\n", shot_path);
        return 2;
    }
    if (flip_x >= 0) shot.indices[flip_y * width + flip_x] ^= 1;

    pc::machine_options options = frontend::dosbox_machine(CREDITS_HEAP_START);
    options.directory = argv[2];
    options.power_off_ns = static_cast<uint64_t>(seconds * 1e9);
    pc::machine machine(options);
    long best = -2;
    uint64_t best_time = 0, pictures = 0;
    auto take = [&](const pc::picture& p) {
        ++pictures;
        long d = differences(shot, p);
        if (d >= 0 && (best < 0 || d < best)) {
            best = d;
            best_time = p.time_ns;
        }
    };
    test::take_pictures(machine, take);
    int status = frontend::start_program(machine);
    if (status != 3) {
        std::printf("the credits ended with status %d on the emulated PC before %.1f s\n", status, seconds);
        return 1;
    }
    if (best == 0) {
        std::printf("the screenshot equals the emulated PC's picture at %.3f s (of %llu pictures)\n", best_time / 1e9,
                    static_cast<unsigned long long>(pictures));
        return 0;
    }
    if (best < 0)
        std::printf("no picture of the emulated PC has the screenshot's colours\n");
    else
        std::printf("no picture agrees; the closest, at %.3f s, differs in %ld pixels\n", best_time / 1e9, best);
    return 1;
}
