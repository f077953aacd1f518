/*
 * Parses the command line of the emulated-PC runner into an options record and builds its help
 * text from the same option table. parse_options starts from frontend::dosbox_machine and lets
 * cli::parse read argv against option_table. It handles the flag options itself, hands each valued
 * option to apply, and then checks combinations across options. usage_text reuses option_table, so
 * --help lists exactly what is parsed, and the bus and speed tables feed both the parsing and the
 * help lists. data_search_path and data_directory decide where the program's data file is read
 * from.
 */
#include "host/options.h"

#include <unistd.h>

#include <cstdio>
#include <set>

#include "host/window_fit.h"
#include "session/run_options.h"
#include "session/seconds.h"
#include "util/command_line.h"
#include "util/credits_text.h"
#include "util/printable.h"

namespace host {

const std::vector<named_bus_profile>& bus_profiles() {
    // Built once on the first call and shared after that; the values follow each description in
    // nanoseconds, so isa8's 1500 is its 1.5 us port access.
    static const std::vector<named_bus_profile> profiles = {
        {"isa16", {1000, 500, 1000}, "16-bit ISA VGA: port 1.0 us, video write 0.5 us, read 1.0 us"},
        {"isa8", {1500, 1000, 2000}, "8-bit ISA VGA: port 1.5 us, video write 1.0 us, read 2.0 us"},
        {"fast", {250, 100, 200}, "local-bus VGA: port 0.25 us, video write 0.1 us, read 0.2 us"},
    };
    return profiles;
}

// Nanoseconds per instruction of the program's code: the clock period
// times the clocks an instruction of it takes on average, by Intel's clock
// counts for the instructions the DOS program executes (README, Processor
// speeds). On a 486 its OUTs (16 clocks each) weigh heavily; a 386SX moves
// 32-bit stack words in two bus cycles.
const std::vector<named_speed>& speeds() {
    // Each figure is the clock period times the clocks per instruction: 33 MHz is about 30.3 ns a
    // clock, and times 3.4 that gives 103 ns. Likewise 40 ns times 4.8 gives 192, 50 times 5.2
    // gives 260, and 62.5 times 5.2 gives 325. "host" at 0 makes the code itself free.
    static const std::vector<named_speed> list = {
        {"host", {0}, "the program's code takes no time, only the bus does"},
        {"486dx33", {103}, "486DX, 33 MHz, 3.4 clocks an instruction: 103 ns (DOSBox cycles 9700)"},
        {"386dx25", {192}, "386DX, 25 MHz, 4.8 clocks: 192 ns (DOSBox cycles 5200)"},
        {"386sx20", {260}, "386SX, 20 MHz, 5.2 clocks: 260 ns (DOSBox cycles 3850)"},
        {"386sx16", {325}, "386SX, 16 MHz, 5.2 clocks: 325 ns (DOSBox cycles 3080)"},
    };
    return list;
}

namespace {

// The suffix must be given in lower case; only the text's tail is lowered, ASCII letters only, so
// "SHOT.PNG" ends with ".png".
bool ends_with(const std::string& text, const char* suffix) {
    std::string tail(suffix);
    // The <= refuses a text that is the suffix alone, so ".gif" by itself is no FILE.gif.
    if (text.size() <= tail.size()) return false;
    std::string end = text.substr(text.size() - tail.size());
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == tail;
}

// A whole decimal number in [low, high], read whole however many digits
// it has.
bool parse_int(const std::string& text, int low, int high, int& value) {
    // An empty text, a sign or a space is refused, since only the digits 0 to 9 pass.
    if (text.empty()) return false;
    long long result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
        // Testing high after every digit keeps the long long from overflowing however long the
        // digit string is; leading zeros are allowed, so "0100" reads as 100.
        if (result > high) return false;
    }
    // low is checked only at the end, because the number grows digit by digit.
    if (result < low) return false;
    value = static_cast<int>(result);
    return true;
}

// A value as messages show it: quoted, control characters escaped, cut
// when long, so that a message stays one readable line.
std::string quoted(const std::string& text) { return "'" + frontend::printable(text) + "'"; }

// Reads one option with its value; returns the fault, empty when none.
std::string apply(options& o, const std::string& name, const std::string& value) {
    // The prefix shared by most faults, giving messages such as "--cpu: '586' is not 8086, 286 or
    // 386".
    const std::string bad = name + ": " + quoted(value) + " ";
    if (name == "--record") {
        // The extension alone chooses the recorder, and record_path is set only once a format was
        // found.
        o.record = record_format_of(value);
        if (o.record == record_format::none) return bad + "is not a FILE.gif, FILE.mp4 or FILE.webm";
        o.record_path = value;
    } else if (name == "--shot") {
        // The first colon separates time from path, so the path may hold colons: "2.5:a:b.png"
        // takes its shot at 2.5 s into "a:b.png".
        std::size_t colon = value.find(':');
        if (colon == std::string::npos) return bad + "is not SECONDS:FILE.png";
        shot_request shot;
        shot.path = value.substr(colon + 1);
        const std::string time = value.substr(0, colon);
        // A bad time names the whole value, then the time part with the fault's own text; the path
        // is checked only after the time parses.
        const frontend::seconds_fault fault = frontend::parse_seconds(time, shot.time_ns);
        if (fault != frontend::seconds_fault::none)
            return name + ": " + quoted(value) + ": " + quoted(time) + " " + frontend::seconds_fault_text(fault);
        if (!ends_with(shot.path, ".png")) return bad + "does not end with a FILE.png";
        o.shots.push_back(shot);
    } else if (name == "--keys") {
        // The key script and power-off readers word their own faults, which are returned as they
        // are.
        return frontend::read_key_script(name, value, o.keys);
    } else if (name == "--seconds") {
        return frontend::read_power_off(name, value, o.seconds_ns);
    } else if (name == "--cpu") {
        // Only these exact spellings are accepted; any other value, in any case, is an error.
        if (value == "8086")
            o.machine.cpu = pc::cpu_model::i8086;
        else if (value == "286")
            o.machine.cpu = pc::cpu_model::i286;
        else if (value == "386")
            o.machine.cpu = pc::cpu_model::i386;
        else
            return bad + "is not 8086, 286 or 386";
    } else if (name == "--video") {
        if (value == "vga")
            o.machine.video = pc::video_adapter::vga;
        else if (value == "ega")
            o.machine.video = pc::video_adapter::ega;
        else
            return bad + "is not vga or ega";
    } else if (name == "--memory") {
        int kb = 0;
        // Bounding the number by max_memory_kb before multiplying by 1024 keeps the byte count
        // within what the range check allows.
        if (!parse_int(value, 1, static_cast<int>(max_memory_kb), kb))
            return bad + "is not a number of KB from 1 to " + std::to_string(max_memory_kb);
        o.machine.memory_bytes = static_cast<uint32_t>(kb) * 1024;
    } else if (name == "--text") {
        if (value.empty()) return name + ": the file name is empty";
        o.text_path = value;
    } else if (name == "--write-com" || name == "--write-disk") {
        if (value.empty()) return name + ": the file name is empty";
        (name == "--write-com" ? o.write_com_path : o.write_disk_path) = value;
    } else if (name == "--dir") {
        if (value.empty()) return name + ": the directory name is empty";
        o.machine.directory = value;
        // directory_given marks that --dir was given, not just the default directory.
        o.directory_given = true;
    } else if (name == "--bus") {
        const named_bus_profile* found = nullptr;
        for (const named_bus_profile& profile : bus_profiles()) {
            // The loop does not stop at a match; the names are distinct, so only one profile can
            // match.
            if (value == profile.name) found = &profile;
        }
        if (!found) return bad + "is not isa16, isa8 or fast";
        o.machine.bus = found->profile;
    } else if (name == "--speed") {
        const named_speed* found = nullptr;
        for (const named_speed& speed : speeds()) {
            if (value == speed.name) found = &speed;
        }
        // cycles:N means N instructions per millisecond, so one instruction takes 1000000/N ns,
        // rounded to nearest by adding N/2. For example, cycles:3080 gives 1001540/3080 = 325 ns,
        // and cycles:9700 gives 103 ns, matching 386sx16 and 486dx33. Only instruction_ns changes
        // here, while a named speed replaces the whole speed value. The prefix test runs first, so
        // substr(7) is only reached when the value is at least that long.
        int cycles = 0;
        if (found) {
            o.machine.speed = found->speed;
        } else if (value.compare(0, 7, "cycles:") == 0 && parse_int(value.substr(7), 100, 1000000, cycles)) {
            o.machine.speed.instruction_ns = static_cast<uint32_t>((1000000 + cycles / 2) / cycles);
        } else {
            return bad + "is not host, 486dx33, 386dx25, 386sx20, 386sx16 or cycles:N (N from 100 to 1000000)";
        }
    } else if (name == "--scale") {
        // window_requested lets parse_options refuse --scale together with --headless.
        if (!parse_int(value, 1, max_scale, o.scale))
            return bad + "is not a whole number from 1 to " + std::to_string(max_scale);
        o.window_requested = true;
    }
    // A name with no branch above falls through with no fault.
    return std::string();
}

// The one table of the program's options: getopt_long reads it, --help
// shows it.
std::vector<cli::option_spec> option_table(const program_info& program) {
    // The help lists come from the same tables that apply matches against, so the names shown and
    // the names accepted agree.
    std::string profiles;
    for (const named_bus_profile& profile : bus_profiles())
        profiles += std::string("\n") + profile.name + ": " + profile.description;
    std::string speed_list;
    for (const named_speed& speed : speeds()) speed_list += std::string("\n") + speed.name + ": " + speed.description;
    const std::string data_default = program.data_file.empty()
                                         ? "(default: the current directory)"
                                         : "(default: where " + program.data_file + " is, see below)";
    // The order here is the order of the help, and the inserts below count positions in it.
    std::vector<cli::option_spec> table = {
        {"headless", 0, nullptr, "no window; virtual time runs as fast as the host allows"},
        {"record", 0, "FILE",
         "record the pictures: FILE.gif every displayed picture\nat its time, lossless; FILE.mp4 (H.264) or "
         "FILE.webm\n(VP9) a video to share, 1600x1200 at 35.04 pictures\na second"},
        {"shot", 0, "SECONDS:FILE.png",
         "save the picture shown at that virtual time as an\nindexed PNG (may be repeated)"},
        {"keys", 0, "SCRIPT",
         "keys for the keyboard controller, comma-separated:\n"
         "KEY@SECONDS (press, release 50 ms later), KEY+@SECONDS\n"
         "(press), KEY-@SECONDS (release); e.g. esc@2.5\n"
         "KEY: " +
             std::string(frontend::key_names_summary())},
        {"seconds", 0, "S", "power the machine off at virtual time S (status 3)"},
        {"cpu", 0, "8086|286|386", "the processor FLAGS behave as (default 386)"},
        {"video", 0, "vga|ega", "the video adapter (default vga)"},
        {"v86", 0, nullptr,
         "the processor runs DOS in virtual-8086 mode, as under a\nmemory manager: the program's heap stays in its 64 "
         "KB\nsegment"},
        {"memory", 0, "KB",
         "the memory DOS gives the program, 1 to " + std::to_string(max_memory_kb) + " KB (default\n" +
             std::to_string(frontend::dosbox_memory_bytes) +
             " bytes, what it gets in DOSBox); its heap is what\nits code, data and stack leave"},
        {"dir", 0, "DIR", "the host directory that is the DOS current directory\n" + data_default},
        {"bus", 0, "PROFILE", "what a port or video-memory access costs:" + profiles + "\n(default isa16)"},
        {"speed", 0, "SPEED",
         "how fast the processor runs the program's code, as the\ntime of one instruction:" + speed_list +
             "\ncycles:N: N instructions per ms, as DOSBox counts them\n(default host)"},
        {"scale", 0, "N",
         "window of 320x240 times N, 1 to 10 (default: the largest\n"
         "that fits the screen, 3 at most); a scale that does\nnot fit is reduced to fit"},
        {"fullscreen", 0, nullptr, "start in full screen"},
        {"help", 'h', nullptr, "show this help and exit"},
        {"version", 0, nullptr, "show the version and exit"},
    };
    if (program.text_option) {
        const cli::option_spec text = {
            "text", 0, "FILE",
            "the credits' text: a plain text file, one line of the\ncredits per line (default: the text they were "
            "built\nwith)"};
        // Index 5 falls just after headless, record, shot, keys and seconds, so an entry added
        // before --seconds moves where --text lands.
        table.insert(table.begin() + 5, text);  // after --seconds
        const cli::option_spec write_com = {
            "write-com", 0, "FILE",
            "write CREDITS.COM with the text (--text's or the built-in\none) to FILE, and run nothing"};
        const cli::option_spec write_disk = {"write-disk", 0, "FILE",
                                             "write the boot floppy, a 1.44 MB image, with that\nCREDITS.COM and the "
                                             "font as CRYSTAL.FNT to FILE, and\nrun nothing"};
        // With --text at 5, index 6 puts --write-com and then --write-disk right after it.
        table.insert(table.begin() + 6, {write_com, write_disk});
    }
    return table;
}

}  // namespace

