// The mock PC around a DOS program in Unicorn: see dos_emulator.h.
//
// Unicorn runs the processor; everything around it is here. Hardware
// interrupts are taken between instructions as a processor takes them: the
// emulation stops before an instruction while IF is set and a request is
// pending, FLAGS, CS and IP are pushed and the vector table entry is jumped
// to. The program's own `int` calls (DOS, video BIOS) are answered in C++
// without running any code.
#include "dos_emulator.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace dos_emulator {

namespace {

// Where the program sits: with its PSP at segment 192h its memory block ends
// at A000h, 648 928 bytes, what DOSBox gives a .COM program.
const uint16_t PROGRAM_SEGMENT = 0x0192;
// run stores this at PSP offset 2 as the first segment past the program's memory block.
const uint16_t MEMORY_END_SEGMENT = 0xA000;
// run maps this 64 KiB window as MMIO, so every processor access here goes to the video hooks; the
// bytes of `memory` in the window are not mapped for the processor.
const uint32_t VIDEO_BASE = 0xA0000;
const uint32_t VIDEO_BYTES = 0x10000;
// The whole real-mode first megabyte, up to FFFFFh.
const uint32_t MEMORY_BYTES = 0x100000;

// The BIOS's own code: hardware interrupts that no handler of the program
// takes end here (push ax; mov al, 20h; out 20h, al; pop ax; iret: the end
// of the interrupt); other vectors point at an iret.
const uint16_t BIOS_SEGMENT = 0xF000;
// Both entries are offsets in F000h. The 7-byte stub at 0000h ends before the single iret at
// 0010h.
const uint16_t BIOS_IRQ_ENTRY = 0x0000;
const uint16_t BIOS_IRET_ENTRY = 0x0010;
const uint8_t BIOS_IRQ_CODE[] = {0x50, 0xB0, 0x20, 0xE6, 0x20, 0x58, 0xCF};
const uint8_t IRQ0_VECTOR = 0x08;

// The display: 25.175 MHz dots, 800 a line, 449 lines a frame, vertical
// retrace on lines 412 and 413.
const double LINE_NS = 800 * 1e9 / 25175000.0;
// Worked out: a line is about 31 778 ns, a frame about 14 268 124 ns (about 70.09 Hz), retrace
// starts about 13 092 354 ns into the frame and lasts two lines, about 63 555 ns.
const double FRAME_NS = 449 * LINE_NS;
const double RETRACE_START_NS = 412 * LINE_NS;
const double RETRACE_END_NS = 414 * LINE_NS;

// The timer's input clock. A reload of 10000h gives a period of 65536 / 1193182 s, about 54.9 ms.
const double TIMER_HZ = 1193182.0;

// The registers of mode 13h that the program may read back (the VGA BIOS's
// parameter table): Sequencer, Graphics Controller, CRT Controller.
const uint8_t MODE_13H_SEQUENCER[5] = {0x03, 0x01, 0x0F, 0x00, 0x0E};
const uint8_t MODE_13H_GRAPHICS[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF};
const uint8_t MODE_13H_CRTC[25] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};

// An index register and its data registers (Sequencer, Graphics
// Controller, CRT Controller); indices past the table read FFh.
struct indexed_registers {
    uint8_t index = 0;
    std::vector<uint8_t> data;
    // Writes past the table are dropped, so the table never grows and reads past it keep giving
    // FFh.
    uint8_t read() const { return index < data.size() ? data[index] : 0xFF; }
    void write(uint8_t value) {
        if (index < data.size()) data[index] = value;
    }
};

// Channel 0 of the interval timer: a rate generator (modes 2 and 3 alike
// here) that raises IRQ0 at the end of every period.
struct interval_timer {
    bool counting = false;
    // 10000h stands for a written count of 0.
    uint32_t reload = 0x10000;
    uint32_t next_reload = 0;  // a count written while counting: taken at the next period's start
    double period_start_ns = 0;
    bool low_byte_next = true;
    uint8_t low_byte = 0;
    bool awaiting_count = false;  // a control word stops the channel until its count is written
    // A latch holds one count for a low-then-high read, made without the count moving in between.
    bool latched = false;
    uint16_t latch = 0;
    bool read_low_next = true;

