// The emulated PC: owns the clock, the port bus and every device, delivers
// interrupts, and hands each displayed picture to its picture sink.
// Single-threaded and deterministic: virtual time advances only through bus
// accesses and idle(); host computation costs no virtual time.
//
// An access takes place at the virtual time it starts; the clock then
// advances by its cost, the events that have come due run in time order
// (timer period ends, vertical sync start and end, key arrivals), and
// pending interrupts are delivered while the interrupt flag is set. A
// handler runs with the flag clear, as the processor enters it, so nothing
// nests unless the handler sets the flag itself; the flag is back as it was
// when the handler returns, as after iret. Nothing happens at or after
// power_off_ns; the backend's next call throws program_end{3} out of the
// program.
#ifndef PC_MACHINE_H
#define PC_MACHINE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "hw/hw.h"
#include "hw/pc/bios.h"
#include "hw/pc/bus.h"
#include "hw/pc/dos_files.h"
#include "hw/pc/interrupt_vectors.h"
#include "hw/pc/keyboard.h"
#include "hw/pc/machine_types.h"
#include "hw/pc/pic.h"
#include "hw/pc/processor.h"
#include "hw/pc/timer.h"
#include "hw/pc/vga.h"

namespace pc {

// The machine. Devices are public members (plain state structs declared in
// their own headers, one per file) so that tests can drive ports and check
// named state. The members below are the interface the front end relies on.
class machine {
public:
    explicit machine(const machine_options& options = machine_options());
    machine(const machine&) = delete;
    machine& operator=(const machine&) = delete;

    const machine_options& options() const { return options_; }
    uint64_t now_ns() const;
    // When the next picture reaches the sink: the end of the next frame's
    // displayed lines (the end of line 399). Frame 0, shown before the
    // first vertical sync, gives none.
    uint64_t next_picture_ns() const { return frames_displayed_ == 0 ? display_end_ns(1) : next_display_end_ns_; }

    // Where the machine's output goes: plain functions with a context, as
    // the bus's handlers are, one of each kind. Each may be set, replaced or
    // cleared (null) at any time, from inside its own call as well.
    //
    // Every displayed picture, once the beam has drawn its last line (see
    // pc::picture); it carries the time of the vertical sync that began its
    // frame. A frame is drawn for the sink set at that vertical sync; while
    // none is set, pictures are not scanned out at all.
    using picture_sink = void (*)(void* context, const picture& p);
    void set_picture_sink(picture_sink sink, void* context);
    // The program's standard output; to stdout while none is set.
    using console_sink = void (*)(void* context, const char* text, std::size_t length);
    void set_console(console_sink sink, void* context);
    // Called by idle() before virtual time jumps from `from_ns` to `to_ns`;
    // the window uses it to sleep until the wall clock catches up. Events
    // the hook adds before `to_ns` (a key from the window) shorten the jump.
    using idle_hook = void (*)(void* context, uint64_t from_ns, uint64_t to_ns);
    void set_idle_hook(idle_hook hook, void* context);

    // A keyboard byte (scan code set 1) that arrives at the keyboard
    // controller at the given virtual time (now if in the past).
    void key_at(uint64_t time_ns, uint8_t scan_code);

