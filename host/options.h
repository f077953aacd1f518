// The command line of the Linux program: what the machine is, where its
// pictures go, and which keys it receives. The program itself takes no
// options. Parsing only reads the words; files and the display are checked
// when the machine is set up.
#ifndef HOST_OPTIONS_H
#define HOST_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/keys.h"
#include "hw/pc/machine_types.h"

namespace host {

// --shot SECONDS:FILE.png
struct shot_request {
    uint64_t time_ns;
    std::string path;
};

struct options {
    bool help = false;
    bool headless = false;
    std::string record_path;             // --record; empty: no recording
    std::vector<shot_request> shots;     // in command-line order
    std::vector<key_event> keys;         // in time order
    uint64_t seconds_ns = 0;             // --seconds; 0: until the program ends
    pc::machine_options machine;         // --cpu --video --memory --dir --bus --speed
    int scale = 3;                       // window size: 320x240 times scale
    bool fullscreen = false;
    // --scale or --fullscreen ask for a window: then a window that cannot
    // open is an error instead of a reason to run headless.
    bool window_requested = false;
};

constexpr int default_scale = 3;
constexpr int max_scale = 10;
constexpr uint32_t max_memory_kb = 64;   // a tiny-model program's heap lies in its 64 KiB segment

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

// Reads argv[1..argc-1]. `default_memory_bytes` is the DOS program's heap.
// On a fault, `error` names the option and the fault in one line (without
// the program name) and the options are not to be used.
struct parse_result {
    options opts;
    std::string error;
};
parse_result parse_options(int argc, const char* const* argv, uint32_t default_memory_bytes);

// The text of --help.
std::string usage_text(uint32_t default_memory_bytes);

}  // namespace host

#endif