    // For example, a reload of 1193 gives a period of about 999 847 ns.
    double period_ns() const { return reload * 1e9 / TIMER_HZ; }
    double period_end_ns() const { return period_start_ns + period_ns(); }
    // The count runs down from reload and restarts each period. With a reload of 1000 and 2500
    // ticks since period_start_ns, it reads 1000 - 500 = 500. A full 10000h reads as 0 in 16 bits,
    // just as a written count of 0 does.
    uint16_t count_at(double now_ns) const {
        if (!counting) return static_cast<uint16_t>(reload);
        uint64_t elapsed = static_cast<uint64_t>((now_ns - period_start_ns) * TIMER_HZ / 1e9);
        return static_cast<uint16_t>(reload - elapsed % reload);
    }
};

// The interrupt controller's master: requests, in-service bits, the mask.
struct interrupt_controller {
    uint8_t requests = 0;
    uint8_t in_service = 0;
    uint8_t mask = 0;
    // The highest-priority request that may be taken now, or -1.
    int deliverable() const {
        // The scan runs from IRQ0, the highest priority. A request above the one in service is
        // found before its in-service bit and can still be taken: with IRQ1 in service, IRQ0 is
        // returned but IRQ2 gives -1.
        for (int irq = 0; irq < 8; ++irq) {
            const uint8_t bit = static_cast<uint8_t>(1 << irq);
            if (in_service & bit) return -1;  // a request of lower priority waits for the end of this one
            if ((requests & bit) && !(mask & bit)) return irq;
        }
        return -1;
    }
};

// The return point of an interrupt handler that runs.
struct handler_frame {
    // on_code drops this frame when execution reaches return_linear with this SS:SP, the stack as
    // it was before the push. The stack check tells the handler's iret apart from the handler
    // itself running the same address.
    uint32_t return_linear;
    uint16_t ss;
    uint16_t sp;
};

}  // namespace

// All of the machine's state, behind the class. Each Unicorn hook receives it as its user pointer.
struct machine::state {
    machine* owner = nullptr;
    settings config;
    uc_engine* uc = nullptr;
    std::vector<uint8_t> memory = std::vector<uint8_t>(MEMORY_BYTES);
    // The clock for all timing: one per instruction, plus the port delays.
    uint64_t cycle = 0;
    uint32_t read_delay = 0;
    uint32_t write_delay = 0;

    interval_timer timer;
    interrupt_controller pic;
    indexed_registers sequencer, graphics, crtc;
    uint8_t keyboard_data = 0;
    uint8_t keyboard_control = 0;
    // The constructor sorts these; next_key indexes the first key not yet delivered.
    std::vector<settings::key> keys;  // in time order
    std::size_t next_key = 0;

    uint64_t retraces = 0;  // vertical retraces started so far
    // on_code calls run_events only once cycle reaches this value, so the events aren't searched
    // on every instruction.
    uint64_t next_event_cycle = 0;

    // One entry per handler that is running. A non-empty stack marks accesses and instructions as
    // made inside a handler.
    std::vector<handler_frame> handlers;
    bool interrupt_shadow = false;  // the instruction after sti runs before any interrupt
    // Set by on_code so that run knows the emulation stopped to take an interrupt, rather than for
    // an exit or a fault.
    bool take_interrupt = false;
    uint32_t stopped_at = 0;  // linear address of the instruction before which the emulation stopped
    bool stopping = false;
    outcome result;
    std::map<uint16_t, std::FILE*> files;  // by DOS handle
    // Handles count up from 5, past the standard ones, and are never reused.
    uint16_t next_handle = 5;

    // config.cycles is the number of instructions per emulated millisecond: at 3000, cycle 3000 is
    // 1 000 000 ns. cycle_at rounds up, so an event's cycle never falls before its time.
    double ns_at(uint64_t c) const { return static_cast<double>(c) * 1e6 / config.cycles; }
    uint64_t cycle_at(double ns) const { return static_cast<uint64_t>(std::ceil(ns * config.cycles / 1e6)); }
    double now() const { return ns_at(cycle); }

    // Only the first fault is kept, so a later "processor stopped" error can't replace its cause.
    // stopping ends run's loop.
    void fail(const std::string& why) {
        if (result.fault.empty()) result.fault = why;
        stopping = true;
        uc_emu_stop(uc);
    }

    uint16_t reg16(int reg) {
        uint16_t value = 0;
        uc_reg_read(uc, reg, &value);
        return value;
    }
    void set_reg16(int reg, uint16_t value) { uc_reg_write(uc, reg, &value); }
    void set_carry(bool carry) {
        uint32_t flags = 0;
        uc_reg_read(uc, UC_X86_REG_EFLAGS, &flags);
        // CF is bit 0 of EFLAGS.
        flags = carry ? flags | 1 : flags & ~1u;
        uc_reg_write(uc, UC_X86_REG_EFLAGS, &flags);
    }