// Matching is case-insensitive through ends_with, so "OUT.GIF" records a GIF; any other ending, or
// the extension alone, gives none.
record_format record_format_of(const std::string& path) {
    if (ends_with(path, ".gif")) return record_format::gif;
    if (ends_with(path, ".mp4")) return record_format::mp4;
    if (ends_with(path, ".webm")) return record_format::webm;
    return record_format::none;
}

// The credits program's description: its font as the data file, the --text and --write options
// enabled, and the room for text in CREDITS.COM.
program_info credits_info(uint32_t heap_start, std::size_t dos_text_room) {
    program_info program;
    program.name = "credits";
    program.heap_start = heap_start;
    program.data_file = font_file_name;
    program.data_from_bin = CREDITS_DATA_FROM_BIN;
    program.text_option = true;
    program.dos_text_room = dos_text_room;
    return program;
}

parse_result parse_options(int argc, const char* const* argv, uint32_t heap_start) {
    // The room is given as 0, and parsing never reads it.
    return parse_options(argc, argv, credits_info(heap_start, 0));
}

parse_result parse_options(int argc, const char* const* argv, const program_info& program) {
    parse_result result;
    options& o = result.opts;
    // The machine defaults are set first, so each option only overrides its own field.
    o.machine = frontend::dosbox_machine(program.heap_start);
    o.data_file = program.data_file;
    // Names of the valued options given so far, used to refuse a second one; --shot is exempt so
    // that it can repeat, and flag options never pass through here.
    std::set<std::string> seen;

    const std::vector<cli::option_spec> table = option_table(program);
    cli::parsed_line line = cli::parse(argc, argv, table);
    // A fault from cli::parse is returned unchanged, before any option takes effect.
    if (!line.error.empty()) {
        result.error = line.error;
        return result;
    }
    if (!line.operands.empty()) {
        result.error = "unexpected argument " + quoted(line.operands.front()) + ": the program takes none";
        return result;
    }
    // Options are applied in the order given, and the first fault stops parsing, leaving the later
    // options unread.
    for (const cli::given_option& given : line.options) {
        const std::string name = std::string("--") + given.spec->name;
        if (name == "--help")
            o.help = true;
        else if (name == "--version")
            o.version = true;
        else if (name == "--headless")
            o.headless = true;
        else if (name == "--v86")
            o.machine.virtual_8086 = true;
        else if (name == "--fullscreen")
            o.fullscreen = o.window_requested = true;
        else {
            if (name != "--shot" && !seen.insert(name).second) {
                result.error = "option '" + name + "' is given twice";
                return result;
            }
            result.error = apply(o, name, given.value);
            if (!result.error.empty()) return result;
        }
    }
    // Copied after the loop, so the machine gets --seconds whatever the order of the options.
    o.machine.power_off_ns = o.seconds_ns;

    if (o.machine.virtual_8086 && o.machine.cpu != pc::cpu_model::i386) {
        result.error = "--v86 needs --cpu 386: virtual-8086 mode came with the 80386";
        return result;
    }
    // Writing the DOS files runs nothing. The message names --write-com when both write options
    // are given, and --record when both --record and --shot are.
    if (o.writes_dos_files() && (!o.record_path.empty() || !o.shots.empty())) {
        result.error = std::string(o.write_com_path.empty() ? "--write-disk" : "--write-com") +
                       " writes the files and runs nothing: " + (o.record_path.empty() ? "--shot" : "--record") +
                       " has no pictures to take";
        return result;
    }
    // window_requested comes from --scale or --fullscreen; the message names --fullscreen whenever
    // it was given.
    if (o.headless && o.window_requested) {
        result.error = std::string(o.fullscreen ? "--fullscreen" : "--scale") + " needs the window, not --headless";
        return result;
    }
    for (const shot_request& shot : o.shots) {
        // A zero seconds_ns skips this check; a shot at exactly the power-off time passes, and
        // only a later one fails.
        if (o.seconds_ns != 0 && shot.time_ns > o.seconds_ns) {
            result.error = "--shot: " + frontend::format_seconds(shot.time_ns) + " s is after --seconds " +
                           frontend::format_seconds(o.seconds_ns) + ", when the machine is off";
            return result;
        }
    }
    return result;
}

