// The program's image put back before each start. See program_image.h.
#include "hw/pc/program_image.h"

#include <cstdint>
#include <vector>

// Bounds of the program's sections, from the linker. Weak: a host with no
// program linked has neither section, and both bounds are then null.
extern "C" {
extern uint8_t __start_program_data[] __attribute__((weak));
extern uint8_t __stop_program_data[] __attribute__((weak));
extern uint8_t __start_program_bss[] __attribute__((weak));
extern uint8_t __stop_program_bss[] __attribute__((weak));
}

namespace pc {
namespace {

// The sections hold the program's globals and, in a build with
// AddressSanitizer, the poisoned red zones between them: they are copied
// byte by byte outside the sanitizer's view (volatile, so that the loop
// does not become a call of the checked memcpy).
__attribute__((no_sanitize("address"))) void copy_bytes(volatile uint8_t* to, const volatile uint8_t* from,
                                                        std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
}

__attribute__((no_sanitize("address"))) void zero_bytes(volatile uint8_t* to, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) to[i] = 0;
}

std::vector<uint8_t> linked_copy() {
    std::vector<uint8_t> copy(program_data_bytes());
    copy_bytes(copy.data(), __start_program_data, copy.size());
    return copy;
}

// Taken while the host process starts, before any program runs.
const std::vector<uint8_t> linked_data = linked_copy();

}  // namespace

std::size_t program_data_bytes() {
    return reinterpret_cast<uintptr_t>(__stop_program_data) - reinterpret_cast<uintptr_t>(__start_program_data);
}

std::size_t program_bss_bytes() {
    return reinterpret_cast<uintptr_t>(__stop_program_bss) - reinterpret_cast<uintptr_t>(__start_program_bss);
}

void restore_program_image() {
    copy_bytes(__start_program_data, linked_data.data(), linked_data.size());
    zero_bytes(__start_program_bss, program_bss_bytes());
}

}  // namespace pc