    uint16_t word_at(uint32_t linear) const { return static_cast<uint16_t>(memory[linear] | memory[linear + 1] << 8); }
    void set_word_at(uint32_t linear, uint16_t value) {
        memory[linear] = static_cast<uint8_t>(value);
        memory[linear + 1] = static_cast<uint8_t>(value >> 8);
    }

    // Time and events.

    double next_retrace_ns() const { return static_cast<double>(retraces) * FRAME_NS + RETRACE_START_NS; }

    // The earliest of the next retrace, the end of the timer period and the next key decides when
    // on_code next calls run_events.
    void plan_next_event() {
        double next = next_retrace_ns();
        if (timer.counting) next = std::min(next, timer.period_end_ns());
        if (next_key < keys.size()) next = std::min(next, static_cast<double>(keys[next_key].time_ns));
        next_event_cycle = cycle_at(next);
    }

    // Handles in time order every event due by now, since a port delay can pass several events at
    // once. When times tie, the timer goes first, then the retrace, then the key, each on its own
    // pass.
    void run_events() {
        const double t = now();
        for (;;) {
            const double retrace_ns = next_retrace_ns();
            const double timer_ns = timer.counting ? timer.period_end_ns() : INFINITY;
            const double key_ns = next_key < keys.size() ? static_cast<double>(keys[next_key].time_ns) : INFINITY;
            const double first = std::min({retrace_ns, timer_ns, key_ns});
            if (first > t) break;
            if (first == timer_ns) {
                // The next period starts at the old end rather than at now, so handling an end
                // late doesn't make the timer drift.
                timer.period_start_ns = timer_ns;
                if (timer.next_reload) {
                    timer.reload = timer.next_reload;
                    timer.next_reload = 0;
                }
                // Ends that come before IRQ0 is taken merge into one request.
                pic.requests |= 0x01;
            } else if (first == retrace_ns) {
                // The display start is read from CRTC registers 0Ch (high) and 0Dh (low) when
                // retrace starts; the constructor's 25 entries keep these indices in range.
                const uint16_t start = static_cast<uint16_t>(crtc.data[0x0C] << 8 | crtc.data[0x0D]);
                // retraces is counted up before the callback, so the first retrace is reported as
                // 1.
                ++retraces;
                if (owner->on_retrace) owner->on_retrace(retraces, start);
            } else {
                // The key's scan code replaces the byte at port 60h, whether or not the last one
                // was read.
                keyboard_data = keys[next_key++].scan_code;
                pic.requests |= 0x02;
            }
        }
        plan_next_event();
    }

    bool in_vertical_retrace() const {
        // A frame's position in time repeats every FRAME_NS, so retrace is the two lines starting
        // at RETRACE_START_NS in every frame.
        const double in_frame = std::fmod(now(), FRAME_NS);
        return in_frame >= RETRACE_START_NS && in_frame < RETRACE_END_NS;
    }

    // Ports.

    uint8_t port_read(uint16_t port) {
        switch (port) {
        case 0x21: return pic.mask;
        case 0x40:
            // A latched count reads low byte then high byte, after which the latch is released and
            // the live count shows again.
            if (timer.latched) {
                const uint8_t value = static_cast<uint8_t>(timer.read_low_next ? timer.latch : timer.latch >> 8);
                if (!timer.read_low_next) timer.latched = false;
                timer.read_low_next = !timer.read_low_next;
                return value;
            } else {
                // Unlatched, the low and high bytes come from two different moments, so the count
                // may move between them.
                const uint16_t count = timer.count_at(now());
                const uint8_t value = static_cast<uint8_t>(timer.read_low_next ? count : count >> 8);
                timer.read_low_next = !timer.read_low_next;
                return value;
            }
        case 0x60: return keyboard_data;
        case 0x61: return keyboard_control;
        case 0x3C5: return sequencer.read();
        case 0x3CF: return graphics.read();
        case 0x3D5: return crtc.read();
        // 09h sets the display-disabled and vertical-retrace bits together during retrace, and
        // neither outside it.
        case 0x3DA: return in_vertical_retrace() ? 0x09 : 0x00;
        // Every port not modelled reads FFh.
        default: return 0xFF;
        }
    }

