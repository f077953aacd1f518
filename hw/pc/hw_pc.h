// The hardware interface (hw/hw.h) on the emulated PC: its calls are flat
// free functions, so the backend drives one machine, kept here. A machine
// becomes it when it is made and when run_program() runs a program on it;
// destroying it leaves none, and a call without one is an error.
#ifndef PC_HW_PC_H
#define PC_HW_PC_H

namespace pc {

class machine;

machine* hw_machine();
void set_hw_machine(machine* m);

}  // namespace pc

#endif
