// The processor as the program sees it beside its own code: the interrupt
// flag, and which FLAGS bits a load can change on each model (the bits a
// processor check probes). In real mode:
//   8086/8088: bits 12-15 are fixed at 1;
//   80286:     bits 12-15 (IOPL, NT, reserved) are fixed at 0;
//   80386:     bits 12-14 (IOPL, NT) are writable, bit 15 is 0.
// On all of them bit 1 reads 1 and bits 3 and 5 read 0.
// Reference: Intel 80386 Programmer's Reference Manual, 2.3.4 and 14.7.
#ifndef PC_PROCESSOR_H
#define PC_PROCESSOR_H

#include <cstdint>

#include "hw/pc/machine_types.h"

namespace pc {

// Instructions of the DOS program around each kind of hardware access, as
// bench/dos_work.cpp counts them over the whole credits in a CPU emulator:
// erasing the balls takes about 1.8 instructions per video access, drawing
// them 4.2 per Map Mask write beyond that (its assembly loops, src/*/*.S), and
// both, scaled by 1.12 to cover the frame loop's work between accesses, give
// the charges below. The processor_speed option turns them into time.
namespace instructions {
// An interrupt, request to return, beyond its handler's port accesses: the
// emulator counts about 20 instructions (the entry stub's switch to its
// stack, register saves and restores, the handler's own few), and the
// processor's INT and IRET sequences, which it counts as nothing and one,
// take about 13 instructions' time on a 386.
// Request taken to the handler's first instruction: INT (8), the stub (13).
constexpr uint32_t interrupt_entry = 21;
// Handler's end to the interrupted code: the stub's restores (7), IRET (5).
constexpr uint32_t interrupt_return = 12;
// A port IN or OUT with the instructions around it (4.7 counted).
constexpr uint32_t port_access = 5;
// A single video memory read or write, likewise (2.0 counted).
constexpr uint32_t video_access = 2;
// One element of a block fill or copy (rep stosw, rep movsb).
constexpr uint32_t block_element = 1;
}  // namespace instructions

struct processor {
    cpu_model model = cpu_model::i386;
    bool interrupt_flag = true;  // DOS starts a program with interrupts enabled

    // What FLAGS reads back after `popf` of `value`.
    uint16_t load_flags(uint16_t value) const;
};

}  // namespace pc

#endif
