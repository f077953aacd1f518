// Checks the DOS backend and the run-time frame on a real (DOSBox) PC: static
// constructors, start-up and exit tables in priority order, the BSS, the heap
// area against the stack, interrupt entries (registers, private stack, a real
// IRQ), the vector table, FLAGS, the DOS file services, console output, the
// memory routines and the video window's wrap. It prints one line per failed
// check and ends with the number of failures as its exit status. Its exit
// routines write EXIT.TXT with the order they ran in; the test checks that
// file and the output.
#include <stddef.h>
#include <stdint.h>

#include "hw/hw.h"
#include "hw/runtime.h"
#include "std/ports.h"
#include "tests/dos/dos_check.h"

extern "C" void* memcpy(void*, const void*, size_t);
extern "C" void* memset(void*, int, size_t);
extern "C" void* memmove(void*, const void*, size_t);
extern "C" int memcmp(const void*, const void*, size_t);

extern "C" char __heap_start[];
// Written by name from inline assembly, which link-time optimisation cannot
// see: `used` keeps them.
extern "C" {
__attribute__((used)) uint32_t rtcheck_after_ebp;
__attribute__((used)) uint16_t rtcheck_after_flags, rtcheck_after_fs, rtcheck_after_gs, rtcheck_after_ds,
    rtcheck_after_es;
}

