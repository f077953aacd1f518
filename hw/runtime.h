// The program's run-time frame, the same on both targets: start-up and exit
// routine tables with priorities, exit, the heap behind operator new, and the
// new-handler. Start-up routines run lowest priority first; exit routines run
// highest priority first, inside every call of rt::exit.
#ifndef HW_RUNTIME_H
#define HW_RUNTIME_H

#include <stddef.h>
#include <stdint.h>

namespace rt {

typedef void (*routine)();

struct table_entry {
    routine function;
    uint8_t priority;
};

typedef void (*new_handler)();

// Installs the handler operator new calls when the heap cannot serve a
// request; returns the previous one.
new_handler set_new_handler(new_handler handler);

// The run-time library's standard output.
void print(const char* text);

// Runs the exit routines (highest priority first) and ends the process.
[[noreturn]] void exit(int status);

// The whole life of the program: heap set-up, start-up routines, main, exit.
[[noreturn]] void start_program(int (*main_function)());

// The heap above the program's data and stack. A request of 0 bytes is served
// as 1, one of more than 65535 bytes never; on failure the new-handler is
// called and the request retried; without a handler the program ends with
// status 1.
void* allocate(size_t size);
void release(void* block);

}  // namespace rt

// Registers a routine in the start-up or exit table of the run-time library.
#define RT_STARTUP_ROUTINE(function, priority)                                                                   \
    __attribute__((used, section("rt_startup"))) static const rt::table_entry rt_startup_##function = {function, \
                                                                                                       priority}
#define RT_EXIT_ROUTINE(function, priority) \
    __attribute__((used, section("rt_exit"))) static const rt::table_entry rt_exit_##function = {function, priority}

#endif