    void port_write(uint16_t port, uint8_t value) {
        switch (port) {
        case 0x20:
            // A non-specific end of interrupt clears the in-service bit of the highest priority
            // (the lowest IRQ); other values written here do nothing.
            if (value == 0x20) {
                for (int irq = 0; irq < 8; ++irq) {
                    if (pic.in_service & (1 << irq)) {
                        pic.in_service = static_cast<uint8_t>(pic.in_service & ~(1 << irq));
                        break;
                    }
                }
            }
            break;
        case 0x21: pic.mask = value; break;
        case 0x40:
            // The count comes low byte first, then high byte; low_byte_next alternates and a
            // control word resets it.
            if (timer.low_byte_next) {
                timer.low_byte = value;
            } else {
                const uint32_t count = static_cast<uint32_t>(timer.low_byte | value << 8);
                const uint32_t reload = count == 0 ? 0x10000 : count;
                // After a control word, or before the first count, the new count starts a period
                // now. While counting, it waits for the next period's start in run_events.
                if (timer.awaiting_count || !timer.counting) {
                    timer.reload = reload;
                    timer.counting = true;
                    timer.awaiting_count = false;
                    timer.next_reload = 0;
                    timer.period_start_ns = now();
                } else {
                    timer.next_reload = reload;
                }
                // The end of the period may have moved, so the next event is planned again.
                plan_next_event();
            }
            timer.low_byte_next = !timer.low_byte_next;
            break;
        case 0x43:
            // Bits 6 and 7 select the channel; only channel 0 is handled.
            if ((value & 0xC0) != 0) break;  // channels 1 and 2 are not modelled
            // Access bits 00 latch the current count. Any other value is a control word: it stops
            // the channel and resets both byte orders. The mode bits are not read.
            if ((value & 0x30) == 0) {
                timer.latched = true;
                timer.latch = timer.count_at(now());
                timer.read_low_next = true;
            } else {
                timer.awaiting_count = true;
                timer.counting = false;
                timer.low_byte_next = true;
                timer.read_low_next = true;
                plan_next_event();
            }
            break;
        case 0x61: keyboard_control = value; break;
        case 0x3C4: sequencer.index = value; break;
        case 0x3C5: sequencer.write(value); break;
        case 0x3CE: graphics.index = value; break;
        case 0x3CF: graphics.write(value); break;
        case 0x3D4: crtc.index = value; break;
        case 0x3D5: crtc.write(value); break;
        default: break;  // the DAC, the attribute controller: nothing to read back
        }
    }

    // The flag passed on tells whether an interrupt handler is running.
    void observe(access_kind kind, uint16_t address, uint16_t value) {
        if (owner->on_access) owner->on_access(access{kind, address, value}, !handlers.empty());
    }

    // DOS and the video BIOS.

    std::string string_at(uint32_t linear) const {
        // Stops at NUL, at the end of memory, or after 128 characters.
        std::string text;
        while (linear < MEMORY_BYTES && memory[linear] != 0 && text.size() < 128)
            text += static_cast<char>(memory[linear++]);
        return text;
    }

    // A buffer must end at or below A0000h, which keeps fread and append out of the video window.
    // For example, 9FFF:0000 with CX = 16 ends exactly at A0000h and passes, while CX = 17 is
    // refused.
    bool in_memory(uint32_t linear, uint32_t count) const { return linear + count <= VIDEO_BASE; }