namespace {

using dos_check::check;

// --- start-up, constructors, BSS ---------------------------------------------

struct constructed {
    uint32_t value;
    constructed() : value(0xC0FFEE) {}
};
constructed global_object;

char startup_order[4];
int startup_count;
void startup_late() { startup_order[startup_count++] = 'L'; }
void startup_early() { startup_order[startup_count++] = 'E'; }
RT_STARTUP_ROUTINE(startup_late, 200);
RT_STARTUP_ROUTINE(startup_early, 5);

uint8_t zeroed[2000];

// Exit routines: the high one runs first, the low one writes what ran.
char exit_order[4];
int exit_count;
void exit_high() { exit_order[exit_count++] = 'H'; }
void exit_low() {
    exit_order[exit_count++] = 'L';
    hw::dos_result file = hw::dos_create("EXIT.TXT", 0);
    if (!file.carry) {
        hw::dos_write(file.ax, exit_order, static_cast<uint16_t>(exit_count));
        hw::dos_close(file.ax);
    }
}
RT_EXIT_ROUTINE(exit_low, 10);
RT_EXIT_ROUTINE(exit_high, 100);

void check_startup() {
    check(global_object.value == 0xC0FFEE, "static constructor ran");
    check(startup_count == 2 && startup_order[0] == 'E' && startup_order[1] == 'L',
          "start-up routines ran lowest priority first");
    bool all_zero = true;
    for (unsigned i = 0; i < sizeof zeroed; ++i) all_zero = all_zero && zeroed[i] == 0;
    check(all_zero, "BSS is cleared");
}

// --- heap and stack ----------------------------------------------------------

// Uses some stack below the caller so that a heap reaching into the stack
// would be overwritten (or overwrite the return addresses).
uint32_t stack_user(int depth) {
    volatile uint8_t local[200];
    for (int i = 0; i < 200; ++i) local[i] = static_cast<uint8_t>(depth + i);
    uint32_t sum = depth > 0 ? stack_user(depth - 1) : 0;
    for (int i = 0; i < 200; ++i) sum += local[i];
    return sum;
}

bool reserve_released;
uint8_t* reserve;
void release_reserve() {
    delete[] reserve;
    reserve = nullptr;
    reserve_released = true;
}

void check_heap() {
    uint8_t* start;
    uint32_t size;
    hw::heap_area(&start, &size);
    check(start == reinterpret_cast<uint8_t*>(__heap_start), "heap starts after the BSS and the stack");
    uint32_t stack_here;
    asm volatile("movl %%esp, %0" : "=r"(stack_here));
    check(stack_here < reinterpret_cast<uintptr_t>(start), "the stack lies below the heap");

    // Fill the whole heap: the new-handler frees a reserve once, so the
    // allocation that failed is retried and served.
    const int block_bytes = 16384;
    const int max_blocks = 64;
    uint8_t* blocks[max_blocks];
    int count = 0;
    reserve = new uint8_t[block_bytes];
    rt::set_new_handler(release_reserve);
    while (!reserve_released && count < max_blocks) {
        blocks[count] = new uint8_t[block_bytes];
        memset(blocks[count], count, block_bytes);
        ++count;
    }
    rt::set_new_handler(nullptr);
    check(reserve_released, "the new-handler ran when the heap was full");
    check(static_cast<uint32_t>(count + 1) * (block_bytes + 16) > size, "nearly the whole heap was handed out");
    uint32_t expected = 0;
    for (int depth = 0; depth <= 8; ++depth)
        for (int i = 0; i < 200; ++i) expected += static_cast<uint8_t>(depth + i);
    check(stack_user(8) == expected, "stack below main is intact with a full heap");
    bool intact = true;
    for (int b = 0; b < count; ++b)
        for (int i = 0; i < block_bytes; ++i) intact = intact && blocks[b][i] == static_cast<uint8_t>(b);
    check(intact, "heap blocks are intact after using the stack");
    for (int b = 0; b < count; ++b) delete[] blocks[b];
    uint8_t* big = new uint8_t[65535];
    check(big != nullptr, "freed blocks merge into the largest block");
    delete[] big;
}

// --- interrupt entries -------------------------------------------------------

const uint8_t SOFTWARE_VECTOR = 0x60;  // one of the vectors kept for user programs

struct handler_view {
    uint16_t cs, ds, es, ss, flags;
    uint32_t esp;
};
handler_view seen;
int software_calls;

void software_handler() {
    ++software_calls;
    asm volatile(
        "movw %%cs, %0\n\tmovw %%ds, %1\n\tmovw %%es, %2\n\tmovw %%ss, %3\n\t"
        "pushfw\n\tpopw %4\n\tmovl %%esp, %5"
        : "=m"(seen.cs), "=m"(seen.ds), "=m"(seen.es), "=m"(seen.ss), "=m"(seen.flags), "=m"(seen.esp));
    // Leave every register the handler may change changed, FS and GS too.
    asm volatile(
        "movl $0xDEADBEEF, %%eax\n\tmovl %%eax, %%ebx\n\tmovl %%eax, %%ecx\n\t"
        "movl %%eax, %%edx\n\tmovl %%eax, %%esi\n\tmovl %%eax, %%edi\n\t"
        "movw %%ax, %%fs\n\tmovw %%ax, %%gs"
        :
        :
        : "eax", "ebx", "ecx", "edx", "esi", "edi");
}

void other_handler() {}

volatile uint8_t timer_ticks;
void timer_handler() {
    timer_ticks = static_cast<uint8_t>(timer_ticks + 1);
    hw::out_byte(PIC_COMMAND, PIC_END_OF_INTERRUPT);
}

void check_interrupt_entries() {
    uint32_t entry = hw::interrupt_entry(software_handler);
    check(hw::interrupt_entry(software_handler) == entry, "the same handler gets the same entry");
    check(hw::interrupt_entry(other_handler) != entry, "another handler gets another entry");
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    check(entry >> 16 == cs, "an entry lies in the program's segment");

    uint32_t old_vector = hw::get_vector(SOFTWARE_VECTOR);
    hw::set_vector(SOFTWARE_VECTOR, entry);
    check(hw::get_vector(SOFTWARE_VECTOR) == entry, "a vector reads back as written");

    uint32_t a = 0x11223344, b = 0x55667788, c = 0x99AABBCC, d = 0xDDEEFF00;
    uint32_t s = 0x13572468, i = 0x24681357;
    // The results go to fixed globals: while this code has pushed, operands
    // relative to ESP would point at the wrong place.
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%fs\n\t"
        "pushw %%gs\n\t"
        "pushl %%eax\n\t"
        "movw $0x1234, %%ax\n\tmovw %%ax, %%fs\n\tmovw $0x5678, %%ax\n\tmovw %%ax, %%gs\n\t"
        "popl %%eax\n\t"
        "movl $0x0BADF00D, %%ebp\n\t"
        "std\n\t"
        "int $0x60\n\t"
        "pushfw\n\t"
        "cld\n\t"
        "popw rtcheck_after_flags\n\t"
        "movl %%ebp, rtcheck_after_ebp\n\t"
        "movw %%fs, rtcheck_after_fs\n\t"
        "movw %%gs, rtcheck_after_gs\n\t"
        "movw %%ds, rtcheck_after_ds\n\t"
        "movw %%es, rtcheck_after_es\n\t"
        "popw %%gs\n\t"
        "popw %%fs\n\t"
        "popl %%ebp"
        : "+a"(a), "+b"(b), "+c"(c), "+d"(d), "+S"(s), "+D"(i)
        :
        : "memory", "cc");
    uint32_t bp_after = rtcheck_after_ebp;
    uint16_t flags_after = rtcheck_after_flags, fs_after = rtcheck_after_fs, gs_after = rtcheck_after_gs;
    uint16_t ds_after = rtcheck_after_ds, es_after = rtcheck_after_es;
    check(software_calls == 1, "int 60h reached the handler");
    check(
        a == 0x11223344 && b == 0x55667788 && c == 0x99AABBCC && d == 0xDDEEFF00 && s == 0x13572468 && i == 0x24681357,
        "32-bit general registers survive the handler");
    check(bp_after == 0x0BADF00D, "EBP survives the handler");
    check(fs_after == 0x1234 && gs_after == 0x5678, "FS and GS survive the handler");
    check(ds_after == cs && es_after == cs, "DS and ES survive the handler");
    check((flags_after & 0x400) != 0, "the interrupted code's direction flag comes back");
    check(seen.cs == cs && seen.ds == cs && seen.es == cs && seen.ss == cs,
          "the handler runs with CS = DS = ES = SS = the program's segment");
    check((seen.flags & 0x400) == 0, "the handler runs with the direction flag clear");
    check((seen.flags & 0x200) == 0, "the handler runs with interrupts disabled");
    uint8_t* heap;
    uint32_t heap_size;
    hw::heap_area(&heap, &heap_size);
    check(seen.esp < reinterpret_cast<uintptr_t>(heap), "the handler runs on a private stack below the heap");
    hw::set_vector(SOFTWARE_VECTOR, old_vector);

