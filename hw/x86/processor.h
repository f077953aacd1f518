// A DOS .COM program's own machine code run on the emulated PC: a CPU
// emulator (Unicorn) executes its instructions in real mode, and everything
// around the processor is the emulated PC's (hw/pc). Its port accesses go
// through the machine's bus and its video window accesses to the machine's
// VGA; its hardware interrupts come from the machine's interrupt controller
// through the machine's vector table, which is the memory at 0000:0000
// here, and while a vector still leads into the BIOS the machine's BIOS
// handler answers it, taking no instructions. The program's DOS file calls
// are the machine's DOS services, standard output and error its console,
// and its video BIOS calls the machine's video BIOS. Memory is what DOSBox
// gives a .COM program: its PSP at segment 192h, its block ending at A000h.
//
// Time is the processor's: it counts cycles by DOSBox's accounting
// (pc::dosbox_timing) and brings the machine's clock along, so the
// machine's bus costs, processor speed and power-off time do not apply.
// Nothing depends on the host: a run is the same every time.
#ifndef X86_PROCESSOR_H
#define X86_PROCESSOR_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hw/pc/machine.h"

namespace x86 {

// One access of the processor to a port or to the video window. A word
// written to a port is one access; block instructions make one access per
// byte or word they move, in their order.
enum class access_kind : uint8_t { port_in, port_out, port_out_word, video_read, video_write, video_write_word };

struct access {
    access_kind kind;
    uint16_t address;    // port, or offset in the window
    uint16_t value;      // what was written or read
    bool block_element;  // made by an element of a rep string instruction
};

// How a run ended.
struct outcome {
    bool exited = false;  // through DOS's exit call, with `status`
    int status = 0;
    std::string fault;  // why the run stopped otherwise; empty when it exited or was stopped
};

class processor {
public:
    // The processor on a machine made with `options` (its directory is the
    // DOS current directory), counting time by `timing`.
    processor(const pc::machine_options& options, const pc::dosbox_timing& timing);
    ~processor();
    processor(const processor&) = delete;
    processor& operator=(const processor&) = delete;

    // The machine around the processor: its picture sink sees every
    // vertical sync, its console the program's standard output.
    pc::machine& machine();

    // Called before each instruction with its offset in the program's
    // segment and whether an interrupt handler (entered through the vector
    // table) runs; a rep instruction is reported once per element.
    std::function<void(uint16_t offset, bool in_interrupt)> on_instruction;
    // Called for every port and video access, in order.
    std::function<void(const access& a, bool in_interrupt)> on_access;

    // Loads the .COM program at `path` and runs it until it ends or stop()
    // is called from an observer or a sink.
    outcome run(const std::string& path);
    void stop();

    struct state;  // the CPU emulator and what it runs (processor.cpp)

private:
    std::unique_ptr<state> s_;
};

}  // namespace x86

#endif
