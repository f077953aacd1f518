// Compares a run of an example program in DOSBox, recorded frame by frame
// (DOSBox's video capture), with the emulated PC's run of the same program,
// which this executable links.
//
// Every picture DOSBox showed in the 320x200 256-colour mode, from the first
// that is not all black (the mode set), must be one of
// the emulated PC's distinct pictures, as dosbox::shows compares them, in
// the same order and without one of the emulated PC's pictures passed over;
// DOSBox's last must be the emulated PC's last picture of that mode. (The
// text mode before and after the program is another mode, in capture files
// of its own.)
//
// usage: example_pictures_compare DIRECTORY [--diff DIR] CAPTURE.avi...
// DIRECTORY is the emulated program's current directory (its font). Prints
// how many pictures agree; --diff DIR writes the first wrong picture and the
// one expected there as DIR/dosbox.png and DIR/emulated.png. Exit status: 0
// all agree, 1 they do not, 2 bad input.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include EXAMPLE_HEAP_HEADER
#include "capture.h"
#include "hw/pc/machine.h"
#include "session/program.h"
#include "session/run_options.h"
#include "tests/machine_sinks.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: example_pictures_compare DIRECTORY [--diff DIR] CAPTURE.avi...\n");
    return 2;
}

// The emulated PC's distinct pictures, in order, and the program's status.
std::vector<pc::picture> emulated_run(const std::string& directory, int& status) {
    pc::machine_options options = frontend::dosbox_machine(EXAMPLE_HEAP_START);
    options.directory = directory;
    pc::machine m(options);
    std::vector<pc::picture> pictures;
    auto take = [&](const pc::picture& p) {
        if (pictures.empty() || !p.same_as_previous) pictures.push_back(p);
    };
    test::take_pictures(m, take);
    status = frontend::start_program(m);
    return pictures;
}

bool all_zero(const pc::picture& p) {
    for (uint8_t pixel : p.pixels)
        if (pixel != 0) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string directory = argv[1];
    std::string diff_dir;
    std::vector<std::string> captures;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--diff") == 0 && i + 1 < argc) {
            diff_dir = argv[++i];
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            captures.push_back(argv[i]);
        }
    }
    if (captures.empty()) return usage();

    int status = 0;
    const std::vector<pc::picture> emulated = emulated_run(directory, status);
    if (status != 0) {
        std::fprintf(stderr, "example_pictures_compare: the program ended with status %d on the emulated PC\n", status);
        return 2;
    }

    // next: the emulated picture after the last one matched.
    std::size_t next = 0;
    long agreeing = 0;
    long dosbox_pictures = 0;
    std::string fault;
    for (const std::string& path : captures) {
        dosbox::capture_info info;
        std::string error;
        auto check = [&](const dosbox::captured_picture& captured) {
            if (dosbox::differing_pixels(captured, emulated[0]) < 0) return true;  // another mode
            // The mode set: the BIOS's colours until the program's, a black
            // screen under both, for as long as each machine takes.
            if (agreeing == 0 && dosbox::black(captured)) return true;
            ++dosbox_pictures;
            std::size_t found = next;
            while (found < emulated.size() && !dosbox::shows(captured, emulated[found])) ++found;
            if (found == emulated.size()) {
                fault = "DOSBox picture " + std::to_string(dosbox_pictures) +
                        " is none of the emulated PC's pictures from its picture " + std::to_string(next + 1) + " on";
                if (!diff_dir.empty() && next < emulated.size()) {
                    dosbox::write_capture_png((diff_dir + "/dosbox.png").c_str(), captured);
                    dosbox::write_png((diff_dir + "/emulated.png").c_str(), emulated[next]);
                }
                return false;
            }
            if (agreeing > 0 && found != next) {
                fault = "DOSBox never showed the emulated PC's picture " + std::to_string(next + 1) + " (of " +
                        std::to_string(emulated.size()) + "): its picture " + std::to_string(dosbox_pictures) +
                        " is the emulated PC's " + std::to_string(found + 1);
                return false;
            }
            ++agreeing;
            next = found + 1;
            return true;
        };
        if (!dosbox::read_capture(path, check, info, error)) {
            std::fprintf(stderr, "example_pictures_compare: %s\n", error.c_str());
            return 2;
        }
        if (!fault.empty()) break;
    }

    // The emulated PC's last picture of the mode: in the text mode at the
    // end every pixel is colour 0 (hw/pc/vga.h), as no picture of the
    // programs' own is.
    std::size_t last = emulated.size();
    while (last > 0 && all_zero(emulated[last - 1])) --last;
    std::printf("%ld of DOSBox's %ld pictures agree with the emulated PC's %zu, in order\n", agreeing, dosbox_pictures,
                emulated.size());
    if (fault.empty() && agreeing == 0) fault = "DOSBox showed no picture of the 320x200 256-colour mode";
    if (fault.empty() && next != last)
        fault = "DOSBox's last picture is the emulated PC's picture " + std::to_string(next) + ", not its last, " +
                std::to_string(last);
    if (!fault.empty()) {
        std::printf("FAILED: %s\n", fault.c_str());
        return 1;
    }
    return 0;
}
