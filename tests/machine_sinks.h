// The machine's plain sinks served by a test's lambdas: each lambda is called
// through its address, so it must outlive the machine's use of it.
#ifndef TESTS_MACHINE_SINKS_H
#define TESTS_MACHINE_SINKS_H

#include <cstddef>
#include <cstdint>

#include "hw/pc/machine.h"

namespace test {

template <typename Take>
void take_pictures(pc::machine& m, Take& take) {
    m.set_picture_sink([](void* context, const pc::picture& p) { (*static_cast<Take*>(context))(p); }, &take);
}

template <typename Write>
void take_console(pc::machine& m, Write& write) {
    m.set_console(
        [](void* context, const char* text, std::size_t length) { (*static_cast<Write*>(context))(text, length); },
        &write);
}

template <typename Wait>
void take_waits(pc::machine& m, Wait& wait) {
    m.set_idle_hook(
        [](void* context, uint64_t from_ns, uint64_t to_ns) { (*static_cast<Wait*>(context))(from_ns, to_ns); }, &wait);
}

}  // namespace test

#endif
