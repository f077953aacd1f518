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

struct processor {
    cpu_model model = cpu_model::i386;
    bool interrupt_flag = true;  // DOS starts a program with interrupts enabled

    // What FLAGS reads back after `popf` of `value`.
    uint16_t load_flags(uint16_t value) const;
};

}  // namespace pc

#endif
