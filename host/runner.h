// Sets up the machine the options describe, attaches the window and the
// recorders, runs the program and reports how it ended.
#ifndef HOST_RUNNER_H
#define HOST_RUNNER_H

#include <cstddef>
#include <cstdint>

#include "host/options.h"

namespace host {

// Starts the program linked into the process on the machine `o` describes
// and returns the exit status.
int run(const options& o);

// The whole command line: --help, a bad option (one line on stderr, status
// 2) or the run. `heap_start` is where the DOS program's heap starts in its
// memory, and `dos_text_room` the room it has for its built-in text (for
// --help).
int run_command_line(int argc, const char* const* argv, uint32_t heap_start, std::size_t dos_text_room);

}  // namespace host

#endif
