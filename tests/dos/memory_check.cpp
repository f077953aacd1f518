// Checks the DOS program's heap on a real (DOSBox) PC: which mode the
// processor runs in, the memory DOS gave the program and the heap in it, and
// that the heap past 64 KiB works as ordinary memory: C++ reads and writes,
// the memory routines, DOS reading into and writing from it, with the timer
// interrupt and BIOS calls going on. It prints the mode and the figures that
// do not depend on its own size, one line per failed check, and ends with
// the number of failures as its exit status.
#include <stddef.h>
#include <stdint.h>

#include "hw/hw.h"
#include "hw/runtime.h"
#include "tests/dos/dos_check.h"

extern "C" void* memcpy(void*, const void*, size_t);
extern "C" void* memset(void*, int, size_t);
extern "C" int memcmp(const void*, const void*, size_t);

extern "C" char __heap_start[];
extern "C" uint32_t hw_dos_block_bytes;
extern "C" uint8_t hw_dos_limits_raised;

namespace {

using dos_check::check;

void write_number(uint32_t value) {
    char digits[12];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char text[12];
    for (int i = 0; i < length; ++i) text[i] = digits[length - 1 - i];
    text[length] = '\0';
    hw::console_write(text);
}

uint32_t address_of(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

volatile uint8_t timer_ticks;
void timer_handler() {
    timer_ticks = static_cast<uint8_t>(timer_ticks + 1);
    hw::out_byte(0x20, 0x20);
}

// Blocks of the largest size one allocation may have, until the heap is full:
// the new-handler then frees a reserve of that size, so the allocation that
// failed is retried and served.
uint32_t block_bytes = 65535;
const int max_blocks = 16;
uint8_t* blocks[max_blocks];
int block_count;
uint8_t* reserve;
bool heap_full;
void release_reserve() {
    heap_full = true;
    delete[] reserve;
    rt::set_new_handler(nullptr);
}

void fill_heap() {
    reserve = new uint8_t[block_bytes];
    rt::set_new_handler(release_reserve);
    while (!heap_full && block_count < max_blocks) blocks[block_count++] = new uint8_t[block_bytes];
    rt::set_new_handler(nullptr);
}

uint8_t pattern(int block, uint32_t i) { return static_cast<uint8_t>(block * 37 + i * 11 + (i >> 8)); }

}  // namespace

int main() {
    uint8_t* heap;
    uint32_t heap_size;
    hw::heap_area(&heap, &heap_size);
    hw::console_write(hw_dos_limits_raised ? "real mode: segment limits raised\n"
                                           : "virtual-8086 mode: the heap ends with the 64 KiB segment\n");
    hw::console_write("memory block ");
    write_number(hw_dos_block_bytes);
    hw::console_write(" bytes, the heap ends at ");
    write_number(address_of(heap) + heap_size);
    hw::console_write("\n");
    check(heap == reinterpret_cast<uint8_t*>(__heap_start), "the heap starts above the stack");
    check(address_of(heap) + heap_size <= hw_dos_block_bytes, "the heap ends inside the memory block");
    check(hw_dos_limits_raised ? address_of(heap) + heap_size == hw_dos_block_bytes
                               : address_of(heap) + heap_size <= 0x10000,
          "the heap ends where the mode allows");

    hw::disable_interrupts();
    uint32_t old_timer = hw::get_vector(0x08);
    hw::set_vector(0x08, hw::interrupt_entry(timer_handler));
    hw::enable_interrupts();

    if (heap_size < 4 * (block_bytes + 16)) block_bytes = heap_size / 8;  // the 64 KiB heap of virtual-8086 mode
    fill_heap();
    write_number(static_cast<uint32_t>(block_count));
    hw::console_write(" blocks of ");
    write_number(block_bytes);
    hw::console_write(" bytes\n");
    check(heap_full, "the heap ran out");
    check(static_cast<uint32_t>(block_count + 1) * (block_bytes + 16) > heap_size,
          "the blocks fill the heap up to less than one block");
    uint8_t* top = blocks[0];
    for (int b = 1; b < block_count; ++b)
        if (blocks[b] > top) top = blocks[b];
    check(address_of(top) + block_bytes <= address_of(heap) + heap_size, "the last block lies inside the heap");

    // Every byte through C++ pointers, then the memory routines.
    for (int b = 0; b < block_count; ++b)
        for (uint32_t i = 0; i < block_bytes; ++i) blocks[b][i] = pattern(b, i);
    bool intact = true;
    for (int b = 0; b < block_count; ++b)
        for (uint32_t i = 0; i < block_bytes; ++i) intact = intact && blocks[b][i] == pattern(b, i);
    check(intact, "every heap byte keeps what was written");
    uint8_t* low = blocks[block_count - 1];  // in the reserve's place, at the heap's start
    memcpy(low, top, block_bytes);
    check(memcmp(low, top, block_bytes) == 0, "memcpy copies a whole block");
    uint8_t low_last = low[block_bytes - 1];
    memset(top, 0x5A, block_bytes);
    check(top[0] == 0x5A && top[block_bytes - 1] == 0x5A && low[block_bytes - 1] == low_last,
          "memset fills a whole block and nothing else");

    // DOS reads into and writes from the topmost block.
    const uint16_t transfer = static_cast<uint16_t>(block_bytes < 60000 ? block_bytes - 1 : 60000);
    hw::dos_result file = hw::dos_create("MEMCHECK.TMP", 0);
    check(!file.carry, "create a file");
    hw::dos_result written = hw::dos_write(file.ax, low, transfer);
    check(!written.carry && written.ax == transfer, "DOS writes a block from the heap");
    hw::dos_seek(file.ax, 0, 0, 0);
    memset(top, 0, block_bytes);
    hw::dos_result read = hw::dos_read(file.ax, top, transfer);
    check(!read.carry && read.ax == transfer && memcmp(top, low, transfer) == 0 && top[transfer] == 0,
          "DOS reads a block into the topmost heap block");
    hw::dos_close(file.ax);

    // A BIOS call, then the heap again.
    hw::registers mode = {0x0F00, 0, 0, 0};
    hw::video_bios(mode);
    top[block_bytes - 1] = 0xA7;
    check(top[block_bytes - 1] == 0xA7 && top[0] == low[0], "the heap works after a BIOS call");

    hw::disable_interrupts();
    hw::set_vector(0x08, old_timer);
    hw::enable_interrupts();
    check(timer_ticks > 0, "the timer interrupt ran while the heap was in use");
    return dos_check::failures;
}
