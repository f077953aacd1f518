// What a run of the credits is given, read the same way by every front end
// (the Linux program's command line, the web page's URL): the machine DOS
// gives the program, the key script and the power-off time; and the exit
// statuses besides the program's own.
#ifndef SESSION_RUN_OPTIONS_H
#define SESSION_RUN_OPTIONS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hw/pc/machine_types.h"
#include "session/keys.h"

namespace frontend {

// Exit statuses besides the DOS program's own 0 and 1.
constexpr int status_machine_error = 2;  // a bad option, a fault of the machine or of the front end
constexpr int status_powered_off = 3;    // the machine was powered off (--seconds, or by the front end)
constexpr int status_program_fault = 4;  // the program's code faulted (session/program.h)

// The font file the credits program loads from its current directory.
constexpr const char* font_file_name = "crystal.fnt";

// The memory DOSBox's default configuration gives CREDITS.COM (measured by
// tests/dos/memory_check.cpp).
constexpr uint32_t dosbox_memory_bytes = 648928;

// The machine a .COM program gets in DOSBox: dosbox_memory_bytes of memory,
// its heap from `heap_start` on (where its code, data and stack end).
pc::machine_options dosbox_machine(uint32_t heap_start);

// The value of a key script option (`name` as the front end calls it:
// "--keys", "keys") appended to `keys`; the fault, naming the option, or
// empty.
std::string read_key_script(const std::string& name, std::string_view value, std::vector<key_event>& keys);

// The value of a power-off time option ("--seconds", "seconds") into
// `power_off_ns`; the fault, naming the option, or empty.
std::string read_power_off(const std::string& name, std::string_view value, uint64_t& power_off_ns);

}  // namespace frontend

#endif
