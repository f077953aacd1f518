// Faults of the program's own code on Linux. See program_faults.h.
#include "host/program_faults.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

extern char** environ;

namespace frontend {
namespace {

const int caught_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int caught_count = sizeof caught_signals / sizeof caught_signals[0];

// What the handler reads: set up before the handler is installed, so that
// it only ever reads them. The one catcher that lives, or null.
program_fault_catcher* active = nullptr;
uintptr_t code_start = 0, code_end = 0;
char name_line[64];  // "NAME: " (the executable's), for the handler's own line
program_fault_record noted;
volatile sig_atomic_t jumped = 0;

struct sigaction previous[caught_count];
stack_t previous_stack;
// The handler's stack: a program that overran its own stack faults on the
// guard page, where no handler could run.
alignas(16) char handler_stack[64 * 1024];

// Async-signal-safe output: write(2) of pieces, a number in hexadecimal.
void write_text(const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void write_hex(uintptr_t value) {
    char digits[2 + 2 * sizeof value + 1];
    char* end = digits + sizeof digits - 1;
    char* at = end;
    *at = 0;
    do {
        *--at = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    *--at = 'x';
    *--at = '0';
    write_text(at);
}

const char* signal_name(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    default: return "SIGILL";
    }
}

void on_fault(int signal, siginfo_t* info, void* context) {
    uintptr_t instruction = 0;
    int access = 0;
#if defined(__x86_64__)
    const mcontext_t& registers = static_cast<ucontext_t*>(context)->uc_mcontext;
    instruction = static_cast<uintptr_t>(registers.gregs[REG_RIP]);
    // The page fault's error code: bit 1 is set for a write.
    if (signal == SIGSEGV) access = (registers.gregs[REG_ERR] & 2) ? 2 : 1;
#else
    (void)context;
#endif
    // Only a fault the processor raised: a signal that another process
    // sent (si_code SI_USER and the like, 0 or below) is no fault here.
    const bool raised = info->si_code > 0;
    if (raised && active && !jumped && instruction >= code_start && instruction < code_end) {
        jumped = 1;
        noted.signal = signal;
        noted.code = info->si_code;
        noted.address = reinterpret_cast<uintptr_t>(info->si_addr);
        noted.instruction = instruction;
        noted.access = access;
        siglongjmp(active->jump, 1);
    }
    write_text(name_line);
    write_text(raised ? "fault outside the program (" : "");
    write_text(signal_name(signal));
    if (raised) {
        write_text(" at address ");
        write_hex(reinterpret_cast<uintptr_t>(info->si_addr));
        write_text(", instruction at ");
        write_hex(instruction);
        write_text(")");
    }
    write_text("\n");
    // The default action ends the process: at once for a signal sent, or
    // when the faulting instruction runs again.
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal, &default_action, nullptr);
    if (!raised) raise(signal);
}

std::string hex(uintptr_t value) {
    char text[2 + 2 * sizeof value + 1];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// The fault's kind and address in words.
std::string kind_of(const program_fault_record& fault) {
    const char* access = fault.access == 2 ? "write" : fault.access == 1 ? "read" : "access";
    switch (fault.signal) {
    case SIGSEGV:
    case SIGBUS:
        // The first page is never mapped: an address in it is a null
        // pointer's (with the offset of a member or an element).
        if (fault.address < 4096)
            return std::string("a ") + access + " through a null pointer (address " + hex(fault.address) + ")";
        return std::string(fault.access == 0 ? "an " : "a ") + access + " outside the program's memory at address " +
               hex(fault.address);
    case SIGFPE:
        return std::string(fault.code == FPE_INTDIV ? "a division by zero" : "an arithmetic fault") + " at address " +
               hex(fault.instruction);
    default: return "an illegal instruction at address " + hex(fault.instruction);
    }
}

// addr2line's two lines for the instruction: the function and file:line,
// "??" for what it does not know. Empty when it cannot run.
std::string run_addr2line(const std::string& object, uintptr_t offset) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string address = hex(offset);
    const char* arguments[] = {"addr2line", "-f", "-C", "-e", object.c_str(), address.c_str(), nullptr};
    pid_t child;
    const int failed =
        posix_spawnp(&child, "addr2line", &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    std::string output;
    if (failed == 0) {
        char block[512];
        ssize_t got;
        while ((got = read(pipe_ends[0], block, sizeof block)) > 0) output.append(block, static_cast<std::size_t>(got));
        int status;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output.clear();
    }
    close(pipe_ends[0]);
    return output;
}

// "in FUNCTION (FILE:LINE)", as much of it as is known.
std::string place_of(const program_fault_record& fault, const std::string& object, uintptr_t base) {
    std::string function, line;
    const std::string found = run_addr2line(object, fault.instruction - base);
    const std::size_t end_of_function = found.find('\n');
    if (end_of_function != std::string::npos) {
        function = found.substr(0, end_of_function);
        line = found.substr(end_of_function + 1);
        line = line.substr(0, line.find_first_of(" \n"));  // without "(discriminator N)"
    }
    if (function.empty() || function == "??") {
        // The dynamic symbol table, which even a stripped object keeps.
        Dl_info symbol;
        function.clear();
        if (dladdr(reinterpret_cast<void*>(fault.instruction), &symbol) && symbol.dli_sname) {
            int status = 0;
            std::unique_ptr<char, void (*)(void*)> readable(
                abi::__cxa_demangle(symbol.dli_sname, nullptr, nullptr, &status), std::free);
            function = status == 0 && readable ? readable.get() : symbol.dli_sname;
        }
    }
    // The program's main goes by another name in the host (hw/program_names.h).
    if (function == "program_main") function = "main";
    std::string place = function.empty() ? "in a function without a symbol" : "in " + function;
    const auto ends_with = [&line](const char* tail) {
        const std::size_t length = std::strlen(tail);
        return line.size() >= length && line.compare(line.size() - length, length, tail) == 0;
    };
    if (!line.empty() && line.compare(0, 2, "??") != 0 && !ends_with(":0") && !ends_with(":?"))
        place += " (" + line + ")";
    return place;
}

}  // namespace

program_fault_catcher::program_fault_catcher(uintptr_t start, uintptr_t end) {
    active = this;
    code_start = start;
    code_end = end;
    jumped = 0;
    std::snprintf(name_line, sizeof name_line, "%s: ", program_invocation_short_name);

    stack_t stack = {};
    stack.ss_sp = handler_stack;
    stack.ss_size = sizeof handler_stack;
    sigaltstack(&stack, &previous_stack);
    struct sigaction action = {};
    action.sa_sigaction = on_fault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int i = 0; i < caught_count; ++i) sigaction(caught_signals[i], &action, &previous[i]);
}

program_fault_catcher::~program_fault_catcher() {
    for (int i = 0; i < caught_count; ++i) sigaction(caught_signals[i], &previous[i], nullptr);
    sigaltstack(&previous_stack, nullptr);
    active = nullptr;
}

const program_fault_record& program_fault_catcher::fault() const { return noted; }

std::string describe_program_fault(const program_fault_record& fault, const std::string& object, uintptr_t base) {
    return kind_of(fault) + ", " + place_of(fault, object, base);
}

}  // namespace frontend
