// The command line of the Linux program: what the machine is, where its
// pictures go, and which keys it receives. The program itself takes no
// options. Parsing only reads the words; files and the display are checked
// when the machine is set up.
#ifndef HOST_OPTIONS_H
#define HOST_OPTIONS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/recorder.h"
#include "host/shots.h"
#include "hw/pc/machine_types.h"
#include "session/keys.h"
#include "session/run_options.h"

namespace host {

// --record's kind of file (host/recorder.h), by the file name's extension.
record_format record_format_of(const std::string& path);

struct options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string record_path;                     // --record; empty: no recording
    record_format record = record_format::none;  // its kind
    std::string text_path;                       // --text; empty: the text the credits were built with
    std::vector<shot_request> shots;             // --shot, in command-line order
    std::vector<frontend::key_event> keys;       // in time order
    uint64_t seconds_ns = 0;                     // --seconds; 0: until the program ends
    pc::machine_options machine;                 // --cpu --v86 --video --memory --dir --bus --speed
    bool directory_given = false;                // --dir; otherwise the font decides (font_directory)
    int scale = 0;                               // --scale: window of 320x240 times scale; 0: fit the screen
    bool fullscreen = false;
    // --scale or --fullscreen ask for a window: then a window that cannot
    // open is an error instead of a reason to run headless.
    bool window_requested = false;
};

// --memory: the memory DOS gives the program. At most the whole conventional
// memory; by default what CREDITS.COM gets in DOSBox (session/run_options.h).
constexpr uint32_t max_memory_kb = 640;

// The named bus profiles of --bus.
struct named_bus_profile {
    const char* name;
    pc::bus_profile profile;
    const char* description;
};
const std::vector<named_bus_profile>& bus_profiles();

// The named processor speeds of --speed; `cycles:N` (N instructions per
// millisecond, as DOSBox's cycles setting counts them) is the other form.
struct named_speed {
    const char* name;
    pc::processor_speed speed;
    const char* description;
};
const std::vector<named_speed>& speeds();

// Reads argv[1..argc-1]. `heap_start` is where the DOS program's heap starts
// in its memory (the bytes its code, data and stack take).
// On a fault, `error` names the option and the fault in one line (without
// the program name) and the options are not to be used.
struct parse_result {
    options opts;
    std::string error;
};
parse_result parse_options(int argc, const char* const* argv, uint32_t heap_start);

// The text of --help. `dos_text_room` is the most bytes, the NUL included,
// that CREDITS.COM has room for in its built-in text, as its build found.
std::string usage_text(std::size_t dos_text_room);

// The file the credits program reads from its current directory.
using frontend::font_file_name;

// The directory that serves as the DOS current directory when --dir is not
// given: the first of `candidates` that holds crystal.fnt, else the first.
std::string font_directory(const std::vector<std::string>& candidates);

// Where credits looks for its font without --dir, in order: the current
// directory (as the DOS program does), the directory of the program
// itself (where the build puts the font), and the data directory of an
// installation (../share/credits from the program).
std::vector<std::string> font_search_path();

}  // namespace host

#endif
