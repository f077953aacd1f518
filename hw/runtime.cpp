// The program's run-time frame, one source for both targets: the start-up
// and exit routine tables, exit, and the heap behind operator new.
//
// The heap is a first-fit list of blocks laid end to end in the area that
// hw::heap_area names; each block starts with a header holding its size and
// whether it is free. Free neighbours are merged as the allocator walks past
// them. On Linux and in the web page the program's operator new and delete
// have names of their own (hw/program_names.h), so only the program's own
// allocations come here.
#include "hw/runtime.h"

#include "hw/hw.h"

// Bounds of the two tables, from the linker. Weak, so that a program that
// registers no routine of a kind still links (both bounds are then null).
extern const rt::table_entry __start_rt_startup[] __attribute__((weak));
extern const rt::table_entry __stop_rt_startup[] __attribute__((weak));
extern const rt::table_entry __start_rt_exit[] __attribute__((weak));
extern const rt::table_entry __stop_rt_exit[] __attribute__((weak));

namespace rt {
namespace {

// Every block is a multiple of this; the header takes one unit, so the
// memory handed out is aligned for any pointer or integer of the target.
const uint32_t heap_unit = 2 * sizeof(void*);

// The largest block: what the offset of a far pointer reaches.
const size_t max_block_bytes = 0xFFFF;

struct block_header {
    uint32_t size;  // whole block in bytes, header included; 0 = heap not set up
    uint32_t free;  // 1 = free
};

uint8_t* heap_start;
uint32_t heap_size;
new_handler installed_handler;
bool exiting;

block_header* block_at(uint32_t offset) { return reinterpret_cast<block_header*>(heap_start + offset); }

// The heap starts as one free block over the whole area.
void init_heap() {
    hw::heap_area(&heap_start, &heap_size);
    heap_size -= heap_size % heap_unit;
    if (heap_size < 2 * heap_unit) {
        heap_size = 0;
        return;
    }
    block_header* first = block_at(0);
    first->size = heap_size;
    first->free = 1;
}

// A heap whose area moved or whose first header is zero (a fresh machine on
// Linux) is set up again before use.
void ensure_heap() {
    uint8_t* start;
    uint32_t size;
    hw::heap_area(&start, &size);
    if (start != heap_start || heap_size == 0 || block_at(0)->size == 0) init_heap();
}

void* try_allocate(uint32_t size) {
    if (size > heap_size) return 0;
    uint32_t needed = (size + heap_unit - 1) / heap_unit * heap_unit + heap_unit;
    for (uint32_t offset = 0; offset < heap_size; offset += block_at(offset)->size) {
        block_header* block = block_at(offset);
        if (!block->free) continue;
        // Merge the free blocks that follow into this one.
        while (offset + block->size < heap_size && block_at(offset + block->size)->free)
            block->size += block_at(offset + block->size)->size;
        if (block->size < needed) continue;
        if (block->size - needed >= 2 * heap_unit) {
            block_header* rest = block_at(offset + needed);
            rest->size = block->size - needed;
            rest->free = 1;
            block->size = needed;
        }
        block->free = 0;
        return reinterpret_cast<uint8_t*>(block) + heap_unit;
    }
    return 0;
}

void run_table(const table_entry* first, const table_entry* last, bool ascending) {
    for (int step = 0; step < 256; ++step) {
        uint8_t priority = static_cast<uint8_t>(ascending ? step : 255 - step);
        for (const table_entry* entry = first; entry < last; ++entry)
            if (entry->priority == priority) entry->function();
    }
}

}  // namespace

new_handler set_new_handler(new_handler handler) {
    new_handler previous = installed_handler;
    installed_handler = handler;
    return previous;
}

void print(const char* text) { hw::console_write(text); }

void exit(int status) {
    // An exit routine that exits again ends the process at once.
    if (!exiting) {
        exiting = true;
        run_table(__start_rt_exit, __stop_rt_exit, false);
    }
    hw::end_process(static_cast<uint8_t>(status));
}

void start_program(int (*main_function)()) {
    installed_handler = 0;
    exiting = false;
    init_heap();
    run_table(__start_rt_startup, __stop_rt_startup, true);
    exit(main_function());
}

void* allocate(size_t size) {
    ensure_heap();
    if (size == 0) size = 1;
    for (;;) {
        void* block = size <= max_block_bytes ? try_allocate(static_cast<uint32_t>(size)) : 0;
        if (block) return block;
        if (!installed_handler) exit(1);
        installed_handler();
    }
}

void release(void* memory) {
    if (!memory) return;
    block_header* block = reinterpret_cast<block_header*>(static_cast<uint8_t*>(memory) - heap_unit);
    block->free = 1;
}

}  // namespace rt

// What the compiler calls for C++ the program may use (docs/library.md).
// A static object with a destructor registers it here: it is never run, as
// the program ends through rt::exit on every path; on Linux a registration
// with the host's C library would run it after the machine had gone.
// Hidden, so that the Linux program's object keeps these to itself. The
// page takes the C++ run-time's own, whose destructors never run there.
#ifndef __EMSCRIPTEN__
extern "C" __attribute__((visibility("hidden"))) int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

// Called through the table of a class whose function is still pure (in its
// constructor or destructor).
extern "C" __attribute__((visibility("hidden"))) void __cxa_pure_virtual() {
    rt::print("A pure virtual function was called\n");
    rt::exit(1);
}
#endif

void* operator new(size_t size) { return rt::allocate(size); }
void* operator new[](size_t size) { return rt::allocate(size); }
void operator delete(void* memory) noexcept { rt::release(memory); }
void operator delete[](void* memory) noexcept { rt::release(memory); }
void operator delete(void* memory, size_t) noexcept { rt::release(memory); }
void operator delete[](void* memory, size_t) noexcept { rt::release(memory); }
