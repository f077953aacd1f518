// The DOS program's work, counted: CREDITS.COM runs the whole credits in a
// CPU emulator on the emulated PC (hw/x86/processor.h) and every instruction
// is charged to the routine it belongs to, found in the DOS build's debug information
// (addr2line, inlined routines included; nm for routines without it). It
// prints the instructions of a frame by routine, mean and worst, the port and
// video accesses of a frame, the emulated PC's charges that fit these counts,
// and at which DOSBox speeds (cycles) every picture is held exactly two
// retraces, by DOSBox's accounting of its normal core. Deterministic: the
// figures do not depend on the host or its load.
//
//   bench_dos_work [--cycles N] [--pace LOW:HIGH:STEP | --no-pace] [COM ELF DIR]
//
// --cycles: the speed of the counting run (default 3000); only the timer
// interrupts' wait for the retrace and the waiting between frames depend on
// it. --pace: the speeds tried, a whole run each (default 500:4000:100);
// --no-pace tries none. COM, ELF and DIR (where crystal.fnt is) default to
// the build's.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hw/x86/processor.h"
#include "std/ports.h"

namespace {

// The routines a frame's instructions are charged to: the innermost routine
// of an instruction's inline chain that a group names decides. Instructions
// of interrupt handlers (their entry and return included) form a group of
// their own, and so do the main line's waits (the routines named wait_...),
// which are no work.
struct group {
    const char* title;
    std::vector<std::string> routines;
};

const std::vector<group>& groups() {
    static const std::vector<group> list = {
        {"ball drawing (draw, set_bitmap)", {"sinus_bobs_2d::draw", "bitmap::write", "set_bitmap", "set_bitmap_rows"}},
        {"ball erasing (erase, clear_bitmap)", {"sinus_bobs_2d::erase", "clear_bitmap", "clear_bitmap_rows"}},
        {"text rows (write_xline)", {"font::write_xline", "draw_char_xline", "draw_char_row"}},
        {"row clearing and copying", {"clear_lines", "copy_lines"}},
        {"ball positions (transfer, move)", {"sinus_bobs_2d::transfer", "sinus_bobs_2d::move"}},
        {"rest of the frame loop", {}},
        {"interrupt handlers", {}},
        {"waiting for the retrace", {}},
    };
    return list;
}
const uint8_t REST = 5, INTERRUPTS = 6, WAITING = 7;
const std::size_t GROUPS = 8;

std::string run(const std::string& command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return output;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, got);
    return output;
}

std::string routine_name(std::string line) {
    const std::size_t parenthesis = line.find('(');
    if (parenthesis != std::string::npos) line.erase(parenthesis);
    return line;
}

// For every offset of the program's segment: its group, and whether it is
// the frame loop's flip (scroll_display_page).
struct routine_map {
    std::vector<uint8_t> group_of = std::vector<uint8_t>(65536, REST);
    std::vector<bool> flip = std::vector<bool>(65536, false);
};

bool read_routines(const std::string& elf, routine_map& map) {
    // Plain symbols first, for code without debug information.
    std::map<uint32_t, std::string> symbols;
    std::istringstream nm(run("nm -n -C '" + elf + "'"));
    uint32_t text_end = 0;
    for (std::string line; std::getline(nm, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (!(fields >> address >> type) || !std::getline(fields >> std::ws, name)) continue;
        const uint32_t value = static_cast<uint32_t>(std::strtoul(address.c_str(), nullptr, 16));
        if (type == "t" || type == "T") {
            symbols[value] = routine_name(name);
            text_end = std::max(text_end, value);
        }
    }
    if (symbols.empty()) return false;
    text_end = std::min<uint32_t>(text_end + 0x1000, 0x10000);

    std::string command = "addr2line -f -i -C -a -e '" + elf + "'";
    for (uint32_t offset = symbols.begin()->first; offset < text_end; ++offset) {
        char address[16];
        std::snprintf(address, sizeof address, " 0x%x", offset);
        command += address;
    }
    std::istringstream lines(run(command));
    std::vector<std::string> chain;
    uint32_t offset = 0;
    auto decide = [&]() {
        if (chain.empty() || chain[0] == "??") {
            chain.clear();
            auto symbol = symbols.upper_bound(offset);
            if (symbol != symbols.begin()) chain.push_back((--symbol)->second);
        }
        for (const std::string& name : chain) {
            if (name == "scroll_display_page") map.flip[offset] = true;
            if (name.compare(0, 5, "wait_") == 0) map.group_of[offset] = WAITING;
        }
        if (map.group_of[offset] == WAITING) return;
        for (const std::string& name : chain) {
            for (std::size_t g = 0; g < GROUPS; ++g) {
                const std::vector<std::string>& names = groups()[g].routines;
                if (std::find(names.begin(), names.end(), name) != names.end()) {
                    map.group_of[offset] = static_cast<uint8_t>(g);
                    return;
                }
            }
        }
    };
    bool any = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 2, "0x") == 0) {
            if (any) decide();
            offset = static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 16));
            chain.clear();
            any = true;
        } else {
            chain.push_back(routine_name(line));
            std::string location;  // file:line, not needed
            std::getline(lines, location);
        }
    }
    if (any) decide();
    return any;
}

