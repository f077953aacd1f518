// A raster-heavy program on the emulated PC in the unchained 320x200 mode:
// colour 0 changed on every
// displayed line of every frame, each change placed by following Input
// Status 1 (vertical retrace, then the start of each displayed line), as
// raster bars are made. Prints the pictures drawn per host second and how
// many times real time (70.086 pictures a second) that is, with a sink
// that takes every picture, as the recorder and the window do.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "hw/hw.h"
#include "hw/pc/hw_pc.h"
#include "hw/pc/machine.h"

namespace {

using host_clock = std::chrono::steady_clock;
using namespace pc::vga_port;

struct counter {
    uint64_t pictures = 0;
    uint64_t colour_changes = 0;
};

void take(void* context, const pc::picture& p) {
    counter& c = *static_cast<counter*>(context);
    ++c.pictures;
    c.colour_changes += p.colour_changes.size();
}

void wait_while(uint8_t bit, bool set) {
    while (static_cast<bool>(hw::in_byte(input_status_1) & bit) == set) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    pc::machine m;
    const pc::hw_binding bound(m);
    hw::registers mode13 = {0x0013, 0, 0, 0};
    hw::video_bios(mode13);
    // Unchained, as the library's programs run: Chain 4 and odd/even off,
    // byte addressing.
    hw::out_word(sequencer_index, 0x0604);
    hw::out_word(graphics_index, 0x4005);
    hw::out_word(graphics_index, 0x0506);
    hw::out_word(crtc_index, 0x0014);
    hw::out_word(crtc_index, 0xE317);
    counter seen;
    m.set_picture_sink(take, &seen);

    const host_clock::time_point start = host_clock::now();
    const uint64_t virtual_start = m.now_ns();
    for (int f = 0; f < frames; ++f) {
        wait_while(0x08, false);  // vertical retrace begins
        wait_while(0x08, true);
        for (int line = 0; line < 400; ++line) {
            wait_while(0x01, false);  // the displayed part of the line ends
            hw::out_byte(dac_write_index, 0);
            hw::out_byte(dac_data, static_cast<uint8_t>((line + f) & 0x3F));
            hw::out_byte(dac_data, static_cast<uint8_t>(line / 8 & 0x3F));
            hw::out_byte(dac_data, static_cast<uint8_t>(63 - (line & 0x3F)));
            wait_while(0x01, true);  // the next line's display begins
        }
    }
    const double host_s = std::chrono::duration<double>(host_clock::now() - start).count();
    const double virtual_s = (m.now_ns() - virtual_start) / 1e9;
    std::printf("%-34s %8llu\n", "pictures drawn", static_cast<unsigned long long>(seen.pictures));
    std::printf("%-34s %8.1f\n", "colour changes per picture",
                seen.pictures ? static_cast<double>(seen.colour_changes) / seen.pictures : 0.0);
    std::printf("%-34s %8.3f s\n", "virtual time", virtual_s);
    std::printf("%-34s %8.3f s\n", "host time", host_s);
    std::printf("%-34s %8.0f\n", "pictures per host second", seen.pictures / host_s);
    std::printf("%-34s %8.1f\n", "times real time", virtual_s / host_s);
    return 0;
}