    // The bus accesses themselves, each charged by the bus profile: port I/O
    // and the video window at A000h (offsets wrap at 65536). The access is
    // a table look-up and a call; the clock is then advanced by adding, and
    // only an event that has come due or an interrupt request takes more
    // (virtual_clock::attention_ns). The BIOS's handlers make their accesses
    // here.
    uint8_t port_in(uint16_t port) {
        const uint8_t value = bus.in(port);
        access(options_.bus.port_ns);
        return value;
    }
    void port_out(uint16_t port, uint8_t value) {
        bus.out(port, value);
        access(options_.bus.port_ns);
    }
    void port_out_word(uint16_t port, uint16_t value) {
        bus.out_word(port, value);
        access(options_.bus.port_ns);
    }
    uint8_t video_read(uint16_t offset) {
        const uint8_t value = vga.read_memory(offset);
        access(options_.bus.video_read_ns);
        return value;
    }
    void video_write(uint16_t offset, uint8_t value) {
        vga.write_memory(offset, value);
        access(options_.bus.video_write_ns);
    }
    void video_write_word(uint16_t offset, uint16_t value) {
        vga.write_memory(offset, static_cast<uint8_t>(value));
        vga.write_memory(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
        access(options_.bus.video_write_ns);
    }

    // The program's accesses through the hardware interface (hw_pc.cpp):
    // the processor comes to each after instructions of its own
    // (instructions::port_access, video_access, block_element), charged at
    // the speed option, and the power is checked first. At host speed,
    // while the machine is on, that is one compare, and a plain video access
    // (vga::plain_reads, plain_writes) then calls nothing but, at its end,
    // the machine's attention, so that the compiler saves no registers for
    // it; anything else goes the full way.
    uint8_t program_port_in(uint16_t port) {
        begin_access(instructions::port_access);
        return port_in(port);
    }
    void program_port_out(uint16_t port, uint8_t value) {
        begin_access(instructions::port_access);
        port_out(port, value);
    }
    void program_port_out_word(uint16_t port, uint16_t value) {
        begin_access(instructions::port_access);
        port_out_word(port, value);
    }
    uint8_t program_video_read(uint16_t offset) {
        if (!quick() || !vga.plain_reads()) return program_video_read_in_full(offset);
        const uint8_t value = vga.read_plain(offset);
        if (charge(options_.bus.video_read_ns)) attend();
        return value;
    }
    void program_video_write(uint16_t offset, uint8_t value) {
        if (!quick() || !vga.plain_writes()) return program_video_write_in_full(offset, value);
        vga.write_plain(offset, value);
        if (charge(options_.bus.video_write_ns)) attend();
    }
    void program_video_write_word(uint16_t offset, uint16_t value) {
        begin_access(instructions::video_access);
        video_write_word(offset, value);
    }
    // `rep stosw` and `rep movsb` in the window: one access per element.
    void program_video_fill_words(uint16_t offset, uint16_t value, uint16_t count);
    void program_video_copy_bytes(uint16_t destination, uint16_t source, uint16_t count);

    // Bus accesses made so far (a word counts once, as it is charged).
    uint64_t bus_accesses() const { return accesses_; }

    // The processor's own work: `count` instructions at the speed option.
    void execute(uint32_t count) {
        if (options_.speed.instruction_ns) pass(count * options_.speed.instruction_ns);
    }

    void disable_interrupts();
    void enable_interrupts();  // delivers what is pending at once
    bool interrupts_enabled() const { return cpu.interrupt_flag; }

    // Lets virtual time pass up to the next event, runs it and delivers
    // the interrupts it raised. Throws program_end{3} on reaching power-off.
    void idle();

    // For a processor that runs the program's own instructions and keeps
    // its own time (hw/x86): brings the clock to `t_ns` (never back) and
    // runs the events due by then. Interrupts are then the processor's to
    // take, through pic and vectors, with this machine's interrupt flag
    // clear so that it delivers none itself.
    void run_to(uint64_t t_ns) {
        if (t_ns > clock.now_ns) clock.now_ns = t_ns;
        if (__builtin_expect(clock.now_ns >= clock.attention_ns, 0)) attend();
    }
    // Runs the BIOS's own handler when `address`, an interrupt vector,
    // leads into the BIOS (bios_entry); false when it leads elsewhere.
    bool bios_interrupt(uint32_t address);

    // Throws program_end{3} once virtual time has reached power_off_ns.
    void check_power() const {
        if (clock.now_ns >= power_off_ns_) power_off();
    }

    // Far address of the program's entry for `handler` (see hw::interrupt_entry).
    uint32_t interrupt_entry(void (*handler)());

    void video_bios_call(hw::registers& regs);
    void console_write(const char* text, std::size_t length);

    // The devices and the memory the program sees.
    virtual_clock clock;
    port_bus bus;
    interrupt_controller pic;
    interval_timer timer;
    keyboard_controller keyboard;
    pc::vga vga;
    processor cpu;
    interrupt_vector_table vectors;
    bios_data bios;
    dos_files dos;
    // The program's heap, zeroed. From calloc, whose fresh pages cost
    // nothing until the program touches them; it uses a small part.
    struct heap_memory {
        explicit heap_memory(std::size_t bytes);
        std::unique_ptr<uint8_t, void (*)(void*)> data;
        std::size_t size;
    } heap;

private:
    [[noreturn, gnu::noinline, gnu::cold]] static void power_off();
    // The processor comes to an access after `count` instructions of its
    // own: check_power(), then execute(count). At host speed, while the
    // machine is on, that is one compare.
    void begin_access(uint32_t count) {
        if (__builtin_expect(clock.now_ns >= slow_access_ns_, 0)) begin_access_slowly(count);
    }
    [[gnu::noinline]] void begin_access_slowly(uint32_t count);
    // True when begin_access() has nothing to do: host speed, the machine on.
    bool quick() const { return clock.now_ns < slow_access_ns_; }
    [[gnu::noinline]] uint8_t program_video_read_in_full(uint16_t offset);
    [[gnu::noinline]] void program_video_write_in_full(uint16_t offset, uint8_t value);
    // The clock advanced by an access's cost, the access counted; true when
    // the machine must attend() now.
    bool charge(uint32_t cost_ns) {
        ++accesses_;
        clock.now_ns += cost_ns;
        return __builtin_expect(clock.now_ns >= clock.attention_ns, 0);
    }
    // Runs the events that are due and delivers the interrupts that wait.
    void attend();
    void access(uint32_t cost_ns) {
        if (charge(cost_ns)) attend();
    }
    void pass(uint32_t cost_ns) {
        clock.now_ns += cost_ns;
        if (__builtin_expect(clock.now_ns >= clock.attention_ns, 0)) attend();
    }
    uint64_t next_event_ns() const;
    static uint64_t display_end_ns(uint64_t frame);
    // Runs every event due by now, in time order, then sets the clock's
    // attention to the next one.
    void run_due_events();
    void deliver_interrupts();
    void dispatch(uint8_t number);

    machine_options options_;
    interrupt_entries entries_;
    picture_sink picture_sink_ = nullptr;
    void* picture_context_ = nullptr;
    console_sink console_ = nullptr;
    void* console_context_ = nullptr;
    idle_hook idle_hook_ = nullptr;
    void* idle_context_ = nullptr;
    std::multimap<uint64_t, uint8_t> keys_;  // arrival time -> byte, equal times in order given
    uint64_t frames_started_ = 0;            // vertical syncs started so far
    uint64_t frames_ended_ = 0;              // vertical syncs ended so far
    uint64_t frames_displayed_ = 0;          // frames whose displayed lines have ended
    uint64_t drawing_frame_ = 0;             // the frame being drawn for the sink (0: none)
    uint64_t next_display_end_ns_ = 0;
    uint64_t next_vsync_start_ns_ = 0;
    uint64_t next_vsync_end_ns_ = 0;
    uint64_t power_off_ns_ = UINT64_MAX;    // no event at or after it runs (UINT64_MAX: never)
    uint64_t slow_access_ns_ = UINT64_MAX;  // begin_access() from here on: power_off_ns_, or 0 with a speed
    uint64_t accesses_ = 0;
    picture picture_;
};

}  // namespace pc

#endif
