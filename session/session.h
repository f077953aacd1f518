// A run of the credits as every front end makes it (the window, the
// headless runner, the web page): the start of the program with its key
// script, and the catching of its end.
#ifndef SESSION_SESSION_H
#define SESSION_SESSION_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hw/pc/machine.h"
#include "session/keys.h"
#include "session/run_options.h"

namespace frontend {

// One run on `m`: the scripted `keys` queued, the program started afresh
// (start_program, program.h). Returns the exit status: the program's own,
// or status_powered_off when the machine was powered off, or
// status_machine_error after telling `report` the fault ("machine error:
// ...") when the program reached something the machine does not model, or
// status_program_fault after telling it the fault ("the program faulted:
// ...") when the program's code faulted.
int run_session(pc::machine& m, const std::vector<key_event>& keys,
                const std::function<void(const std::string&)>& report);

}  // namespace frontend

#endif
