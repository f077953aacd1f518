#include "host/options.h"

#include <cstdio>
#include <set>

#include "host/printable.h"
#include "host/seconds.h"

namespace host {

const std::vector<named_bus_profile>& bus_profiles() {
    static const std::vector<named_bus_profile> profiles = {
        {"isa16", {1000, 500, 1000}, "16-bit ISA VGA: port 1.0 us, video write 0.5 us, read 1.0 us"},
        {"isa8", {1500, 1000, 2000}, "8-bit ISA VGA: port 1.5 us, video write 1.0 us, read 2.0 us"},
        {"fast", {250, 100, 200}, "local-bus VGA: port 0.25 us, video write 0.1 us, read 0.2 us"},
    };
    return profiles;
}

namespace {

bool ends_with(const std::string& text, const char* suffix) {
    std::string tail(suffix);
    if (text.size() <= tail.size()) return false;
    std::string end = text.substr(text.size() - tail.size());
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == tail;
}

// A whole decimal number in [low, high].
bool parse_int(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 6) return false;
    int result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    if (result < low || result > high) return false;
    value = result;
    return true;
}

// A value as messages show it: quoted, control characters escaped, cut
// when long, so that a message stays one readable line.
std::string quoted(const std::string& text) { return "'" + printable(text) + "'"; }

// `text` with every line after the first indented by `indent`.
std::string indented(const std::string& text, const std::string& indent) {
    std::string result;
    for (char c : text) {
        result += c;
        if (c == '\n') result += indent;
    }
    return result;
}

// Reads one option with its value; returns the fault, empty when none.
std::string apply(options& o, const std::string& name, const std::string& value, uint32_t& memory_bytes) {
    const std::string bad = name + ": " + quoted(value) + " ";
    if (name == "--record") {
        if (!ends_with(value, ".gif")) return bad + "is not a FILE.gif";
        o.record_path = value;
    } else if (name == "--shot") {
        std::size_t colon = value.find(':');
        if (colon == std::string::npos) return bad + "is not SECONDS:FILE.png";
        shot_request shot;
        shot.path = value.substr(colon + 1);
        if (!parse_seconds(value.substr(0, colon), shot.time_ns))
            return bad + "does not start with a time in seconds";
        if (!ends_with(shot.path, ".png")) return bad + "does not end with a FILE.png";
        o.shots.push_back(shot);
    } else if (name == "--keys") {
        std::string error;
        if (!parse_key_script(value, o.keys, error)) return name + ": " + error;
    } else if (name == "--seconds") {
        if (!parse_seconds(value, o.seconds_ns)) return bad + "is not a time in seconds";
        if (o.seconds_ns == 0) return bad + "is not above 0";
    } else if (name == "--cpu") {
        if (value == "8086") o.machine.cpu = pc::cpu_model::i8086;
        else if (value == "286") o.machine.cpu = pc::cpu_model::i286;
        else if (value == "386") o.machine.cpu = pc::cpu_model::i386;
        else return bad + "is not 8086, 286 or 386";
    } else if (name == "--video") {
        if (value == "vga") o.machine.video = pc::video_adapter::vga;
        else if (value == "ega") o.machine.video = pc::video_adapter::ega;
        else return bad + "is not vga or ega";
    } else if (name == "--memory") {
        int kb = 0;
        if (!parse_int(value, 1, static_cast<int>(max_memory_kb), kb))
            return bad + "is not a number of KB from 1 to " + std::to_string(max_memory_kb);
        memory_bytes = static_cast<uint32_t>(kb) * 1024;
    } else if (name == "--dir") {
        if (value.empty()) return name + ": the directory name is empty";
        o.machine.directory = value;
    } else if (name == "--bus") {
        const named_bus_profile* found = nullptr;
        for (const named_bus_profile& profile : bus_profiles()) {
            if (value == profile.name) found = &profile;
        }
        if (!found) return bad + "is not isa16, isa8 or fast";
        o.machine.bus = found->profile;
    } else if (name == "--scale") {
        if (!parse_int(value, 1, max_scale, o.scale))
            return bad + "is not a whole number from 1 to " + std::to_string(max_scale);
        o.window_requested = true;
    }
    return std::string();
}

bool is_valued(const std::string& name) {
    static const std::set<std::string> names = {"--record", "--shot", "--keys",   "--seconds", "--cpu",
                                                "--video",  "--memory", "--dir", "--bus",     "--scale"};
    return names.count(name) != 0;
}

bool is_flag(const std::string& name) {
    return name == "--headless" || name == "--fullscreen" || name == "--help" || name == "-h";
}

}  // namespace

