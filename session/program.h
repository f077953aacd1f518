// The program a host process runs (the credits, or a test's program), and
// its start. Every start begins as on DOS, where the program is loaded
// anew: from its data as linked and a zeroed BSS, so that no run sees what
// an earlier one left in its globals.
//
// Each front end has its own start. On Linux (host/program.cpp) the program
// is a shared object that the host process links (cmake/programs.cmake):
// each start puts its writable segment back as the loader left it. In the
// web page (web/program.cpp) each start is a new instance of the page's
// WebAssembly, so a start puts nothing back and one instance starts the
// program once.
#ifndef SESSION_PROGRAM_H
#define SESSION_PROGRAM_H

#include <cstddef>
#include <stdexcept>
#include <string>

#include "hw/pc/machine.h"

namespace frontend {

// A fault of the program's own code (an access outside its memory, a
// division by zero, an illegal instruction) that ended its run: what()
// says the kind, the address and where in the program, for the line "the
// program faulted: ...".
class program_fault : public std::runtime_error {
public:
    explicit program_fault(const std::string& description) : std::runtime_error(description) {}
};

// Starts the program afresh on `m`, bound to the hardware interface for the
// run (hw/pc/hw_pc.h): its start-up routines, `main_function` (the
// program's own main when null) and its exit routines. Returns the exit
// status: the program's own, or 3 when the machine powered off at
// power_off_ns. Throws pc::machine_error when the program cannot start
// afresh, or reaches something the machine does not model; throws
// program_fault when the program's code faults.
int start_program(pc::machine& m, int (*main_function)() = nullptr);

// The bytes each start puts back: the program's initialised data and its
// BSS. 0 where no program is linked, and in the page.
std::size_t program_data_bytes();
std::size_t program_bss_bytes();

}  // namespace frontend

#endif
