// How fast the emulated PC runs on this host: bus accesses per host second
// through the hardware interface (port and video, with the machine's clock,
// events and interrupts running as in a real run), the host cost of one
// scan-out of the 256-colour picture, and of making a machine (the tests and
// the fuzz drivers make one for every run).
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "hw/hw.h"
#include "hw/pc/hw_pc.h"
#include "hw/pc/machine.h"

namespace {

using host_clock = std::chrono::steady_clock;

double seconds_since(host_clock::time_point start) {
    return std::chrono::duration<double>(host_clock::now() - start).count();
}

// Runs `count` accesses and prints their rate.
template <typename Access>
void rate(const char* what, uint32_t count, Access access) {
    const host_clock::time_point start = host_clock::now();
    for (uint32_t i = 0; i < count; ++i) access(i);
    std::printf("%-34s %8.2f million per host second\n", what, count / seconds_since(start) / 1e6);
}

volatile uint8_t sink;

}  // namespace

int main() {
    pc::machine m;
    const pc::hw_binding bound(m);
    hw::registers mode13 = {0x0013, 0, 0, 0};
    hw::video_bios(mode13);
    const uint32_t count = 10000000;

    rate("port OUT (DAC write index)", count,
         [](uint32_t i) { hw::out_byte(pc::vga_port::dac_write_index, static_cast<uint8_t>(i)); });
    rate("port IN (Input Status 1)", count, [](uint32_t) { sink = hw::in_byte(pc::vga_port::input_status_1); });
    rate("port word OUT (Map Mask)", count, [](uint32_t) { hw::out_word(pc::vga_port::sequencer_index, 0x0F02); });
    rate("video write (byte)", count, [](uint32_t i) { hw::video_write(static_cast<uint16_t>(i), 0x55); });
    rate("video write (word)", count, [](uint32_t i) { hw::video_write_word(static_cast<uint16_t>(2 * i), 0x5555); });
    rate("video read", count, [](uint32_t i) { sink = hw::video_read(static_cast<uint16_t>(i)); });
    const uint32_t fills = count / 32000;
    const host_clock::time_point fill_start = host_clock::now();
    for (uint32_t i = 0; i < fills; ++i) hw::video_fill_words(0, 0x0101, 32000);
    std::printf("%-34s %8.2f million per host second\n", "video fill (words, 32000 a call)",
                fills * 32000.0 / seconds_since(fill_start) / 1e6);

    // The scan-out alone, on the picture mode 13h shows.
    static pc::picture picture;
    const int scans = 2000;
    const host_clock::time_point start = host_clock::now();
    for (int i = 0; i < scans; ++i) m.vga.vertical_sync(picture);
    std::printf("%-34s %8.0f ns mean over %d\n", "scan-out (320x200 + DAC)", seconds_since(start) * 1e9 / scans, scans);
    std::printf("%-34s %8.3f s\n", "virtual time run", m.now_ns() / 1e9);

    // A machine with the default 64 KiB of memory, made and destroyed.
    const int machines = 2000;
    const host_clock::time_point made = host_clock::now();
    for (int i = 0; i < machines; ++i) {
        pc::machine another;
        sink = another.vga.plane_byte(0, 0);
    }
    std::printf("%-34s %8.1f us mean over %d\n", "machine made and destroyed", seconds_since(made) * 1e6 / machines,
                machines);
    return 0;
}
