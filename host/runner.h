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

// What a program writes in place of a run when the options ask for files
// (the credits: --write-com, --write-disk), after the preparation. False
// with one line in `error` when they cannot be written; then none is.
using file_writer = bool (*)(const options& o, std::string& error);

// Starts the program linked into the process on the machine `o` describes
// and returns the exit status; or, when `o` asks for files, writes them.
int run(const options& o, run_preparation prepare = nullptr, file_writer write = nullptr);

// The whole command line of `program`: --help, a bad option (one line on
// stderr, status 2) or the run.
int run_command_line(const program_info& program, int argc, const char* const* argv, run_preparation prepare = nullptr,
                     file_writer write = nullptr);

}  // namespace host

#endif
