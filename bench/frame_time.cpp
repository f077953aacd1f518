// What one frame of the credits costs: the emulated busy time between two
// pictures, everything but the waits (the bus accesses of the frame's
// drawing, text and balls, and of the timer handler), its mean and worst over
// the whole run and as a share of the two retraces a frame may take; how
// many retraces each picture was held; and the host time of the whole
// headless run. With --speed the processor's instructions take time too (the
// credits' --speed), with --bus the bus accesses cost another profile's
// times.
//
//   bench_frame_time [--speed NAME] [--bus NAME] [DIR]    DIR holds crystal.fnt (default: the build's)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "CREDITS_heap.h"
#include "host/options.h"
#include "hw/pc/machine.h"
#include "session/program.h"
#include "session/run_options.h"

namespace {

// The busy time before each picture of the frame loop and the retraces each
// was held.
struct frame_watch {
    explicit frame_watch(const pc::machine& machine) : m(machine) {}

    const pc::machine& m;
    uint64_t idle_ns = 0;
    uint16_t shown_start = 0;
    uint64_t last_picture_ns = 0, last_idle_ns = 0, pictures = 0;
    std::vector<uint64_t> busy;  // busy time before each picture of the frame loop
    std::vector<uint64_t> held;  // retraces each of them was shown

    static void wait(void* context, uint64_t from_ns, uint64_t to_ns) {
        static_cast<frame_watch*>(context)->idle_ns += to_ns - from_ns;
    }

    static void take(void* context, const pc::picture& picture) {
        frame_watch& w = *static_cast<frame_watch*>(context);
        if (w.m.vga.display_start == w.shown_start) {
            if (!w.held.empty()) ++w.held.back();
            return;
        }
        w.shown_start = w.m.vga.display_start;
        uint64_t busy_ns = (picture.time_ns - w.last_picture_ns) - (w.idle_ns - w.last_idle_ns);
        w.last_picture_ns = picture.time_ns;
        w.last_idle_ns = w.idle_ns;
        if (++w.pictures <= 2) return;  // the set-up, and the first frame's wait from it
        w.busy.push_back(busy_ns);
        w.held.push_back(1);
    }
};

}  // namespace

int main(int argc, char** argv) {
    pc::machine_options options = frontend::dosbox_machine(CREDITS_HEAP_START);
    options.directory = CRYSTAL_FNT_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool known = false;
        if (arg == "--speed" && i + 1 < argc) {
            const std::string name = argv[++i];
            for (const host::named_speed& speed : host::speeds()) {
                if (name != speed.name) continue;
                options.speed = speed.speed;
                known = true;
            }
        } else if (arg == "--bus" && i + 1 < argc) {
            const std::string name = argv[++i];
            for (const host::named_bus_profile& profile : host::bus_profiles()) {
                if (name != profile.name) continue;
                options.bus = profile.profile;
                known = true;
            }
        } else if (arg.compare(0, 2, "--") != 0) {
            options.directory = arg;
            known = true;
        }
        if (!known) {
            std::fprintf(stderr, "usage: bench_frame_time [--speed NAME] [--bus NAME] [DIR]\n");
            return 2;
        }
    }
    pc::machine m(options);

    // Virtual time the program spends in idle() is waiting; the rest is
    // charged by its bus accesses. A frame ends with a new display start,
    // shown from the next sync.
    frame_watch watch(m);
    m.set_idle_hook(frame_watch::wait, &watch);
    m.set_picture_sink(frame_watch::take, &watch);

    const std::clock_t cpu_start = std::clock();
    const auto wall_start = std::chrono::steady_clock::now();
    int status = frontend::start_program(m);
    std::vector<uint64_t>& busy = watch.busy;
    std::vector<uint64_t>& held = watch.held;
    const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    const double cpu_s = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;

    const double frame_budget_ms = 2 * 1e3 * 449 / 31469.0;  // two retraces at 70.086 Hz
    // The last picture is main's cleared page 0: the time before it is no
    // frame's, and the loop's last picture before it is held until the end.
    if (status != 0 || busy.size() < 3) {
        std::fprintf(stderr, "bench_frame_time: the credits ended with status %d after %zu pictures\n", status,
                     busy.size());
        return 1;
    }
    busy.pop_back();
    held.resize(held.size() - 2);
    uint64_t busy_total_ns = 0, busy_worst_ns = 0;
    std::size_t worst_frame = 0;
    for (std::size_t i = 0; i < busy.size(); ++i) {
        busy_total_ns += busy[i];
        if (busy[i] <= busy_worst_ns) continue;
        busy_worst_ns = busy[i];
        worst_frame = i + 1;
    }
    const double mean_ms = busy_total_ns / 1e6 / busy.size(), worst_ms = busy_worst_ns / 1e6;
    std::printf("frames measured                  %8zu (the whole text, %.1f s of virtual time)\n", busy.size(),
                m.now_ns() / 1e9);
    std::printf("busy time per frame, mean        %8.3f ms  %5.1f %% of %.2f ms\n", mean_ms,
                100 * mean_ms / frame_budget_ms, frame_budget_ms);
    std::printf("busy time per frame, worst       %8.3f ms  %5.1f %% (frame %zu)\n", worst_ms,
                100 * worst_ms / frame_budget_ms, worst_frame);
    std::map<uint64_t, uint64_t> holds;
    for (uint64_t retraces : held) ++holds[retraces];
    std::printf("pictures by retraces held        ");
    for (const auto& [retraces, count] : holds)
        std::printf(" %llu: %llu", static_cast<unsigned long long>(retraces), static_cast<unsigned long long>(count));
    std::printf("%s\n", holds.size() == 1 && holds.begin()->first == 2 ? "  (the full pace)" : "");
    std::printf("host time of the headless run    %8.3f s wall, %.3f s CPU (%.0f x real time)\n", wall_s, cpu_s,
                m.now_ns() / 1e9 / wall_s);
    return 0;
}