    void dos_call() {
        const uint16_t ax = reg16(UC_X86_REG_AX), bx = reg16(UC_X86_REG_BX), cx = reg16(UC_X86_REG_CX),
                       dx = reg16(UC_X86_REG_DX), ds = reg16(UC_X86_REG_DS);
        const uint32_t buffer = static_cast<uint32_t>(ds) * 16 + dx;
        // A DOS error returns with the code in AX and the carry flag set.
        auto error = [&](uint16_t code) {
            set_reg16(UC_X86_REG_AX, code);
            set_carry(true);
        };
        switch (ax >> 8) {
        case 0x09: {  // write a string ending in '$'
            for (uint32_t at = buffer; at < MEMORY_BYTES && memory[at] != '$'; ++at)
                result.console += static_cast<char>(memory[at]);
            break;
        }
        case 0x3D: {  // open
            // The name is tried as written and then in lower case, so an upper-case DOS name can
            // find a lower-case file.
            std::string name = string_at(buffer);
            std::FILE* file = std::fopen((config.directory + "/" + name).c_str(), "rb");
            if (!file) {
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                file = std::fopen((config.directory + "/" + name).c_str(), "rb");
            }
            if (!file) return error(0x0002);
            files[next_handle] = file;
            set_reg16(UC_X86_REG_AX, next_handle++);
            set_carry(false);
            break;
        }
        case 0x3E: {  // close
            auto found = files.find(bx);
            if (found == files.end()) return error(0x0006);
            std::fclose(found->second);
            files.erase(found);
            set_carry(false);
            break;
        }
        case 0x3F: {  // read
            auto found = files.find(bx);
            if (found == files.end()) return error(0x0006);
            // A read that would go past 640 KiB ends the run rather than returning a DOS error.
            if (!in_memory(buffer, cx)) return fail("DOS read into memory past 640 KiB");
            // AX gets the number of bytes read: fewer than CX at the end of the file, 0 past it.
            const std::size_t got = std::fread(&memory[buffer], 1, cx, found->second);
            set_reg16(UC_X86_REG_AX, static_cast<uint16_t>(got));
            set_carry(false);
            break;
        }
        case 0x40: {  // write: standard output only
            // Handles 1 and 2 both go to the console text of the result.
            if (bx != 1 && bx != 2) return error(0x0006);
            if (!in_memory(buffer, cx)) return fail("DOS write from memory past 640 KiB");
            result.console.append(reinterpret_cast<const char*>(&memory[buffer]), cx);
            set_reg16(UC_X86_REG_AX, cx);
            set_carry(false);
            break;
        }
        case 0x42: {  // move the file pointer
            auto found = files.find(bx);
            if (found == files.end()) return error(0x0006);
            // CX:DX is a signed 32-bit offset; CX = FFFFh with DX = FFFEh gives -2. AL = 0 seeks
            // from the start, 1 from the current position, and any other value from the end.
            const long offset = static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(cx) << 16 | dx));
            const int whence = (ax & 0xFF) == 0 ? SEEK_SET : (ax & 0xFF) == 1 ? SEEK_CUR : SEEK_END;
            if (std::fseek(found->second, offset, whence) != 0) return error(0x0019);
            const long position = std::ftell(found->second);
            // The new position is returned in DX:AX.
            set_reg16(UC_X86_REG_AX, static_cast<uint16_t>(position));
            set_reg16(UC_X86_REG_DX, static_cast<uint16_t>(position >> 16));
            set_carry(false);
            break;
        }
        // AL is the exit status. Stopping here keeps run's loop from starting the processor again.
        case 0x4C:
            result.exited = true;
            result.status = ax & 0xFF;
            stopping = true;
            uc_emu_stop(uc);
            break;
        // Any function not answered above ends the run and names AX.
        default: {
            char why[64];
            std::snprintf(why, sizeof why, "unanswered DOS call AX=%04Xh", ax);
            fail(why);
        }
        }
    }

    void video_bios_call() {
        const uint16_t ax = reg16(UC_X86_REG_AX), bx = reg16(UC_X86_REG_BX);
        // AH = 0 sets the mode, and masking with 7Fh ignores AL's bit 7. Only mode 13h loads the
        // register tables; mode 3 is accepted without changing them, and any other mode fails.
        if ((ax >> 8) == 0x00 && ((ax & 0x7F) == 0x13 || (ax & 0x7F) == 0x03)) {
            if ((ax & 0x7F) == 0x13) {
                sequencer.data.assign(std::begin(MODE_13H_SEQUENCER), std::end(MODE_13H_SEQUENCER));
                graphics.data.assign(std::begin(MODE_13H_GRAPHICS), std::end(MODE_13H_GRAPHICS));
                crtc.data.assign(std::begin(MODE_13H_CRTC), std::end(MODE_13H_CRTC));
            }
        } else if (ax == 0x1007) {
            // Palette registers 0-15 hold 0-15 after either mode set.
            const uint8_t reg = static_cast<uint8_t>(bx);
            // BH gets the value and BL stays. For example, BL = 5 gives BX = 0505h, while BL = 20
            // gives BH = 0.
            set_reg16(UC_X86_REG_BX, static_cast<uint16_t>((reg < 16 ? reg : 0) << 8 | reg));
        } else {
            char why[64];
            std::snprintf(why, sizeof why, "unanswered video BIOS call AX=%04Xh", ax);
            fail(why);
        }
    }

    // Hardware interrupts.

    void enter_interrupt() {
        // The request may have changed since on_code checked it. The request bit moves to
        // in-service here, and only an end of interrupt at port 20h clears it.
        const int irq = pic.deliverable();
        if (irq < 0) return;
        pic.requests = static_cast<uint8_t>(pic.requests & ~(1 << irq));
        pic.in_service = static_cast<uint8_t>(pic.in_service | 1 << irq);
        const uint16_t cs = reg16(UC_X86_REG_CS), ip = reg16(UC_X86_REG_IP), ss = reg16(UC_X86_REG_SS);
        uint16_t sp = reg16(UC_X86_REG_SP);
        uint32_t flags = 0;
        uc_reg_read(uc, UC_X86_REG_EFLAGS, &flags);
        // Records where, and with what stack, the interrupted code resumes, so that on_code can
        // see the handler's return.
        handlers.push_back(handler_frame{static_cast<uint32_t>(cs) * 16 + ip, ss, sp});
        const uint16_t frame[3] = {static_cast<uint16_t>(flags), cs, ip};  // as pushed: iret pops IP, CS, FLAGS
        for (uint16_t word : frame) {
            sp = static_cast<uint16_t>(sp - 2);
            set_word_at(static_cast<uint32_t>(ss) * 16 + sp, word);
        }
        set_reg16(UC_X86_REG_SP, sp);
        flags &= ~(0x0200u | 0x0100u);  // IF and TF clear in the handler
        uc_reg_write(uc, UC_X86_REG_EFLAGS, &flags);
        // IRQ 0-7 use vectors 08h-0Fh, each four bytes, offset then segment. For example, IRQ1
        // reads vector 09h at 0024h.
        const uint32_t vector_at = (IRQ0_VECTOR + irq) * 4u;
        set_reg16(UC_X86_REG_CS, word_at(vector_at + 2));
        set_reg16(UC_X86_REG_IP, word_at(vector_at));
    }

    bool interrupts_enabled() {
        uint32_t flags = 0;
        uc_reg_read(uc, UC_X86_REG_EFLAGS, &flags);
        return (flags & 0x0200) != 0;
    }
};

