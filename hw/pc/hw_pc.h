// The hardware interface (hw/hw.h) on the emulated PC: its calls are flat
// free functions, so the backend drives one machine, the one bound to it
// now. A program is started on a machine with the machine bound for the
// run (session/program.h); a test that drives the interface itself
// binds its machine the same way. A call while none is bound is an error.
#ifndef PC_HW_PC_H
#define PC_HW_PC_H

namespace pc {

class machine;

// While it lives, `m` is the machine the hardware interface drives; the one
// bound before (or none) comes back when it ends.
class hw_binding {
public:
    explicit hw_binding(machine& m);
    ~hw_binding();
    hw_binding(const hw_binding&) = delete;
    hw_binding& operator=(const hw_binding&) = delete;

private:
    machine* previous_;
};

// The machine bound now, or null.
machine* hw_machine();

}  // namespace pc

#endif
