// Compares the agreement program's picture on the emulated PC with the one
// DOSBox showed (its Ctrl+F5 screenshot). The program runs headless until it
// waits for Esc; Esc arrives at 2 s of virtual time and the last picture
// displayed before it ends is the one compared.
//
// DOSBox writes a 320x200 indexed PNG in its SVGA machines: indices must be
// equal pixel for pixel, and its palette must be the DAC's 6-bit colours as
// DOSBox widens them, (v << 2) | (v >> 4). Its plain VGA machine renders
// through 16-bit colour and writes 640x400 RGB: then each 2x2 block must be
// the pixel's colour after that widening and a round trip through RGB565.
//
// usage: agreement_compare DOSBOX.png [--flip-dosbox X,Y] [--flip-emulated X,Y]
//                          [--write-emulated FILE.png]
// The flips change one pixel on one side before comparing, to show that a
// single pixel makes the comparison fail. Exit status: 0 the pictures agree,
// 1 they differ (the first differences are printed), 2 bad input.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AGREE_heap.h"
#include "hw/pc/machine.h"
#include "screenshot.h"
#include "session/program.h"
#include "session/run_options.h"
#include "tests/machine_sinks.h"

namespace {

using namespace dosbox;

const int width = pc::picture::width;
const int height = pc::picture::height;

// Where each displayed row of the picture comes from (virtual rows 100..299
// of agreement.cpp), to say which feature a difference belongs to.
const char* band_of_row(int y) {
    static const char* const bands[] = {
        "source pattern: write mode 0, one plane at a time",
        "write mode 0: set/reset | rotate+XOR | AND | rotate+OR (80-pixel columns)",
        "write mode 1 latch copy | write mode 2 | write mode 2 OR | write mode 3",
        "read map select 0 | 1 | 2 | 3",
        "read mode 1 colour compare",
        "DAC read-back",
        "BIOS palette registers (int 10h 1007h) | FLAGS read-backs",
        "block fill of words",
        "block copy of bytes in write mode 1",
        "word writes under alternating map masks",
    };
    return bands[y / 20];
}

std::string text(rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

bool parse_point(const char* s, int& x, int& y) {
    char end;
    return std::sscanf(s, "%d,%d%c", &x, &y, &end) == 2 && x >= 0 && x < width && y >= 0 && y < height;
}

// Counts the differences and prints the first few, and per band how many.
class difference_report {
public:
    void pixel(int x, int y, const std::string& what) {
        if (count_ < 10) std::printf("pixel (%d,%d) [%s]: %s\n", x, y, band_of_row(y), what.c_str());
        ++count_;
        ++per_band_[y / 20];
    }
    void colour(int index, rgb dosbox, rgb emulated) {
        if (colours_ < 10)
            std::printf("colour %d: DOSBox %s, emulated %s\n", index, text(dosbox).c_str(), text(emulated).c_str());
        ++colours_;
    }
    bool any() const { return count_ != 0 || colours_ != 0; }
    void summary() const {
        for (int band = 0; band < 10; ++band)
            if (per_band_[band] != 0)
                std::printf("rows %d-%d [%s]: %d pixels differ\n", band * 20, band * 20 + 19, band_of_row(band * 20),
                            per_band_[band]);
        std::printf("%d pixels and %d colours differ\n", count_, colours_);
    }

private:
    int count_ = 0;
    int colours_ = 0;
    int per_band_[10] = {};
};

void compare_indexed(const screenshot& shot, const pc::picture& p, difference_report& report) {
    for (int i = 0; i < 256; ++i) {
        rgb emulated = dac_colour(p, static_cast<uint8_t>(i));
        if (shot.palette[i] != emulated) report.colour(i, shot.palette[i], emulated);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t dosbox = shot.indices[y * width + x];
            uint8_t emulated = p.pixels[y * width + x];
            if (dosbox != emulated)
                report.pixel(x, y,
                             "DOSBox index " + std::to_string(dosbox) + ", emulated index " + std::to_string(emulated));
        }
}

void compare_rgb(const screenshot& shot, const pc::picture& p, difference_report& report) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t index = p.pixels[y * width + x];
            rgb emulated = through_rgb565(dac_colour(p, index));
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    rgb dosbox = shot.pixels[(2 * y + dy) * shot.width + 2 * x + dx];
                    if (dosbox != emulated) {
                        report.pixel(x, y,
                                     "DOSBox " + text(dosbox) + " at (" + std::to_string(2 * x + dx) + "," +
                                         std::to_string(2 * y + dy) + "), emulated index " + std::to_string(index) +
                                         " " + text(emulated));
                        dx = dy = 2;
                    }
                }
        }
}

int usage() {
    std::fprintf(stderr,
                 "usage: agreement_compare DOSBOX.png [--flip-dosbox X,Y] [--flip-emulated X,Y] "
                 "[--write-emulated FILE.png]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* dosbox_path = nullptr;
    const char* write_path = nullptr;
    bool flip_dosbox = false, flip_emulated = false;
    int dosbox_x = 0, dosbox_y = 0, emulated_x = 0, emulated_y = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--flip-dosbox" && i + 1 < argc) {
            if (!parse_point(argv[++i], dosbox_x, dosbox_y)) return usage();
            flip_dosbox = true;
        } else if (arg == "--flip-emulated" && i + 1 < argc) {
            if (!parse_point(argv[++i], emulated_x, emulated_y)) return usage();
            flip_emulated = true;
        } else if (arg == "--write-emulated" && i + 1 < argc) {
            write_path = argv[++i];
        } else if (arg[0] != '-' && !dosbox_path) {
            dosbox_path = argv[i];
        } else {
            return usage();
        }
    }
    if (!dosbox_path) return usage();

    screenshot shot;
    std::string error;
    if (!read_png(dosbox_path, shot, error)) {
        std::fprintf(stderr, "agreement_compare: %s\n", error.c_str());
        return 2;
    }

    pc::machine_options options = frontend::dosbox_machine(AGREE_HEAP_START);
    options.power_off_ns = 10'000'000'000ull;
    pc::machine m(options);
    static pc::picture last;  // 64 KB: kept off the stack
    bool shown = false;
    auto take = [&](const pc::picture& p) {
        last = p;
        shown = true;
    };
    test::take_pictures(m, take);
    m.key_at(2'000'000'000ull, 0x01);
    m.key_at(2'050'000'000ull, 0x81);
    int status = frontend::start_program(m);
    if (status != 0) {
        std::printf("the agreement program ended with status %d on the emulated PC, not 0\n", status);
        return 1;
    }
    if (!shown) {
        std::printf("the emulated PC displayed no picture\n");
        return 1;
    }
    if (write_path && !write_png(write_path, last)) {
        std::fprintf(stderr, "agreement_compare: %s: cannot write the emulated picture\n", write_path);
        return 2;
    }

    if (flip_emulated) last.pixels[emulated_y * width + emulated_x] ^= 1;
    if (flip_dosbox) {
        if (shot.indexed) {
            shot.indices[dosbox_y * width + dosbox_x] ^= 1;
        } else {
            shot.pixels[2 * dosbox_y * shot.width + 2 * dosbox_x].r ^= 0x80;
        }
    }

    difference_report report;
    if (shot.indexed)
        compare_indexed(shot, last, report);
    else
        compare_rgb(shot, last, report);
    if (report.any()) {
        report.summary();
        std::printf("the pictures differ\n");
        return 1;
    }
    std::printf("the pictures agree: %d pixels%s\n", width * height,
                shot.indexed ? " by index, 256 colours" : " by colour (RGB565)");
    return 0;
}
