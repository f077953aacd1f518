// The names that the program's main and allocator take where the program
// shares a process (Linux) or a WebAssembly module (the web page) with a
// host that has a main and an allocator of its own. Both builds give every
// source of the program this header first (-include), so that the host
// starts the program as program_main, and the program allocates from its
// emulated heap (hw/runtime.cpp) while the host allocates from its own.
// The DOS program does not use it: there the program is the whole process.
#ifndef HW_PROGRAM_NAMES_H
#define HW_PROGRAM_NAMES_H

#include <stddef.h>

extern "C" int program_main();
#define main program_main

void* operator new(size_t size) __asm__("program_new");
void* operator new[](size_t size) __asm__("program_new_array");
void operator delete(void* block) noexcept __asm__("program_delete");
void operator delete[](void* block) noexcept __asm__("program_delete_array");
void operator delete(void* block, size_t size) noexcept __asm__("program_delete_sized");
void operator delete[](void* block, size_t size) noexcept __asm__("program_delete_array_sized");

#endif
