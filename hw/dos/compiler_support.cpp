// What g++ -m16 calls on its own where the processor has no instruction,
// and the C++ run-time's handle of the program: a DOS program links no
// compiler or C++ library. Each is kept (used) through the link-time
// optimisation, which cannot know that the code it generates will call it.
#include <stdint.h>

extern "C" {

// Names the program in the calls that register a static object's
// destructor (hw/runtime.cpp, __cxa_atexit).
__attribute__((used)) void* __dso_handle = &__dso_handle;

// 64-bit division, bit by bit with 32-bit registers. A divisor of 0 divides
// by 0 with the processor, which raises its interrupt 0 as a 32-bit
// division would.
static uint64_t divide(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
    if (divisor == 0) {
        volatile uint32_t zero = 0;
        *remainder = 0;
        return static_cast<uint32_t>(dividend) / zero;
    }
    uint64_t quotient = 0, rest = 0;
    for (int bit = 63; bit >= 0; --bit) {
        rest = (rest << 1) | ((dividend >> bit) & 1);
        if (rest >= divisor) {
            rest -= divisor;
            quotient |= uint64_t(1) << bit;
        }
    }
    *remainder = rest;
    return quotient;
}

__attribute__((used)) uint64_t __udivdi3(uint64_t a, uint64_t b) {
    uint64_t rest;
    return divide(a, b, &rest);
}

__attribute__((used)) uint64_t __umoddi3(uint64_t a, uint64_t b) {
    uint64_t rest;
    divide(a, b, &rest);
    return rest;
}

// Signed: the quotient rounds towards 0 and the remainder takes the sign of
// the dividend, as C++ says.
__attribute__((used)) int64_t __divdi3(int64_t a, int64_t b) {
    uint64_t rest;
    const uint64_t magnitude =
        divide(a < 0 ? 0 - uint64_t(a) : uint64_t(a), b < 0 ? 0 - uint64_t(b) : uint64_t(b), &rest);
    return (a < 0) != (b < 0) ? int64_t(0 - magnitude) : int64_t(magnitude);
}

__attribute__((used)) int64_t __moddi3(int64_t a, int64_t b) {
    uint64_t rest;
    divide(a < 0 ? 0 - uint64_t(a) : uint64_t(a), b < 0 ? 0 - uint64_t(b) : uint64_t(b), &rest);
    return a < 0 ? int64_t(0 - rest) : int64_t(rest);
}
}
