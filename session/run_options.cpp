// What a run of the credits is given. See run_options.h.
#include "session/run_options.h"

#include "session/seconds.h"
#include "util/printable.h"

namespace frontend {

pc::machine_options dosbox_machine(uint32_t heap_start) {
    pc::machine_options options;
    // Only the memory size and the heap start are set; every other option keeps its
    // machine_options default.
    options.memory_bytes = dosbox_memory_bytes;
    options.heap_start = heap_start;
    return options;
}

std::string read_key_script(const std::string& name, std::string_view value, std::vector<key_event>& keys) {
    std::string error;
    // parse_key_script appends only on success, so `keys` is unchanged when a fault is returned.
    return parse_key_script(value, keys, error) ? std::string() : name + ": " + error;
}

std::string read_power_off(const std::string& name, std::string_view value, uint64_t& power_off_ns) {
    const std::string bad = name + ": '" + printable(value) + "' ";
    const seconds_fault fault = parse_seconds(value, power_off_ns);
    if (fault != seconds_fault::none) return bad + seconds_fault_text(fault);
    // Zero is refused after parsing, so "0.000" fails just as "0" does.
    if (power_off_ns == 0) return bad + "is not above 0";
    return std::string();
}

}  // namespace frontend