namespace {

machine::state& of(void* user) { return *static_cast<machine::state*>(user); }

// Runs before every instruction. The handler's return is checked first, events second and
// interrupts last, so an event due at this cycle can interrupt before this instruction runs.
void on_code(uc_engine* uc, uint64_t address, uint32_t, void* user) {
    machine::state& s = of(user);
    if (!s.handlers.empty() && address == s.handlers.back().return_linear &&
        s.reg16(UC_X86_REG_SS) == s.handlers.back().ss && s.reg16(UC_X86_REG_SP) == s.handlers.back().sp)
        s.handlers.pop_back();
    if (s.cycle >= s.next_event_cycle) s.run_events();
    if ((s.pic.requests & ~s.pic.mask) != 0 && s.pic.deliverable() >= 0 && !s.interrupt_shadow &&
        s.interrupts_enabled()) {
        // Stopped before this instruction: it runs (and is seen) after the handler.
        s.take_interrupt = true;
        s.stopped_at = static_cast<uint32_t>(address);
        uc_emu_stop(uc);
        return;
    }
    // Set when this instruction's first byte is FBh, so the next call's check lets one more
    // instruction run before any interrupt.
    s.interrupt_shadow = s.memory[static_cast<uint32_t>(address)] == 0xFB;  // sti
    // Every instruction counts as one cycle, whatever its kind.
    ++s.cycle;
    // The address is reported as an offset from the program's segment; with CS at 192h, that is
    // IP.
    if (s.owner->on_instruction)
        s.owner->on_instruction(static_cast<uint16_t>(address - PROGRAM_SEGMENT * 16u), !s.handlers.empty());
}

uint32_t on_in(uc_engine*, uint32_t port, int size, void* user) {
    machine::state& s = of(user);
    // The delay is added before the read, so a status port shows the time after the access. At
    // 3000 cycles per millisecond, each in costs 2 cycles more.
    s.cycle += s.read_delay;
    uint32_t value = s.port_read(static_cast<uint16_t>(port));
    // A word read takes the low byte from the port and the high byte from port + 1.
    if (size >= 2) value |= static_cast<uint32_t>(s.port_read(static_cast<uint16_t>(port + 1))) << 8;
    s.observe(access_kind::port_in, static_cast<uint16_t>(port), static_cast<uint16_t>(value));
    return value;
}

void on_out(uc_engine*, uint32_t port, int size, uint32_t value, void* user) {
    machine::state& s = of(user);
    s.cycle += s.write_delay;
    s.port_write(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
    // A word written to 3C4h, for example, sets the Sequencer's index from the low byte and writes
    // its data from the high byte. It is still reported as one access to the first port.
    if (size >= 2) s.port_write(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
    s.observe(size >= 2 ? access_kind::port_out_word : access_kind::port_out, static_cast<uint16_t>(port),
              static_cast<uint16_t>(size >= 2 ? value : value & 0xFF));
}

uint64_t on_video_read(uc_engine*, uint64_t offset, unsigned size, void* user) {
    machine::state& s = of(user);
    // Video memory holds no values here: every read gives 0, and each byte read is reported on its
    // own.
    for (unsigned i = 0; i < size; ++i) s.observe(access_kind::video_read, static_cast<uint16_t>(offset + i), 0);
    return 0;
}

void on_video_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* user) {
    machine::state& s = of(user);
    if (size == 1) {
        s.observe(access_kind::video_write, static_cast<uint16_t>(offset), static_cast<uint16_t>(value & 0xFF));
        return;
    }
    // Writes wider than a byte are reported as words at even steps from the start: a 4-byte write
    // at offset 10 becomes words at 10 and 12.
    for (unsigned i = 0; i + 1 < size; i += 2)
        s.observe(access_kind::video_write_word, static_cast<uint16_t>(offset + i),
                  static_cast<uint16_t>(value >> (8 * i)));
}

void on_interrupt(uc_engine*, uint32_t number, void* user) {
    machine::state& s = of(user);
    // Only int 21h and int 10h are answered; any other interrupt ends the run with its number and
    // CS:IP.
    if (number == 0x21) return s.dos_call();
    if (number == 0x10) return s.video_bios_call();
    char why[96];
    std::snprintf(why, sizeof why, "interrupt %02Xh at %04X:%04X (an exception, or a call nobody answers)", number,
                  s.reg16(UC_X86_REG_CS), s.reg16(UC_X86_REG_IP));
    s.fail(why);
}

bool on_invalid_instruction(uc_engine*, void* user) {
    of(user).fail("invalid instruction");
    // Returning false lets the emulation stop; because fail keeps only the first fault, this
    // message survives the error that run then gets back.
    return false;
}

}  // namespace

machine::machine(const settings& config) : s_(new state) {
    state& s = *s_;
    s.owner = this;
    s.config = config;
    // At 3000 cycles, read_delay = 3000 / 1024 = 2 and write_delay = 3000 / 1365 = 2, in whole
    // cycles.
    s.read_delay = config.cycles / 1024;
    s.write_delay = config.cycles / 1365;
    s.keys = config.keys;
    // A stable sort keeps keys with the same time in the order given.
    std::stable_sort(s.keys.begin(), s.keys.end(),
                     [](const settings::key& a, const settings::key& b) { return a.time_ns < b.time_ns; });
    // The register files start zeroed at the sizes of the mode 13h tables; run_events reads CRTC
    // 0Ch and 0Dh even before any mode is set.
    s.sequencer.data.assign(5, 0);
    s.graphics.data.assign(9, 0);
    s.crtc.data.assign(25, 0);
}

machine::~machine() {
    // Closes every file the program left open.
    for (auto& file : s_->files) std::fclose(file.second);
    if (s_->uc) uc_close(s_->uc);
}

void machine::stop() {
    // stopping keeps run's loop from starting the processor again after the stop.
    s_->stopping = true;
    if (s_->uc) uc_emu_stop(s_->uc);
}

uint64_t machine::cycles() const { return s_->cycle; }

uint64_t machine::now_ns() const { return static_cast<uint64_t>(s_->now()); }

outcome machine::run() {
    state& s = *s_;
    std::ifstream file(s.config.program, std::ios::binary);
    std::vector<uint8_t> program((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Each later check overwrites the message of an earlier one. The limit of FF00h lets the
    // program fit from offset 100h to the end of its 64 KiB segment.
    if (!file.good() && !file.eof()) s.result.fault = "cannot read " + s.config.program;
    if (program.empty()) s.result.fault = "no program in " + s.config.program;
    if (program.size() > 0xFF00) s.result.fault = s.config.program + " is too large for a .COM program";
    if (!s.result.fault.empty()) return s.result;

    // Vector table: hardware interrupts to the BIOS's end-of-interrupt stub,
    // the rest to an iret. PSP: int 20h, the end of the memory block, an
    // empty command tail.
    std::memcpy(&s.memory[BIOS_SEGMENT * 16u + BIOS_IRQ_ENTRY], BIOS_IRQ_CODE, sizeof BIOS_IRQ_CODE);
    s.memory[BIOS_SEGMENT * 16u + BIOS_IRET_ENTRY] = 0xCF;
    for (uint32_t vector = 0; vector < 256; ++vector) {
        const bool irq = vector >= IRQ0_VECTOR && vector < IRQ0_VECTOR + 8;
        s.set_word_at(vector * 4, irq ? BIOS_IRQ_ENTRY : BIOS_IRET_ENTRY);
        s.set_word_at(vector * 4 + 2, BIOS_SEGMENT);
    }
    const uint32_t psp = PROGRAM_SEGMENT * 16u;
    s.memory[psp] = 0xCD;
    s.memory[psp + 1] = 0x20;
    s.set_word_at(psp + 2, MEMORY_END_SEGMENT);
    // The command tail's length byte at 80h stays 0, and the tail holds only a carriage return.
    s.memory[psp + 0x81] = 0x0D;
    std::memcpy(&s.memory[psp + 0x100], program.data(), program.size());

    if (uc_open(UC_ARCH_X86, UC_MODE_16, &s.uc) != UC_ERR_OK) {
        s.result.fault = "Unicorn cannot make an x86 processor";
        return s.result;
    }
    // RAM below A0000h and from B0000h up is mapped straight onto `memory`, so C++ writes to it,
    // such as DOS reads, are seen by the processor. The window in between goes through the video
    // hooks.
    uc_mem_map_ptr(s.uc, 0, VIDEO_BASE, UC_PROT_ALL, s.memory.data());
    uc_mmio_map(s.uc, VIDEO_BASE, VIDEO_BYTES, on_video_read, &s, on_video_write, &s);
    uc_mem_map_ptr(s.uc, VIDEO_BASE + VIDEO_BYTES, MEMORY_BYTES - VIDEO_BASE - VIDEO_BYTES, UC_PROT_ALL,
                   s.memory.data() + VIDEO_BASE + VIDEO_BYTES);
    uc_hook hook;
    // A begin of 1 with an end of 0 makes each hook cover every address.
    uc_hook_add(s.uc, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(on_code), &s, 1, 0);
    uc_hook_add(s.uc, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(on_in), &s, 1, 0, UC_X86_INS_IN);
    uc_hook_add(s.uc, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(on_out), &s, 1, 0, UC_X86_INS_OUT);
    uc_hook_add(s.uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(on_interrupt), &s, 1, 0);
    uc_hook_add(s.uc, &hook, UC_HOOK_INSN_INVALID, reinterpret_cast<void*>(on_invalid_instruction), &s, 1, 0);

    // The registers a .COM program starts with: all segments at the PSP, SP at FFFEh, IP at 100h,
    // and IF set in 0202h, whose bit 1 is always 1.
    for (int reg : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) s.set_reg16(reg, PROGRAM_SEGMENT);
    s.set_reg16(UC_X86_REG_SP, 0xFFFE);
    s.set_reg16(UC_X86_REG_IP, 0x0100);
    uint32_t flags = 0x0202;
    uc_reg_write(s.uc, UC_X86_REG_EFLAGS, &flags);
    // The first event must be planned before any instruction runs; otherwise on_code would call
    // run_events at cycle 0.
    s.plan_next_event();

    // Each pass restarts from CS:IP. Passes repeat after every interrupt taken, until an exit, a
    // fault or stop() sets stopping.
    while (!s.stopping) {
        const uint32_t pc = static_cast<uint32_t>(s.reg16(UC_X86_REG_CS)) * 16 + s.reg16(UC_X86_REG_IP);
        // With no end address and no count, the emulation runs until a hook stops it.
        const uc_err error = uc_emu_start(s.uc, pc, 0, 0, 0);
        if (error != UC_ERR_OK) {
            char why[96];
            std::snprintf(why, sizeof why, "the processor stopped at %04X:%04X: %s", s.reg16(UC_X86_REG_CS),
                          s.reg16(UC_X86_REG_IP), uc_strerror(error));
            s.fail(why);
            break;
        }
        if (s.take_interrupt) {
            // Unicorn leaves the linear address in IP when stopped from a
            // hook in 16-bit mode; the instruction's offset goes back.
            s.set_reg16(UC_X86_REG_IP, static_cast<uint16_t>(s.stopped_at - s.reg16(UC_X86_REG_CS) * 16u));
            s.take_interrupt = false;
            s.enter_interrupt();
        }
    }
    return s.result;
}

}  // namespace dos_emulator
