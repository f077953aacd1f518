// Sets up the machine the options describe, attaches the window and the
// recorders, runs the program and reports how it ended.
#ifndef HOST_RUNNER_H
#define HOST_RUNNER_H

#include <string>

#include "host/options.h"

namespace host {

// What a program puts in place before each run, beside the machine (the
// credits: their text). False with one line in `error` when the run cannot
// start; a `warning` is reported and the run goes on.
using run_preparation = bool (*)(const options& o, std::string& error, std::string& warning);

// Starts the program linked into the process on the machine `o` describes
// and returns the exit status.
int run(const options& o, run_preparation prepare = nullptr);

// The whole command line of `program`: --help, a bad option (one line on
// stderr, status 2) or the run.
int run_command_line(const program_info& program, int argc, const char* const* argv, run_preparation prepare = nullptr);

}  // namespace host

#endif
