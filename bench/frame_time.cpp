// What one frame of the credits costs: the emulated bus time between two
// pictures (the frame's drawing, text and balls, plus the timer handler's few
// accesses), its mean and worst over the whole run and as a share of the two
// retraces a frame may take; and the host time of the whole headless run.
//
//   bench_frame_time [DIR]    DIR holds crystal.fnt (default: the build's)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "CREDITS_heap.h"
#include "frontend_shared/program.h"
#include "frontend_shared/run_options.h"
#include "hw/pc/machine.h"

int main(int argc, char** argv) {
    pc::machine_options options = frontend::dosbox_machine(CREDITS_HEAP_START);
    options.directory = argc > 1 ? argv[1] : CRYSTAL_FNT_DIR;
    pc::machine m(options);

    // Virtual time the program spends in idle() is waiting; the rest is
    // charged by its bus accesses.
    uint64_t idle_ns = 0;
    m.set_idle_hook([&](uint64_t from_ns, uint64_t to_ns) { idle_ns += to_ns - from_ns; });

    // A frame ends with a new display start, shown from the next sync.
    uint16_t shown_start = 0;
    uint64_t last_picture_ns = 0, last_idle_ns = 0, pictures = 0;
    uint64_t frames = 0, busy_total_ns = 0, busy_worst_ns = 0, worst_frame = 0;
    m.add_sink([&](const pc::picture& picture) {
        if (m.vga.display_start == shown_start) return;
        shown_start = m.vga.display_start;
        uint64_t busy_ns = (picture.time_ns - last_picture_ns) - (idle_ns - last_idle_ns);
        last_picture_ns = picture.time_ns;
        last_idle_ns = idle_ns;
        if (++pictures <= 2) return;  // the set-up, and the first frame's wait from it
        ++frames;
        busy_total_ns += busy_ns;
        if (busy_ns > busy_worst_ns) {
            busy_worst_ns = busy_ns;
            worst_frame = pictures - 1;
        }
    });

    const std::clock_t cpu_start = std::clock();
    const auto wall_start = std::chrono::steady_clock::now();
    int status = frontend::start_program(m);
    const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    const double cpu_s = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;

    const double frame_budget_ms = 2 * 1e3 * 449 / 31469.0;  // two retraces at 70.086 Hz
    if (status != 0 || frames == 0) {
        std::fprintf(stderr, "bench_frame_time: the credits ended with status %d after %llu frames\n", status,
                     static_cast<unsigned long long>(frames));
        return 1;
    }
    const double mean_ms = busy_total_ns / 1e6 / frames, worst_ms = busy_worst_ns / 1e6;
    std::printf("frames measured                  %8llu (the whole text, %.1f s of virtual time)\n",
                static_cast<unsigned long long>(frames), m.now_ns() / 1e9);
    std::printf("bus time per frame, mean         %8.3f ms  %5.1f %% of %.2f ms\n", mean_ms,
                100 * mean_ms / frame_budget_ms, frame_budget_ms);
    std::printf("bus time per frame, worst        %8.3f ms  %5.1f %% (frame %llu)\n", worst_ms,
                100 * worst_ms / frame_budget_ms, static_cast<unsigned long long>(worst_frame));
    std::printf("host time of the headless run    %8.3f s wall, %.3f s CPU (%.0f x real time)\n", wall_s, cpu_s,
                m.now_ns() / 1e9 / wall_s);
    return 0;
}
