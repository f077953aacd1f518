// The emulated PC: the clock, the events and the interrupt delivery. See
// machine.h.
#include "hw/pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "hw/program_memory.h"

namespace pc {

machine::heap_memory::heap_memory(std::size_t bytes)
    : data(static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1)), std::free), size(bytes) {
    if (!data) throw std::bad_alloc();
}

machine::machine(const machine_options& options)
    : cpu{options.cpu, true},
      dos(options.directory),
      heap(hw::program_heap_bytes(options.memory_bytes, options.heap_start, !options.virtual_8086)),
      options_(options) {
    pic.map_ports(bus, clock);
    timer.map_ports(bus, clock, pic);
    keyboard.map_ports(bus, pic);
    vga.map_ports(bus, clock);
    power_on_video(vga);
    next_display_end_ns_ = display_end_ns(0);
    next_vsync_start_ns_ = vga_timing::vsync_start_ns(0);
    next_vsync_end_ns_ = vga_timing::vsync_end_ns(0);
    if (options_.power_off_ns) power_off_ns_ = options_.power_off_ns;
    slow_access_ns_ = options_.speed.instruction_ns ? 0 : power_off_ns_;
}

uint64_t machine::now_ns() const { return clock.now_ns; }

uint64_t machine::display_end_ns(uint64_t frame) {
    return vga_timing::line_start_ns(frame * vga_timing::lines_per_frame + vga_timing::displayed_lines);
}

void machine::set_picture_sink(picture_sink sink, void* context) {
    picture_sink_ = sink;
    picture_context_ = context;
}

void machine::set_console(console_sink sink, void* context) {
    console_ = sink;
    console_context_ = context;
}

void machine::set_idle_hook(idle_hook hook, void* context) {
    idle_hook_ = hook;
    idle_context_ = context;
}

void machine::key_at(uint64_t time_ns, uint8_t scan_code) {
    const uint64_t arrival_ns = std::max(time_ns, clock.now_ns);
    keys_.emplace(arrival_ns, scan_code);
    clock.event_at(arrival_ns);
}

void machine::disable_interrupts() { cpu.interrupt_flag = false; }

void machine::enable_interrupts() {
    cpu.interrupt_flag = true;
    deliver_interrupts();
}

void machine::idle() {
    check_power();
    uint64_t target = std::min(next_event_ns(), power_off_ns_);
    if (target > clock.now_ns && idle_hook_) {
        idle_hook_(idle_context_, clock.now_ns, target);
        target = std::min(target, std::max(next_event_ns(), clock.now_ns));
    }
    clock.now_ns = std::max(clock.now_ns, target);
    check_power();
    run_due_events();
    deliver_interrupts();
}

void machine::power_off() { throw program_end{3}; }

void machine::begin_access_slowly(uint32_t count) {
    check_power();
    execute(count);
}

uint8_t machine::program_video_read_in_full(uint16_t offset) {
    begin_access(instructions::video_access);
    return video_read(offset);
}

void machine::program_video_write_in_full(uint16_t offset, uint8_t value) {
    begin_access(instructions::video_access);
    video_write(offset, value);
}

void machine::program_video_fill_words(uint16_t offset, uint16_t value, uint16_t count) {
    check_power();
    for (uint32_t i = 0; i < count; ++i) {
        execute(instructions::block_element);
        video_write_word(static_cast<uint16_t>(offset + 2 * i), value);
    }
}

void machine::program_video_copy_bytes(uint16_t destination, uint16_t source, uint16_t count) {
    check_power();
    for (uint32_t i = 0; i < count; ++i) {
        execute(instructions::block_element);
        const uint8_t value = video_read(static_cast<uint16_t>(source + i));
        video_write(static_cast<uint16_t>(destination + i), value);
    }
}

uint32_t machine::interrupt_entry(void (*handler)()) { return entries_.entry_for(handler); }

