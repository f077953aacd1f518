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
// its g++ -m16 -O2 -flto code has them (counted in its disassembly: the
// hardware calls are inlined into the loops). The processor_speed option
// turns them into time.
namespace instructions {
// Request taken to the handler's first instruction: the processor's INT
// sequence (about 8 instructions' time on a 386), the entry stub's 16
// instructions (stack switch, pushal, segment saves, call) and the handler's
// first push.
constexpr uint32_t interrupt_entry = 25;
// Handler's end to the interrupted code: its pop and return, the stub's 7
// restores, iret (about 5 instructions' time).
constexpr uint32_t interrupt_return = 14;
// A port IN or OUT with the instructions that prepare it and the loop step.
constexpr uint32_t port_access = 4;
// A single video memory read or write, likewise.
constexpr uint32_t video_access = 4;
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