    // A real IRQ: timer ticks (18.2 Hz) counted by the program's handler,
    // waiting at most about two seconds of displayed frames.
    hw::disable_interrupts();
    uint32_t old_timer = hw::get_vector(0x08);
    hw::set_vector(0x08, hw::interrupt_entry(timer_handler));
    hw::enable_interrupts();
    for (int frame = 0; frame < 140 && timer_ticks < 5; ++frame) {
        while ((hw::in_byte(INPUT_STATUS_1) & IS1_VERTICAL_RETRACE) != 0) {
        }
        while ((hw::in_byte(INPUT_STATUS_1) & IS1_VERTICAL_RETRACE) == 0) {
        }
    }
    hw::disable_interrupts();
    hw::set_vector(0x08, old_timer);
    hw::enable_interrupts();
    check(timer_ticks >= 5, "the timer interrupt reached its handler through an entry");
}

// --- FLAGS -------------------------------------------------------------------

uint16_t current_flags() {
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0" : "=r"(flags));
    return flags;
}

void check_flags() {
    uint16_t before = current_flags();
    check((hw::load_flags(0x0000) & 0xF000) != 0xF000, "FLAGS bits 12-15 are not stuck at 1");
    check((hw::load_flags(0x7000) & 0x7000) != 0, "FLAGS bits 12-14 can be set (80386)");
    check((current_flags() & 0x200) == (before & 0x200), "load_flags leaves the interrupt flag as it was");
}

// --- DOS files ---------------------------------------------------------------

void check_files() {
    uint8_t data[600];
    for (int i = 0; i < 600; ++i) data[i] = static_cast<uint8_t>(i * 7);
    hw::dos_result file = hw::dos_create("RTCHECK.TMP", 0);
    check(!file.carry, "create a file");
    uint16_t handle = file.ax;
    hw::dos_result written = hw::dos_write(handle, data, 600);
    check(!written.carry && written.ax == 600, "write 600 bytes");
    hw::dos_result size = hw::dos_seek(handle, 2, 0, 0);
    check(!size.carry && size.ax == 600 && size.dx == 0, "seek to the end gives the length in DX:AX");
    hw::dos_result moved = hw::dos_seek(handle, 0, 0, 100);
    check(!moved.carry && moved.ax == 100, "seek from the start");
    uint8_t back[600];
    hw::dos_result read = hw::dos_read(handle, back, 600);
    check(!read.carry && read.ax == 500 && memcmp(back, data + 100, 500) == 0, "read gives the bytes that remained");
    check(!hw::dos_close(handle).carry, "close an open file");
    hw::dos_result again = hw::dos_close(handle);
    check(again.carry && again.ax == 6, "close a closed handle: carry, invalid handle");
    hw::dos_result missing = hw::dos_open("NOSUCH.FIL", 2);
    check(missing.carry && missing.ax == 2, "open a missing file: carry, file not found");
    hw::dos_result opened = hw::dos_open("RTCHECK.TMP", 2);
    check(!opened.carry, "open an existing file for reading and writing");
    if (!opened.carry) hw::dos_close(opened.ax);
}