// The heap start of 0 is never read by the help text.
std::string usage_text(std::size_t dos_text_room) { return usage_text(credits_info(0, dos_text_room)); }

// Fixed prose plus cli::options_help of option_table: text_option picks the credits wording and
// its extra sections, while data_file and data_from_bin shape the data paragraph for other
// programs.
std::string usage_text(const program_info& program) {
    const std::string& name = program.name;
    const bool credits = program.text_option;
    std::string text = "Usage: " + name + " [OPTION]...\n";
    if (credits)
        text +=
            "Runs the credits on an emulated PC with a VGA, in a window or headless.\n"
            "The options describe the machine; the credits program itself takes none.\n";
    else
        text += "Runs " + name +
                " on an emulated PC with a VGA, in a window or headless.\n"
                "The options describe the machine; the program itself takes none.\n";
    text +=
        "\n"
        "Options:\n" +
        cli::options_help(option_table(program)) +
        "\n"
        "Options with a value take it as the next word or after '=' (--seconds=5).\n"
        "Times are decimal seconds of virtual time (2.5, 0.05), below " +
        frontend::grouped(frontend::seconds_limit) +
        ".\n"
        "\n";
    if (credits) {
        text +=
            "The font: the credits program reads crystal.fnt from its current directory.\n"
            "Without --dir that is the current directory when it holds crystal.fnt (the\n"
            "DOS program's own rule), otherwise the directory of the credits program when\n"
            "the font was built beside it, otherwise the font installed with the program\n"
            "(../share/credits from the program's directory). --dir DIR uses DIR.\n"
            "\n"
            "The text: --text FILE scrolls the lines of FILE in place of the text the\n"
            "credits were built with: one line of the credits per line, with LF or CR LF\n"
            "line ends; printable ASCII only; at most 24 characters and 320 pixels a line\n"
            "in that crystal.fnt; below " +
            frontend::grouped(frontend::text_stored_limit) +
            " bytes as the program stores it (CR LF after\n"
            "each line, a NUL at the end). A line that breaks a rule is named with its\n"
            "number, and nothing runs (status 2). CREDITS.COM with a text of your own\n"
            "(--write-com, --write-disk, or a build with -DCREDITS_TEXT=FILE) has\n"
            "room for " +
            frontend::grouped(program.dos_text_room) +
            " bytes of it, so stored.\n"
            "The credits end when they fetch the text's last line: when too few empty\n"
            "lines follow the last line with characters for it to rise through the\n"
            "picture, a warning says how many to add at the end; the credits still run.\n"
            "\n"
            "For a PC: --write-com FILE writes CREDITS.COM with the text, for DOS, beside\n"
            "its crystal.fnt; --write-disk FILE a bootable 1.44 MB floppy image with that\n"
            "program and the font in force as CRYSTAL.FNT, for a PC, QEMU or DOSBox's\n"
            "boot. Either checks the text against the program's room as well, and a\n"
            "fault writes neither.\n"
            "\n"
            "The video: --record FILE.mp4 or FILE.webm makes a frame every second vertical\n"
            "sync (31469/898 frames a second, the pace of the credits), each pixel 5x6\n"
            "video pixels, the colours as limited-range BT.709 yuv420p and tagged so. An\n"
            "MP4 has its index in front and needs a file; a WebM can go to a pipe.\n";
    } else {
        // Without a data file there is nothing to find, so only the meaning of --dir is given; the
        // installed-data clause appears only when data_from_bin is set.
        if (program.data_file.empty())
            text += "The program's current directory: the current directory; --dir DIR names\nanother.\n";
        else
            text += "The data: the program reads " + program.data_file +
                    " from its current directory. Without --dir that\n"
                    "is the current directory when it holds the file (the DOS program's own\n"
                    "rule), otherwise the directory of the program" +
                    (program.data_from_bin.empty() ? std::string()
                                                   : ",\notherwise the data installed with it (" +
                                                         program.data_from_bin + " from the program's\ndirectory)") +
                    ". --dir DIR uses DIR.\n";
        text +=
            "\n"
            "The video: --record FILE.mp4 or FILE.webm makes a frame every second vertical\n"
            "sync (31469/898 frames a second), each pixel 5x6 video pixels, the colours\n"
            "as limited-range BT.709 yuv420p and tagged so. An MP4 has its index in\n"
            "front and needs a file; a WebM can go to a pipe.\n";
    }
    text +=
        "\n"
        "In the window: Esc or closing the window sends Esc (closing it again powers\n"
        "the machine off), other keys go to the machine, Alt+Enter toggles full\n"
        "screen, Alt+Pause pauses and resumes the machine, Ctrl+F5 saves the picture\n"
        "as " +
        name +
        "-NNN.png in the current directory. Without a display the program\n"
        "says so and runs headless: --record FILE.gif or --shot keep its pictures.\n"
        "\n"
        "Files are written whole or not at all: what is at the path stays as it was\n"
        "until the new file is complete. A file that cannot be written ends the run\n"
        "at once. SIGINT, SIGTERM or SIGHUP end the run where it is; the recording\n"
        "then holds every picture up to that point.\n"
        "\n"
        "Exit status:\n"
        "  0, 1    the DOS program's own\n"
        "  2       machine error: bad option, the window cannot open when --scale or\n"
        "          --fullscreen asks for it, a file cannot be written, --dir is no\n";
    // The status 2 list ends with the --text and font faults only for the credits, which have
    // those options.
    if (credits)
        text +=
            "          directory, the --text file cannot be read or breaks the rules of\n"
            "          a text, the font for --write-disk cannot be read\n";
    else
        text += "          directory\n";
    text +=
        "  3       --seconds (or closing the window twice) powered the machine off\n"
        "  4       the program faulted: an access outside its memory, a division by\n"
        "          zero or an illegal instruction; one line names the fault, its\n"
        "          address and the function (and source line, with debug\n"
        "          information), and the outputs hold everything up to the fault\n"
        "  128+N   signal N ended the run (130 for SIGINT, 143 for SIGTERM)\n";
    return text;
}