struct frame {
    uint64_t instructions[GROUPS] = {};
    uint64_t port_in = 0, port_out = 0, map_mask = 0, video_read = 0, video_write = 0;
    // For the emulated PC's charges: port accesses and single video
    // accesses by the group of the instruction making them, elements of rep
    // string instructions, interrupts taken.
    uint64_t ports[GROUPS] = {}, video[GROUPS] = {};
    uint64_t block_elements = 0, interrupts = 0;
    uint64_t work() const {
        uint64_t total = 0;
        for (std::size_t g = 0; g < GROUPS; ++g)
            if (g != WAITING) total += instructions[g];
        return total;
    }
};

struct paths {
    std::string com, elf, dir;
};

// The emulated PC the program runs on, with crystal.fnt in `directory`.
pc::machine_options machine_in(const std::string& directory) {
    pc::machine_options options;
    options.directory = directory;
    return options;
}

// The whole run at `cycles`, frames from one flip of the frame loop to the
// next (the first from the set-up's last display start).
std::vector<frame> count_frames(const paths& p, uint32_t cycles, const routine_map& map, std::string& fault) {
    x86::processor m(machine_in(p.dir), pc::dosbox_timing{cycles});
    std::vector<frame> frames(1);
    bool counting = false, was_in_interrupt = false;
    uint16_t last_offset = 0;
    m.on_instruction = [&](uint16_t offset, bool in_interrupt) {
        last_offset = offset;
        frames.back().instructions[in_interrupt ? INTERRUPTS : map.group_of[offset]]++;
        if (in_interrupt && !was_in_interrupt) ++frames.back().interrupts;
        was_in_interrupt = in_interrupt;
    };
    m.on_access = [&](const x86::access& a, bool in_interrupt) {
        frame& f = frames.back();
        using kind = x86::access_kind;
        const bool port = a.kind == kind::port_in || a.kind == kind::port_out || a.kind == kind::port_out_word;
        switch (a.kind) {
        case kind::port_in: ++f.port_in; break;
        case kind::port_out: ++f.port_out; break;
        case kind::port_out_word:
            ++f.port_out;
            if (a.address == SC_INDEX && (a.value & 0xFF) == SC_MAP_MASK) ++f.map_mask;
            break;
        case kind::video_read: ++f.video_read; break;
        case kind::video_write:
        case kind::video_write_word: ++f.video_write; break;
        }
        const uint8_t g = in_interrupt ? INTERRUPTS : map.group_of[last_offset];
        if (port)
            ++f.ports[g];
        else if (!a.block_element)
            ++f.video[g];
        else if (a.kind != kind::video_write)
            ++f.block_elements;  // a word stored, or a byte copied (its read)
        // The display start's low byte ends a frame; the set-up's last one
        // starts the first.
        const bool start_low = a.kind == kind::port_out_word && a.address == CRTC_INDEX &&
                               (a.value & 0xFF) == CRTC_START_LOW && !in_interrupt;
        if (!start_low) return;
        if (map.flip[last_offset]) {
            counting = true;
            frames.emplace_back();
        } else if (!counting) {
            frames.back() = frame();
        }
    };
    const x86::outcome o = m.run(p.com);
    if (!o.exited || o.status != 0)
        fault = o.fault.empty() ? "the program ended with status " + std::to_string(o.status) : o.fault;
    frames.pop_back();  // after the last flip: the end of the program
    return frames;
}