// --- memory routines ---------------------------------------------------------

void check_memory() {
    uint8_t buffer[32];
    for (int i = 0; i < 32; ++i) buffer[i] = static_cast<uint8_t>(i);
    memmove(buffer + 4, buffer, 16);  // overlapping, destination above
    bool up = true;
    for (int i = 0; i < 16; ++i) up = up && buffer[4 + i] == i;
    check(up, "memmove copies an overlap upwards");
    for (int i = 0; i < 32; ++i) buffer[i] = static_cast<uint8_t>(i);
    memmove(buffer, buffer + 4, 16);  // overlapping, destination below
    bool down = true;
    for (int i = 0; i < 16; ++i) down = down && buffer[i] == i + 4;
    check(down, "memmove copies an overlap downwards");
    uint8_t filled[8];
    memset(filled, 0xA5, 7);
    filled[7] = 0;
    check(filled[0] == 0xA5 && filled[6] == 0xA5 && filled[7] == 0, "memset fills exactly count bytes");
    uint8_t copy[8] = {};
    memcpy(copy, filled, 8);
    check(memcmp(copy, filled, 8) == 0, "memcpy copies");
    copy[3] = 0;
    check(memcmp(copy, filled, 8) < 0 && memcmp(filled, copy, 8) > 0, "memcmp orders by the first difference");
    uint32_t direction = current_flags() & 0x400;
    check(direction == 0, "the direction flag is clear after memmove");
}

// --- the video window ----------------------------------------------------------

// Mode 13h unchained with all four planes written, so every byte written
// reads back from plane 0. Checks that words and blocks wrap at the end of
// the 64 KiB window: the word at FFFFh puts its high byte at offset 0.
void check_video_window() {
    hw::registers mode = {0x0013, 0, 0, 0};
    hw::video_bios(mode);
    hw::out_word(SC_INDEX, 0x0600 | SC_MEMORY_MODE);    // unchained
    hw::out_word(GC_INDEX, 0x4000 | GC_GRAPHICS_MODE);  // 256 colours, write mode 0
    hw::out_word(GC_INDEX, 0x0500 | GC_MISCELLANEOUS);  // A000h, 64 KiB, graphics
    hw::out_word(SC_INDEX, 0x0F00 | SC_MAP_MASK);       // all planes
    hw::video_fill_words(0, 0, 0x8000);

    hw::video_fill_words(0xFFFB, 0x2211, 4);  // FFFB..FFFF, then 0000..0002
    static const uint8_t filled[] = {0x11, 0x22, 0x11, 0x22, 0x11, 0x22, 0x11, 0x22, 0x00};
    static const uint16_t filled_at[] = {0xFFFB, 0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF, 0x0000, 0x0001, 0x0002, 0x0003};
    bool fill_wraps = true;
    for (int i = 0; i < 9; ++i) fill_wraps = fill_wraps && hw::video_read(filled_at[i]) == filled[i];
    check(fill_wraps, "a word fill from an odd offset wraps at the window's end");

    hw::video_write_word(0xFFFF, 0x4433);
    check(hw::video_read(0xFFFF) == 0x33 && hw::video_read(0x0000) == 0x44,
          "a word at FFFFh wraps its high byte to offset 0");

    hw::video_copy_bytes(0x8000, 0xFFFE, 4);  // FFFE, FFFF, 0000, 0001
    check(hw::video_read(0x8000) == 0x22 && hw::video_read(0x8001) == 0x33 && hw::video_read(0x8002) == 0x44 &&
              hw::video_read(0x8003) == 0x11,
          "a block copy reads across the window's end");

    hw::registers text = {0x0003, 0, 0, 0};
    hw::video_bios(text);
}

}  // namespace

int main() {
    hw::console_write("runtime check\none\ttwo\n");
    check_startup();
    check_heap();
    check_interrupt_entries();
    check_flags();
    check_files();
    check_memory();
    check_video_window();
    return dos_check::failures;
}
