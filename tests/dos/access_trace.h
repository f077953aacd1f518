// The port and video accesses of one program on both targets, frame by
// frame, on the same emulated PC: the DOS build's machine code in the CPU
// emulator (hw/x86/processor.h) and the Linux build, whose hw.h calls a
// test executable routes through here by linking with the options of
// access_trace_link_options (tests/dos/CMakeLists.txt: the linker's --wrap).
//
// Only the main line of the program counts: what interrupt handlers do, and
// the polls of Input Status 1 (as many as the waits last), depend on time
// and differ between the two machines. A frame ends with each write of the
// display start's low byte (the page flip). Each frame is kept as a hash of
// its accesses in order; one frame may be kept whole, to show a difference.
#ifndef TESTS_DOS_ACCESS_TRACE_H
#define TESTS_DOS_ACCESS_TRACE_H

#include <cstdint>
#include <string>
#include <vector>

#include "hw/pc/machine.h"
#include "hw/x86/processor.h"

namespace access_trace {

struct trace {
    std::vector<uint64_t> frames;   // one hash per frame
    std::vector<x86::access> kept;  // the accesses of frame `keep`
    int status = -1;                // the program's exit status
    std::string fault;              // why the run did not end normally
};

// The DOS build, a .COM program, in the CPU emulator on a fresh emulated PC
// with `options`, its time counted as DOSBox counts it at 3000 cycles.
trace of_dos_program(const std::string& com, const pc::machine_options& options, int64_t keep = -1);

// The Linux build (its main renamed program_main) on a fresh emulated PC.
trace of_linux_program(const pc::machine_options& options, int (*program_main)(), int64_t keep = -1);

// "port_out_word 03C4h 0102h" and the like.
std::string describe(const x86::access& a);

// One program on both targets, each on an emulated PC with `options`.
// `difference` is empty when the two runs made the same accesses frame for
// frame; otherwise it names the first frame where they part and shows its
// accesses around the first difference (both runs are repeated to keep that
// frame).
struct comparison {
    trace on_dos;
    trace on_pc;
    std::string difference;
};
comparison compare(const std::string& com, const pc::machine_options& options, int (*program_main)());

}  // namespace access_trace

#endif
