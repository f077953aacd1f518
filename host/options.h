// The command line of a Linux program on the emulated PC (the credits, or a
// program built with the display library): what the machine is, where its
// pictures go, and which keys it receives. The program itself takes no
// options. Parsing only reads the words; files and the display are checked
// when the machine is set up. The credits have one option of their own,
// --text.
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
    std::string text_path;                       // --text (the credits'); empty: the text they were built with
    std::string write_com_path;                  // --write-com: CREDITS.COM with the text; empty: none
    std::string write_disk_path;                 // --write-disk: the boot floppy with it and the font; empty: none
    std::vector<shot_request> shots;             // --shot, in command-line order
    std::vector<frontend::key_event> keys;       // in time order
    uint64_t seconds_ns = 0;                     // --seconds; 0: until the program ends
    pc::machine_options machine;                 // --cpu --v86 --video --memory --dir --bus --speed
    bool directory_given = false;                // --dir; otherwise the data file decides (data_directory)
    std::string data_file;                       // program_info::data_file, which no output may overwrite
    int scale = 0;                               // --scale: window of 320x240 times scale; 0: fit the screen
    bool fullscreen = false;
    // --scale or --fullscreen ask for a window: then a window that cannot
    // open is an error instead of a reason to run headless.
    bool window_requested = false;

    // --write-com or --write-disk: the files are written and nothing runs.
    bool writes_dos_files() const { return !write_com_path.empty() || !write_disk_path.empty(); }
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

// The program the front end runs, as its main describes it.
struct program_info {
    std::string name;         // in messages, --help, --version and the window's title
    uint32_t heap_start = 0;  // where the DOS program's heap starts in its memory (the
                              // bytes its code, data and stack take)
    // The file the program reads from its current directory first: without
    // --dir, the DOS current directory is where it is (data_directory).
    // Empty: the current directory.
    std::string data_file;
    // An installation's data directory, relative to the program's own
    // directory; empty: none.
    std::string data_from_bin;
    // The credits' own: --text, and the most bytes, the NUL included, that
    // CREDITS.COM has room for in its built-in text, as its build found.
    bool text_option = false;
    std::size_t dos_text_room = 0;
};

// The credits: crystal.fnt, installed in ../share/credits from the program,
// and --text.
program_info credits_info(uint32_t heap_start, std::size_t dos_text_room);

// Reads argv[1..argc-1] for `program`. On a fault, `error` names the option
// and the fault in one line (without the program name) and the options are
// not to be used.
struct parse_result {
    options opts;
    std::string error;
};
parse_result parse_options(int argc, const char* const* argv, const program_info& program);
// The credits' command line (credits_info).
parse_result parse_options(int argc, const char* const* argv, uint32_t heap_start);

// The text of --help.
std::string usage_text(const program_info& program);
// The credits' (credits_info).
std::string usage_text(std::size_t dos_text_room);

// The file the credits program reads from its current directory.
using frontend::font_file_name;

// The directory that serves as the DOS current directory when --dir is not
// given: the first of `candidates` that holds `data_file`, else the first.
std::string data_directory(const std::vector<std::string>& candidates, const std::string& data_file);
// The same for the credits' crystal.fnt.
std::string font_directory(const std::vector<std::string>& candidates);

// Where a program looks for its data file without --dir, in order: the
// current directory (as the DOS program does), the directory of the program
// itself (where the build puts its data), and the data directory of an
// installation (`data_from_bin` from the program, when given).
std::vector<std::string> data_search_path(const std::string& data_from_bin);

}  // namespace host

#endif