// Whether every picture the frame loop flips to is held exactly two
// retraces, and none is a mix of two flips; the run stops at the first that
// is not.
bool keeps_full_pace(const paths& p, uint32_t cycles, const routine_map& map, std::string& why) {
    x86::processor m(machine_in(p.dir), pc::dosbox_timing{cycles});
    uint16_t last_offset = 0, start_high = 0;
    std::vector<uint16_t> flips;  // the display starts the frame loop wrote, in order
    bool loop_ended = false;      // main has shown page 0 again
    m.on_instruction = [&](uint16_t offset, bool) { last_offset = offset; };
    m.on_access = [&](const x86::access& a, bool in_interrupt) {
        if (in_interrupt || a.kind != x86::access_kind::port_out_word || a.address != CRTC_INDEX) return;
        if ((a.value & 0xFF) == CRTC_START_HIGH) start_high = a.value & 0xFF00;
        if ((a.value & 0xFF) != CRTC_START_LOW) return;
        if (map.flip[last_offset])
            flips.push_back(static_cast<uint16_t>(start_high | a.value >> 8));
        else if (!flips.empty())
            loop_ended = true;
    };
    std::size_t shown = 0;  // pictures of flips[] on the screen so far
    uint64_t held = 0;      // retraces the latest of them has been held
    bool ok = true;
    // Every vertical sync, with the display start the VGA latched there.
    auto take = [&](const pc::picture& picture) {
        const uint64_t retrace = picture.number;
        const uint16_t start = m.machine().vga.display_start;
        if (shown == 0) {
            if (!flips.empty() && start == flips[0]) shown = held = 1;
            return;
        }
        if (start == flips[shown - 1]) {
            ++held;
            return;
        }
        if (loop_ended) return;
        char text[160];
        if (held != 2) {
            std::snprintf(text, sizeof text, "picture %zu held %llu retraces", shown,
                          static_cast<unsigned long long>(held));
        } else if (shown == flips.size() || start != flips[shown]) {
            std::snprintf(text, sizeof text, "retrace %llu shows start %04Xh, not picture %zu's",
                          static_cast<unsigned long long>(retrace), start, shown + 1);
        } else {
            ++shown;
            held = 1;
            return;
        }
        why = text;
        ok = false;
        m.stop();
    };
    using taker = decltype(take);
    m.machine().set_picture_sink([](void* t, const pc::picture& picture) { (*static_cast<taker*>(t))(picture); },
                                 &take);
    const x86::outcome o = m.run(p.com);
    if (ok && (!o.exited || o.status != 0)) {
        why = o.fault.empty() ? "the program ended with status " + std::to_string(o.status) : o.fault;
        return false;
    }
    return ok;
}

