// The Linux program of a program built with add_unchained_program: the
// program on the emulated PC, with the front end's options. The build
// defines its name (PROGRAM_NAME), the data file it reads first
// (PROGRAM_DATA_FILE, "" for none), and the header that its DOS build
// writes with where the DOS program's heap starts (PROGRAM_HEAP_HEADER,
// PROGRAM_HEAP_START).
#include "host/runner.h"

#include PROGRAM_HEAP_HEADER

int main(int argc, char** argv) {
    host::program_info program;
    program.name = PROGRAM_NAME;
    program.heap_start = PROGRAM_HEAP_START;
    program.data_file = PROGRAM_DATA_FILE;
    return host::run_command_line(program, argc, argv);
}
