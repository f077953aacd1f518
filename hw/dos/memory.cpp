// The memory routines the compiler may call on its own (structure copies,
// array initialisation) in a program without a C library. ES = DS, pointers
// are 32-bit offsets in the program's segment, DF is clear. The string
// instructions take the 32-bit address size (ESI, EDI, ECX), so that they
// reach heap blocks past 64 KiB. They are kept (used) through the link-time
// optimisation, which cannot know that the code it generates will call them.
#include <stddef.h>
#include <stdint.h>

extern "C" {

__attribute__((used)) void* memcpy(void* destination, const void* source, size_t count) {
    void* di = destination;
    asm volatile("addr32 rep movsb" : "+D"(di), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

__attribute__((used)) void* memset(void* destination, int value, size_t count) {
    void* di = destination;
    asm volatile("addr32 rep stosb" : "+D"(di), "+c"(count) : "a"(value) : "memory");
    return destination;
}

__attribute__((used)) void* memmove(void* destination, const void* source, size_t count) {
    uint8_t* to = static_cast<uint8_t*>(destination);
    const uint8_t* from = static_cast<const uint8_t*>(source);
    if (to <= from || to >= from + count) return memcpy(destination, source, count);
    // The destination overlaps the end of the source: copy from the top down.
    const uint8_t* last_from = from + count - 1;
    uint8_t* last_to = to + count - 1;
    asm volatile(
        "std\n\t"
        "addr32 rep movsb\n\t"
        "cld"
        : "+D"(last_to), "+S"(last_from), "+c"(count)
        :
        : "memory");
    return destination;
}

__attribute__((used)) int memcmp(const void* first, const void* second, size_t count) {
    const uint8_t* a = static_cast<const uint8_t*>(first);
    const uint8_t* b = static_cast<const uint8_t*>(second);
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}
}
