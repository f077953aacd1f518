// Faults of the program's own code on Linux: an access outside the
// process's memory (SIGSEGV, SIGBUS), a division by zero (SIGFPE) or an
// illegal instruction (SIGILL) whose instruction lies in the program's
// object end the run as a message instead of killing the process.
//
// The handler runs on a stack of its own (so that a program that overran
// its stack is caught too) and does only what is async-signal-safe: it
// notes the fault and, when the faulting instruction is the program's,
// leaves the handler by siglongjmp to where the run started the program.
// That is sound because the program is freestanding: its code calls no C
// library function, so no lock or state of the library is left half-way by
// the jump, and the run goes on from the start of the program as if the
// program had ended there. The program's frames are abandoned, as DOS
// abandons a program that ends. A fault of any other code (the host's, the
// machine's, the C library's) is no program's fault: the handler writes one
// line and lets the signal's default action end the process.
#ifndef HOST_PROGRAM_FAULTS_H
#define HOST_PROGRAM_FAULTS_H

#include <setjmp.h>

#include <cstdint>
#include <string>

namespace frontend {

// A fault as the handler noted it.
struct program_fault_record {
    int signal = 0;
    int code = 0;               // siginfo's si_code
    uintptr_t address = 0;      // the address accessed, or the instruction's for SIGFPE and SIGILL
    uintptr_t instruction = 0;  // where the faulting instruction is
    int access = 0;             // 1 read, 2 write, 0 not known
};

// While it lives, the four signals are caught; a fault of code in
// [code_start, code_end) jumps to `jump`, which the owner has set with
// sigsetjmp(jump, 1) before it starts the program. One at a time.
class program_fault_catcher {
public:
    program_fault_catcher(uintptr_t code_start, uintptr_t code_end);
    ~program_fault_catcher();
    program_fault_catcher(const program_fault_catcher&) = delete;
    program_fault_catcher& operator=(const program_fault_catcher&) = delete;

    sigjmp_buf jump;

    // The fault that jumped.
    const program_fault_record& fault() const;
};

// The fault in words, for "the program faulted: ...": the kind, the
// address, and the function and source line at the instruction, looked up
// in the program's object file (`object`, loaded at `base`) by addr2line
// where the file has the symbols and debug information.
std::string describe_program_fault(const program_fault_record& fault, const std::string& object, uintptr_t base);

}  // namespace frontend

#endif