void print_row(const char* title, double mean, uint64_t worst) {
    std::printf("  %-40s %9.1f %9llu\n", title, mean, static_cast<unsigned long long>(worst));
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t cycles = 3000;
    bool pace = true;
    uint32_t pace_low = 500, pace_high = 4000, pace_step = 100;
    std::vector<std::string> positional;
    bool usable = true;
    for (int i = 1; i < argc && usable; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cycles" && i + 1 < argc) {
            cycles = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
            usable = cycles >= 100 && cycles <= 1000000;
        } else if (arg == "--no-pace") {
            pace = false;
        } else if (arg == "--pace" && i + 1 < argc) {
            usable = std::sscanf(argv[++i], "%u:%u:%u", &pace_low, &pace_high, &pace_step) == 3 && pace_step > 0 &&
                     pace_low >= 100 && pace_low <= pace_high && pace_high <= 1000000;
        } else if (arg.compare(0, 2, "--") == 0) {
            usable = false;
        } else {
            positional.push_back(arg);
        }
    }
    if (!usable || (!positional.empty() && positional.size() != 3)) {
        std::fprintf(stderr, "usage: bench_dos_work [--cycles N] [--pace LOW:HIGH:STEP | --no-pace] [COM ELF DIR]\n");
        return 2;
    }
    const paths p = positional.empty() ? paths{CREDITS_COM, CREDITS_ELF, CRYSTAL_FNT_DIR}
                                       : paths{positional[0], positional[1], positional[2]};

    routine_map map;
    if (!read_routines(p.elf, map)) {
        std::fprintf(stderr, "bench_dos_work: no routines read from %s (nm, addr2line)\n", p.elf.c_str());
        return 1;
    }
    std::string fault;
    const std::vector<frame> frames = count_frames(p, cycles, map, fault);
    if (!fault.empty() || frames.empty()) {
        std::fprintf(stderr, "bench_dos_work: %s\n", fault.empty() ? "no frames" : fault.c_str());
        return 1;
    }

    std::printf("CREDITS.COM in a CPU emulator, the whole credits: %zu frames, DOSBox accounting at cycles=%u\n",
                frames.size(), cycles);
    std::printf("instructions per frame (a rep element counts one)  %9s %9s\n", "mean", "worst");
    const double n = static_cast<double>(frames.size());
    for (std::size_t g = 0; g < GROUPS; ++g) {
        uint64_t total = 0, worst = 0;
        for (const frame& f : frames) {
            total += f.instructions[g];
            worst = std::max(worst, f.instructions[g]);
        }
        if (g == WAITING) {
            const frame* heaviest = &frames[0];
            uint64_t work_total = 0;
            for (const frame& f : frames) {
                work_total += f.work();
                if (f.work() > heaviest->work()) heaviest = &f;
            }
            print_row("frame total (without the waiting)", work_total / n, heaviest->work());
        }
        print_row(groups()[g].title, total / n, worst);
    }
    auto per_frame = [&](uint64_t frame::*field, const char* title) {
        uint64_t total = 0, worst = 0;
        for (const frame& f : frames) {
            total += f.*field;
            worst = std::max(worst, f.*field);
        }
        print_row(title, total / n, worst);
    };
    std::printf("accesses per frame                                 %9s %9s\n", "mean", "worst");
    per_frame(&frame::port_out, "port writes");
    per_frame(&frame::map_mask, "  of them Map Mask writes");
    per_frame(&frame::port_in, "port reads");
    per_frame(&frame::video_write, "video writes");
    per_frame(&frame::video_read, "video reads");

    // The emulated PC charges each access a number of instructions
    // (hw/pc/processor.h), derived here from the two loops that make most of
    // the accesses: a video access what erasing takes per access, a port
    // access what drawing the balls takes per port write beyond its video
    // accesses, a rep element one. Both are then scaled to cover the frame
    // loop's work between the accesses too. An interrupt costs what its
    // handler does beyond its port accesses.
    uint64_t sum[GROUPS] = {}, ports[GROUPS] = {}, video[GROUPS] = {}, blocks = 0, interrupts = 0;
    for (const frame& f : frames) {
        for (std::size_t g = 0; g < GROUPS; ++g) {
            sum[g] += f.instructions[g];
            ports[g] += f.ports[g];
            video[g] += f.video[g];
        }
        blocks += f.block_elements;
        interrupts += f.interrupts;
    }
    const std::size_t DRAWING = 0, ERASING = 1;
    const double erase_charge = static_cast<double>(sum[ERASING]) / video[ERASING];
    const double draw_charge = (sum[DRAWING] - erase_charge * video[DRAWING]) / ports[DRAWING];
    double main_work = 0, modelled = 0;
    for (std::size_t g = 0; g < GROUPS; ++g) {
        if (g == INTERRUPTS || g == WAITING) continue;
        main_work += sum[g];
        modelled += draw_charge * ports[g] + erase_charge * video[g];
    }
    const double scale = (main_work - blocks) / modelled;
    const double port_charge = scale * draw_charge, video_charge = scale * erase_charge;
    double worst_error = 0;
    for (const frame& f : frames) {
        double actual = 0, predicted = static_cast<double>(f.block_elements);
        for (std::size_t g = 0; g < GROUPS; ++g) {
            if (g == INTERRUPTS || g == WAITING) continue;
            actual += f.instructions[g];
            predicted += port_charge * f.ports[g] + video_charge * f.video[g];
        }
        worst_error = std::max(worst_error, std::abs(predicted - actual) / actual);
    }
    std::printf(
        "the emulated PC's charges for these counts: port access %.2f, video access %.2f, rep element 1\n"
        "  (erasing %.2f a video access, drawing %.2f a port access, times %.3f for the rest of the work;\n"
        "  the main line's work of a frame within %.1f %% of their sum)\n"
        "  an interrupt: %.1f instructions beyond its %.1f port accesses\n",
        port_charge, video_charge, erase_charge, draw_charge, scale, 100 * worst_error,
        (sum[INTERRUPTS] - port_charge * ports[INTERRUPTS]) / interrupts,
        static_cast<double>(ports[INTERRUPTS]) / interrupts);

    if (!pace) return 0;
    // Whole runs at every step of the range. The pace need not improve
    // with the speed: a frame whose work takes about one frame flips on
    // either side of the retrace after it, so pictures are held one retrace
    // or three, at speeds above others that keep the full pace.
    std::printf("every picture held two retraces (whole runs, cycles %u to %u by %u):\n", pace_low, pace_high,
                pace_step);
    uint32_t lowest = 0;  // from here up every speed of the range keeps the full pace
    bool all_above = true;
    for (uint32_t cycles_probe = pace_high; cycles_probe >= pace_low && cycles_probe <= pace_high;
         cycles_probe -= pace_step) {
        std::string why;
        const bool ok = keeps_full_pace(p, cycles_probe, map, why);
        std::printf("  cycles %5u: %s\n", cycles_probe, ok ? "yes" : ("no, " + why).c_str());
        std::fflush(stdout);
        all_above = all_above && ok;
        if (all_above) lowest = cycles_probe;
        if (cycles_probe < pace_step) break;
    }
    if (lowest)
        std::printf("slowest DOSBox cycles from which every speed up to %u keeps the full pace: %u\n", pace_high,
                    lowest);
    else
        std::printf("even %u cycles do not keep the full pace\n", pace_high);
    return 0;
}