// The first candidate in which data_file is readable wins. With no data file, or when no candidate
// has it, the result is the first candidate, or "." for an empty list. access tests readability
// with the process's real user and group IDs.
std::string data_directory(const std::vector<std::string>& candidates, const std::string& data_file) {
    for (const std::string& directory : candidates) {
        if (!data_file.empty() && access((directory + "/" + data_file).c_str(), R_OK) == 0) return directory;
    }
    return candidates.empty() ? "." : candidates.front();
}

// The same search, for the font file.
std::string font_directory(const std::vector<std::string>& candidates) {
    return data_directory(candidates, font_file_name);
}

// The search order is the current directory, then the running executable's directory, then
// data_from_bin appended to it; when /proc/self/exe cannot be read, only "." remains.
std::vector<std::string> data_search_path(const std::string& data_from_bin) {
    std::vector<std::string> path = {"."};
    std::vector<char> program(4096);
    // readlink does not add a terminating null, so the returned length builds the string, and one
    // byte of the buffer is kept back.
    ssize_t length = readlink("/proc/self/exe", program.data(), program.size() - 1);
    if (length > 0) {
        std::string directory(program.data(), static_cast<std::size_t>(length));
        // Cutting at the last slash leaves the executable's directory; an executable directly
        // under the root leaves "", which becomes "/".
        directory = directory.substr(0, directory.rfind('/'));
        if (directory.empty()) directory = "/";
        path.push_back(directory);
        if (!data_from_bin.empty()) path.push_back(directory + "/" + data_from_bin);
    }
    return path;
}

}  // namespace host
