// The plain types of the emulated PC's public face: its options, one
// displayed picture, and the ways a program run ends. Kept apart from
// machine.h so that devices (the VGA above all) can use them without
// including the machine that owns them.
#ifndef PC_MACHINE_TYPES_H
#define PC_MACHINE_TYPES_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace pc {

// What one bus access costs in virtual time. The default is a typical 16-bit
// ISA VGA.
struct bus_profile {
    uint32_t port_ns = 1000;        // one IN or OUT (a word OUT counts once)
    uint32_t video_write_ns = 500;  // one byte or word write to A000h
    uint32_t video_read_ns = 1000;  // one byte read from A000h
};

// How fast the processor runs the program's own code: the time of one
// instruction. 0, the default, runs it at host speed, so that only bus
// accesses take virtual time. Otherwise every hw call and every interrupt
// entry and return costs the instructions the DOS program spends on it
// (processor.h).
struct processor_speed {
    uint32_t instruction_ns = 0;
};

// Time as DOSBox's normal core counts it at `cycles` N, for a processor
// that runs the program's own instructions and keeps its own time (hw/x86):
// N cycles a millisecond, one cycle per instruction (prefixes included) and
// per element of a rep string instruction, and for each port access
// N / 1024 cycles more for a read and N / 1365 for a write (integer
// division), DOSBox's own I/O delay. Video memory costs nothing more. Cycle
// c falls at c * 1e6 / N ns, rounded down, so that an event at t ns comes
// due at the first cycle at or after it.
struct dosbox_timing {
    uint32_t cycles = 3000;

    uint32_t port_read_cycles() const { return cycles / 1024; }
    uint32_t port_write_cycles() const { return cycles / 1365; }
    uint64_t ns_at(uint64_t cycle) const { return cycle * 1000000 / cycles; }
    // The first cycle at or after `t_ns` (UINT64_MAX beyond any run).
    uint64_t first_cycle_at(uint64_t t_ns) const {
        if (t_ns >= UINT64_MAX / cycles) return UINT64_MAX;
        return (t_ns * cycles + 999999) / 1000000;
    }
};

enum class cpu_model { i8086, i286, i386 };
enum class video_adapter { vga, ega };

struct machine_options {
    cpu_model cpu = cpu_model::i386;
    video_adapter video = video_adapter::vga;
    // The memory DOS gives the program, from its PSP on. Its heap is what
    // lies above heap_start (the bytes its code, data and stack take on DOS),
    // in virtual-8086 mode no further than 64 KiB (hw/program_memory.h).
    uint32_t memory_bytes = 65536;
    uint32_t heap_start = 0;
    bool virtual_8086 = false;    // a memory manager runs DOS: segment limits stay at 64 KiB
    std::string directory = ".";  // the DOS current directory
    bus_profile bus;
    processor_speed speed;
    uint64_t power_off_ns = 0;  // 0 = never
};

// One displayed picture: the 400 lines of a frame as the beam drew them
// (picture row r is scan line 2r; in the 320x200 mode line 2r + 1 repeats
// it). It carries the time of the vertical sync that began its frame (the
// one that latched its start address) and reaches the picture sink once
// its last line is scanned, 13 ms later.
//
// Each pixel is a colour index. `dac` holds the colour of every index as
// the beam began the picture; when the DAC (or the pel mask) changed while
// the picture was displayed, `colour_changes` says from which pixel on an
// index shows another colour, so that a picture may show more than 256
// colours. Without changes, as with most programs, `dac` is the colour of
// every pixel.
struct picture {
    static constexpr int width = 320;
    static constexpr int height = 200;
    struct colour_change {
        uint32_t position;  // y * width + x: the first pixel drawn with it
        uint8_t index;
        uint8_t colour[3];  // 6-bit r, g, b
    };
    uint64_t time_ns = 0;                       // virtual time of the vertical sync that began the frame
    uint64_t number = 0;                        // 1 for the first vertical sync
    bool same_as_previous = false;              // pixels and colours exactly those of the previous picture
    uint8_t pixels[width * height] = {};        // colour indices
    uint8_t dac[256 * 3] = {};                  // 6-bit r, g, b of every colour, as the picture began
    std::vector<colour_change> colour_changes;  // in position order

    // Calls f(first, end, table) for every run of pixel positions
    // [first, end) whose indices show the colours of `table` (256 x 3).
    template <typename F>
    void for_each_colour_run(F f) const {
        if (colour_changes.empty()) {
            f(0u, static_cast<uint32_t>(width * height), dac);
            return;
        }
        uint8_t table[256 * 3];
        std::memcpy(table, dac, sizeof table);
        uint32_t first = 0;
        for (std::size_t i = 0; i < colour_changes.size();) {
            const uint32_t at = colour_changes[i].position;
            if (at > first) f(first, at, static_cast<const uint8_t*>(table));
            for (; i < colour_changes.size() && colour_changes[i].position == at; ++i)
                std::memcpy(table + 3 * colour_changes[i].index, colour_changes[i].colour, 3);
            first = at;
        }
        f(first, static_cast<uint32_t>(width * height), static_cast<const uint8_t*>(table));
    }

    // The one colour each index shows in the whole picture, into `table`
    // (256 x 3; an index no pixel shows keeps its `dac` colour). False
    // when some index shows two colours: the picture needs more than one
    // table of 256 colours.
    bool one_colour_per_index(uint8_t* table) const {
        std::memcpy(table, dac, sizeof dac);
        if (colour_changes.empty()) return true;
        bool shown[256] = {};
        bool one = true;
        for_each_colour_run([&](uint32_t first, uint32_t end, const uint8_t* run_table) {
            for (uint32_t k = first; k < end && one; ++k) {
                const uint8_t i = pixels[k];
                if (!shown[i]) {
                    shown[i] = true;
                    std::memcpy(table + 3 * i, run_table + 3 * i, 3);
                } else {
                    one = std::memcmp(table + 3 * i, run_table + 3 * i, 3) == 0;
                }
            }
        });
        return one;
    }
};

// Thrown out of the program when it ends (status 0..255) or when the machine
// powers off at power_off_ns (status 3).
struct program_end {
    int status;
};

// Thrown out of the program when it asks the machine for something this
// machine cannot do (an interrupt vector that leads nowhere, a video mode it
// does not model): on a real PC the program would crash or misbehave there.
struct machine_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace pc

#endif
