// A DOS .COM program run instruction by instruction in a CPU emulator
// (Unicorn), on a mock PC that answers what the credits program uses: the
// ports of the VGA, the timer, the interrupt controller and the keyboard
// controller, the video window at A000h, and the DOS file and video BIOS
// services. Video memory is not modelled: a write is observed, a read
// returns 0 (the program reads the window only to load the VGA's latches).
//
// Time follows DOSBox's accounting of its normal core, so that a run at
// `cycles` N says what DOSBox at cycles=N does: N cycles a millisecond, one
// cycle per instruction (prefixes included), one per element of a rep string
// instruction, and for each port access N / 1024 cycles more for a read and
// N / 1365 for a write (integer division), DOSBox's own I/O delay. The
// display runs at 70.086 Hz (449 lines of 31.78 us, vertical retrace on lines
// 412 and 413), the start address is latched at the retrace's start, and the
// timer's channel 0 counts at 1 193 182 Hz. Nothing depends on the host: a
// run is the same every time.
#ifndef TESTS_DOS_DOS_EMULATOR_H
#define TESTS_DOS_DOS_EMULATOR_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dos_emulator {

// One access of the processor to a port or to the video window. A word
// written to a port is one access; block instructions make one access per
// byte or word they move, in their order.
enum class access_kind : uint8_t { port_in, port_out, port_out_word, video_read, video_write, video_write_word };

struct access {
    access_kind kind;
    uint16_t address;  // port, or offset in the window
    uint16_t value;    // what was written or read (0 for a video read)
};

struct settings {
    std::string program;    // the .COM file
    std::string directory;  // the DOS current directory
    uint32_t cycles = 3000;
    // Keyboard bytes (scan code set 1) arriving at the given times.
    struct key {
        uint64_t time_ns;
        uint8_t scan_code;
    };
    std::vector<key> keys;
};

// What the program did when a run ends.
struct outcome {
    bool exited = false;  // through DOS's exit call, with `status`
    int status = 0;
    std::string console;  // what it wrote to standard output
    std::string fault;    // why the run stopped otherwise; empty when it exited or was stopped
};

class machine {
public:
    explicit machine(const settings& s);
    ~machine();
    machine(const machine&) = delete;
    machine& operator=(const machine&) = delete;

    // Called before each instruction with its offset in the program's
    // segment and whether an interrupt handler (entered through the vector
    // table) runs; a rep instruction is reported once per element.
    std::function<void(uint16_t offset, bool in_interrupt)> on_instruction;
    // Called for every port and video access, in order.
    std::function<void(const access& a, bool in_interrupt)> on_access;
    // Called at the start of every vertical retrace with the display start
    // the CRT controller latches there.
    std::function<void(uint64_t retrace, uint16_t display_start)> on_retrace;

    // Runs the program until it ends or stop() is called from an observer.
    outcome run();
    void stop();

    uint64_t cycles() const;  // executed so far, I/O delays included
    uint64_t now_ns() const;

    struct state;  // the processor and the mock PC (dos_emulator.cpp)

private:
    std::unique_ptr<state> s_;
};

}  // namespace dos_emulator

#endif
