// How much of the memory DOS gives the program its heap may use: one rule for
// the DOS program (hw/dos) and the emulated PC (hw/pc).
// A .COM program owns its memory block from its PSP on; its code, data and
// stack take the first heap_start bytes, and the heap the rest of the block.
// Heap blocks are reached through 32-bit offsets from the program's segment.
// Past 64 KiB that needs segment limits raised above 64 KiB, which real mode
// allows and virtual-8086 mode (under a memory manager) does not: there the
// heap ends at the end of the program's 64 KiB segment.
#ifndef HW_PROGRAM_MEMORY_H
#define HW_PROGRAM_MEMORY_H

#include <stdint.h>

namespace hw {

const uint32_t segment_bytes = 0x10000;

// The heap's size in bytes, 0 when the block leaves nothing for it.
inline uint32_t program_heap_bytes(uint32_t block_bytes, uint32_t heap_start, bool limits_raised) {
    uint32_t end = block_bytes;
    if (!limits_raised && end > segment_bytes) end = segment_bytes;
    return end > heap_start ? end - heap_start : 0;
}

}  // namespace hw

#endif