parse_result parse_options(int argc, const char* const* argv, uint32_t default_memory_bytes) {
    parse_result result;
    options& o = result.opts;
    o.scale = default_scale;
    uint32_t memory_bytes = default_memory_bytes;
    std::set<std::string> seen;

    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        std::string name = word;
        std::string value;
        bool has_value = false;
        std::size_t equals = word.find('=');
        if (word.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = word.substr(0, equals);
            value = word.substr(equals + 1);
            has_value = true;
        }

        if (is_flag(name)) {
            if (has_value) {
                result.error = name + " takes no value";
                return result;
            }
            if (name == "--help" || name == "-h") o.help = true;
            if (name == "--headless") o.headless = true;
            if (name == "--fullscreen") o.fullscreen = o.window_requested = true;
        } else if (is_valued(name)) {
            if (!has_value) {
                if (i + 1 >= argc) {
                    result.error = name + " needs a value";
                    return result;
                }
                value = argv[++i];
            }
            if (name != "--shot" && !seen.insert(name).second) {
                result.error = name + " is given twice";
                return result;
            }
            result.error = apply(o, name, value, memory_bytes);
            if (!result.error.empty()) return result;
        } else if (!word.empty() && word[0] == '-') {
            result.error = quoted(word) + " is not an option (see --help)";
            return result;
        } else {
            result.error = quoted(word) + ": the program takes no arguments (see --help)";
            return result;
        }
    }
    o.machine.memory_bytes = memory_bytes;
    o.machine.power_off_ns = o.seconds_ns;

    if (o.headless && o.window_requested) {
        result.error = std::string(o.fullscreen ? "--fullscreen" : "--scale") + " needs the window, not --headless";
        return result;
    }
    for (const shot_request& shot : o.shots) {
        if (o.seconds_ns != 0 && shot.time_ns > o.seconds_ns) {
            result.error = "--shot: " + format_seconds(shot.time_ns) + " s is after --seconds " +
                           format_seconds(o.seconds_ns) + ", when the machine is off";
            return result;
        }
    }
    return result;
}

std::string usage_text(uint32_t default_memory_bytes) {
    std::string profiles;
    for (const named_bus_profile& profile : bus_profiles()) {
        profiles += std::string("                          ") + profile.name + ": " + profile.description + "\n";
    }
    char memory[160];
    std::snprintf(memory, sizeof memory,
                  "  --memory KB             the program's heap, 1 to %u KB (default %u bytes, what\n"
                  "                          the DOS program's heap has)\n",
                  max_memory_kb, default_memory_bytes);
    return std::string(
               "Usage: credits [--headless] [--record FILE.gif] [--shot SECONDS:FILE.png]...\n"
               "               [--keys SCRIPT] [--seconds S] [--cpu 8086|286|386] [--video vga|ega]\n"
               "               [--memory KB] [--dir DIR] [--bus PROFILE] [--scale N] [--fullscreen]\n"
               "Runs the credits on an emulated PC with a VGA, in a window or headless.\n"
               "The options describe the machine; the credits program itself takes none.\n"
               "\n"
               "  --headless              no window; virtual time runs as fast as the host allows\n"
               "  --record FILE.gif       write every displayed picture at its time, lossless\n"
               "  --shot SECONDS:FILE.png save the picture shown at that virtual time as an\n"
               "                          indexed PNG (may be repeated)\n"
               "  --keys SCRIPT           keys for the keyboard controller, comma-separated:\n"
               "                          KEY@SECONDS (press, release 50 ms later), KEY+@SECONDS\n"
               "                          (press), KEY-@SECONDS (release); e.g. esc@2.5\n"
               "                          KEY: ") +
           indented(key_names_summary(), "                               ") +
           "\n"
           "  --seconds S             power the machine off at virtual time S (status 3)\n"
           "  --cpu 8086|286|386      the processor FLAGS behave as (default 386)\n"
           "  --video vga|ega         the video adapter (default vga)\n" +
           memory +
           "  --dir DIR               the host directory that is the DOS current directory\n"
           "                          (default .)\n"
           "  --bus PROFILE           what a port or video-memory access costs:\n" +
           profiles +
           "                          (default isa16)\n"
           "  --scale N               window of 320x240 times N, 1 to 10 (default 3: 960x720)\n"
           "  --fullscreen            start in full screen\n"
           "  -h, --help              show this help and exit\n"
           "\n"
           "In the window: Esc or closing the window sends Esc (closing it again powers the\n"
           "machine off), other keys go to the machine, Alt+Enter toggles full screen,\n"
           "Ctrl+F5 saves the picture as credits-NNN.png in the current directory.\n"
           "Without a display the program says so and runs headless.\n"
           "\n"
           "Exit status:\n"
           "  0, 1  the DOS program's own\n"
           "  2     machine error: bad option, the window cannot open when --scale or\n"
           "        --fullscreen asks for it, a file cannot be written, --dir is no directory\n"
           "  3     --seconds (or closing the window twice) powered the machine off\n";
}

}  // namespace host
