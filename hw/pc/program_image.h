// A fresh program on every start, as on DOS, where each start loads the
// program anew: its data as linked and its BSS zeroed, so that no run sees
// what an earlier one left in its globals. Program archives gather that
// memory into the sections program_data and program_bss
// (cmake/program_archive.cmake); the linked data is copied when the host
// process starts, before any program has run.
#ifndef PC_PROGRAM_IMAGE_H
#define PC_PROGRAM_IMAGE_H

#include <cstddef>

#include "hw/pc/machine.h"
#include "hw/runtime.h"

namespace pc {

// Puts the program's data back as linked and zeroes its BSS.
void restore_program_image();

// The sizes of the two sections, 0 when no program is linked.
std::size_t program_data_bytes();
std::size_t program_bss_bytes();

// Starts the program afresh on the machine: its image restored, then its
// start-up routines, `main_function` and its exit routines
// (rt::start_program). Returns the exit status as run_program does.
inline int start_program(machine& m, int (*main_function)()) {
    restore_program_image();
    return run_program(m, [main_function] { rt::start_program(main_function); });
}

}  // namespace pc

#endif