void machine::video_bios_call(hw::registers& regs) { video_bios(regs, vga, options_.video); }

void machine::console_write(const char* text, std::size_t length) {
    if (console_) {
        console_(console_context_, text, length);
        return;
    }
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
}

void machine::attend() {
    run_due_events();
    deliver_interrupts();
}

uint64_t machine::next_event_ns() const {
    uint64_t next = std::min({timer.next_end_ns, next_display_end_ns_, next_vsync_start_ns_, next_vsync_end_ns_});
    if (!keys_.empty()) next = std::min(next, keys_.begin()->first);
    return next;
}

// Events at one time run in a fixed order: timer, end of the displayed
// lines, vertical sync start, vertical sync end, keys.
void machine::run_due_events() {
    for (;;) {
        const uint64_t t = next_event_ns();
        if (t > clock.now_ns || t >= power_off_ns_) {
            clock.attention_ns = t < power_off_ns_ ? t : UINT64_MAX;
            return;
        }
        if (t == timer.next_end_ns) {
            timer.end_period();
            pic.raise(0);
        } else if (t == next_display_end_ns_) {
            // The frame's last displayed line is scanned: its picture is
            // complete, as far as somebody looks.
            const uint64_t frame = frames_displayed_++;
            next_display_end_ns_ = display_end_ns(frames_displayed_);
            if (picture_sink_ && frame > 0 && drawing_frame_ == frame) {
                picture_.same_as_previous = !vga.finish_drawing();
                picture_.time_ns = vga_timing::vsync_start_ns(frame - 1);
                picture_.number = frame;
                picture_sink_(picture_context_, picture_);
            } else {
                vga.stop_drawing();
            }
        } else if (t == next_vsync_start_ns_) {
            // The start address is latched, and the next frame is drawn
            // only for somebody, and only as far as it can have changed
            // since the previous one.
            const uint64_t frame = frames_started_++;
            if (picture_sink_) {
                vga.begin_drawing(frame, picture_);
                drawing_frame_ = frame + 1;
            } else {
                vga.vertical_sync_unseen();
                drawing_frame_ = 0;
            }
            next_vsync_start_ns_ = vga_timing::vsync_start_ns(frames_started_);
        } else if (t == next_vsync_end_ns_) {
            // Only a point where idle() stops, so that a program waiting
            // for the retrace to end sees it end.
            next_vsync_end_ns_ = vga_timing::vsync_end_ns(++frames_ended_);
        } else {
            const uint8_t byte = keys_.begin()->second;
            keys_.erase(keys_.begin());
            keyboard.receive(byte);
        }
    }
}

void machine::deliver_interrupts() {
    while (cpu.interrupt_flag && pic.pending()) dispatch(pic.acknowledge());
}

bool machine::bios_interrupt(uint32_t address) {
    if (address == bios_entry::timer)
        bios_timer_interrupt(bios, *this);
    else if (address == bios_entry::keyboard)
        bios_keyboard_interrupt(bios, *this);
    else if (address != bios_entry::dummy)
        return false;
    return true;
}

void machine::dispatch(uint8_t number) {
    // The processor's side of an interrupt: the handler runs with the flag
    // clear; iret (or an exception thrown through the handler) puts it back.
    struct handler_frame {
        processor& cpu;
        bool flag;
        ~handler_frame() { cpu.interrupt_flag = flag; }
    } frame{cpu, cpu.interrupt_flag};
    cpu.interrupt_flag = false;

    const uint32_t address = vectors.entry[number];
    if (interrupt_entries::handler handler = entries_.handler_at(address)) {
        execute(instructions::interrupt_entry);
        handler();
        execute(instructions::interrupt_return);
    } else if (!bios_interrupt(address)) {
        char message[96];
        std::snprintf(message, sizeof message, "interrupt %02Xh: vector %04X:%04X leads to no handler", number,
                      address >> 16, address & 0xFFFF);
        throw machine_error(message);
    }
}

}  // namespace pc
