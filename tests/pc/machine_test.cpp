// The machine as a whole: the virtual clock and its bus charges, idle()
// jumping to the next event, the pictures handed to sinks, power-off, the
// BIOS's own IRQ handlers until the program replaces them, and the rest of
// the hardware interface's backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "hw/hw.h"
#include "hw/pc/hw_pc.h"
#include "hw/pc/machine.h"
#include "tests/machine_sinks.h"

namespace {

using pc::vga_timing;

// ceil(clocks * 1e9 / 1193182): the timer's period ends.
uint64_t clocks_ns(uint64_t clocks) {
    const unsigned __int128 product = static_cast<unsigned __int128>(clocks) * 1000000000u;
    return static_cast<uint64_t>((product + 1193182 - 1) / 1193182);
}

// Runs `program` on `m` until the machine ends it: the status it ends with.
int program_status(pc::machine& m, void (*program)()) {
    const pc::hw_binding bound(m);
    try {
        program();
    } catch (const pc::program_end& end) {
        return end.status;
    }
    ADD_FAILURE() << "the program was not ended";
    return -1;
}

TEST(machine_test, accesses_are_charged_by_the_bus_profile) {
    pc::machine_options options;
    options.bus = {700, 300, 1100};
    pc::machine m(options);
    const pc::hw_binding bound(m);
    hw::registers mode13 = {0x0013, 0, 0, 0};
    hw::video_bios(mode13);
    const struct {
        const char* what;
        void (*access)();
        uint64_t cost;
    } cases[] = {
        {"in", [] { hw::in_byte(pc::vga_port::input_status_1); }, 700},
        {"out", [] { hw::out_byte(pc::vga_port::dac_write_index, 0); }, 700},
        {"word out", [] { hw::out_word(pc::vga_port::sequencer_index, 0x0F02); }, 700},
        {"video read", [] { hw::video_read(0); }, 1100},
        {"video write", [] { hw::video_write(0, 1); }, 300},
        {"video word write", [] { hw::video_write_word(0, 0x0101); }, 300},
        {"fill 10 words", [] { hw::video_fill_words(0, 0, 10); }, 10 * 300},
        {"copy 10 bytes", [] { hw::video_copy_bytes(100, 0, 10); }, 10 * (1100 + 300)},
        {"fill 0 words", [] { hw::video_fill_words(0, 0, 0); }, 0},
        {"flags, vectors, BIOS",
         [] {
             hw::load_flags(0);
             hw::set_vector(0x60, hw::get_vector(0x60));
             hw::registers regs = {0x1007, 0, 0, 0};
             hw::video_bios(regs);
         },
         0},
    };
    for (const auto& c : cases) {
        const uint64_t before = m.now_ns();
        c.access();
        EXPECT_EQ(m.now_ns() - before, c.cost) << c.what;
    }
}

TEST(machine_test, block_operations_wrap_at_65536) {
    pc::machine m;
    const pc::hw_binding bound(m);
    hw::registers mode13 = {0x0013, 0, 0, 0};
    hw::video_bios(mode13);
    hw::video_fill_words(0xFFFE, 0x1234, 2);
    EXPECT_EQ(hw::video_read(0xFFFE), 0x34);
    EXPECT_EQ(hw::video_read(0xFFFF), 0x12);
    EXPECT_EQ(hw::video_read(0x0000), 0x34);
    EXPECT_EQ(hw::video_read(0x0001), 0x12);
    hw::video_copy_bytes(0xFFFF, 0x0000, 2);
    EXPECT_EQ(hw::video_read(0xFFFF), 0x34);
    EXPECT_EQ(hw::video_read(0x0000), 0x12);
}

TEST(machine_test, idle_jumps_to_the_next_event) {
    pc::machine m;
    const pc::hw_binding bound(m);
    std::vector<std::pair<uint64_t, uint64_t>> jumps;
    auto note_jump = [&](uint64_t from, uint64_t to) { jumps.emplace_back(from, to); };
    test::take_waits(m, note_jump);
    hw::disable_interrupts();  // no handler's accesses between the jumps
    m.key_at(5000000, 0x1E);
    hw::in_byte(0x61);
    // The end of frame f's 400 displayed lines.
    const auto display_end = [](uint64_t f) { return vga_timing::line_start_ns(f * 449 + 400); };
    const uint64_t expected[] = {
        5000000,  // the key
        display_end(0),   vga_timing::vsync_start_ns(0), vga_timing::vsync_end_ns(0),
        display_end(1),   vga_timing::vsync_start_ns(1), vga_timing::vsync_end_ns(1),
        display_end(2),   vga_timing::vsync_start_ns(2), vga_timing::vsync_end_ns(2),
        clocks_ns(65536),  // the BIOS's first timer tick
        display_end(3),   vga_timing::vsync_start_ns(3),
    };
    for (uint64_t t : expected) {
        const uint64_t from = m.now_ns();
        hw::idle();
        ASSERT_EQ(m.now_ns(), t);
        ASSERT_EQ(jumps.back(), std::make_pair(from, t));
    }
    EXPECT_EQ(jumps.size(), std::size(expected));
}

TEST(machine_test, idle_does_not_jump_past_a_due_event) {
    pc::machine m;
    const pc::hw_binding bound(m);
    hw::disable_interrupts();
    hw::in_byte(0x61);
    m.key_at(0, 0x1E);  // in the past: arrives now
    const uint64_t now = m.now_ns();
    hw::idle();
    EXPECT_EQ(m.now_ns(), now);
    EXPECT_TRUE(m.keyboard.holding);
    EXPECT_EQ(hw::in_byte(0x60), 0x1E);
}

TEST(machine_test, key_sent_by_the_idle_hook_shortens_the_jump) {
    pc::machine m;
    const pc::hw_binding bound(m);
    hw::disable_interrupts();
    auto send_key = [&](uint64_t from, uint64_t) { m.key_at(from + 1000, 0x01); };
    test::take_waits(m, send_key);
    hw::idle();
    EXPECT_EQ(m.now_ns(), 1000u);
    EXPECT_TRUE(m.keyboard.holding);
}

// Picture k is the frame that vertical sync k - 1 began, carries that
// sync's time and arrives once its line 399 is scanned.
TEST(machine_test, the_sink_gets_every_picture_once_its_last_line_is_drawn) {
    pc::machine m;
    const pc::hw_binding bound(m);
    std::vector<std::tuple<uint64_t, uint64_t, uint64_t>> seen;  // number, time, arrival
    auto take = [&](const pc::picture& p) { seen.emplace_back(p.number, p.time_ns, m.now_ns()); };
    test::take_pictures(m, take);
    while (seen.size() < 5) hw::idle();
    for (uint64_t k = 0; k < 5; ++k) {
        EXPECT_EQ(seen[k], std::make_tuple(k + 1, vga_timing::vsync_start_ns(k),
                                           vga_timing::line_start_ns((k + 1) * 449 + 400)));
    }
}

// What the window sleeps until: at every wait, whatever event it waits for
// (a key, a timer tick, the end of a retrace), the time the next picture
// arrives.
TEST(machine_test, every_wait_knows_when_the_next_picture_comes) {
    pc::machine m;
    const pc::hw_binding bound(m);
    EXPECT_EQ(m.next_picture_ns(), vga_timing::line_start_ns(449 + 400));
    for (uint64_t t = 1000000; t < 60000000; t += 7000000) m.key_at(t, 0x1E);
    std::vector<uint64_t> told;  // at each wait since the last picture
    uint64_t other_waits = 0, pictures = 0;
    auto note = [&](uint64_t, uint64_t to_ns) {
        told.push_back(m.next_picture_ns());
        if (to_ns < m.next_picture_ns()) ++other_waits;
    };
    auto take = [&](const pc::picture& p) {
        for (uint64_t t : told) EXPECT_EQ(t, m.now_ns()) << "picture " << p.number;
        told.clear();
        ++pictures;
    };
    test::take_waits(m, note);
    test::take_pictures(m, take);
    while (pictures < 4) hw::idle();
    EXPECT_GT(other_waits, 2 * pictures);  // keys and retrace ends between the pictures
}

// Pictures are scanned out only while a sink takes them; the sink can leave
// from inside its own call; a picture equal to the one before says so.
TEST(machine_test, pictures_are_scanned_out_for_a_sink_and_say_when_they_repeat) {
    pc::machine m;
    const pc::hw_binding bound(m);
    hw::registers mode13 = {0x0013, 0, 0, 0};
    hw::video_bios(mode13);
    std::vector<std::pair<uint8_t, bool>> seen;  // pixel 0, same_as_previous
    auto take = [&](const pc::picture& p) {
        seen.emplace_back(p.pixels[0], p.same_as_previous);
        if (seen.size() == 3) m.set_picture_sink(nullptr, nullptr);
    };
    test::take_pictures(m, take);
    const auto next_picture = [&] {
        const std::size_t frames = seen.size();
        while (seen.size() == frames) hw::idle();
    };
    next_picture();
    hw::video_write(0, 0x21);
    next_picture();
    next_picture();
    const std::vector<std::pair<uint8_t, bool>> expected = {{0x00, false}, {0x21, false}, {0x21, true}};
    EXPECT_EQ(seen, expected);

    // Nobody looks now; a sink that comes later sees what memory holds then.
    for (int i = 0; i < 5; ++i) hw::idle();
    hw::video_write(0, 0x37);
    std::vector<uint8_t> later;
    auto take_later = [&](const pc::picture& p) { later.push_back(p.pixels[0]); };
    test::take_pictures(m, take_later);
    while (later.empty()) hw::idle();
    EXPECT_EQ(later[0], 0x37);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(machine_test, power_off_ends_the_program_with_status_3) {
    const uint64_t off = 250000000;
    pc::machine_options options;
    options.power_off_ns = off;
    {
        pc::machine m(options);
        uint64_t last_picture = 0;
        auto take = [&](const pc::picture& p) { last_picture = p.time_ns; };
        test::take_pictures(m, take);
        EXPECT_EQ(program_status(m,
                                 [] {
                                     for (;;) hw::idle();
                                 }),
                  3);
        EXPECT_EQ(m.now_ns(), off);
        EXPECT_LT(last_picture, off);
        // Every picture drawn in full before it was shown: the last began at
        // most two frames (28.5 ms) before.
        EXPECT_GT(last_picture + 28600000, off);
    }
    {
        // Power-off on a vertical sync: an access ends just past it, and
        // that picture is never taken.
        options.power_off_ns = vga_timing::vsync_start_ns(5);
        pc::machine m(options);
        uint64_t pictures = 0;
        auto take = [&](const pc::picture&) { ++pictures; };
        test::take_pictures(m, take);
        EXPECT_EQ(program_status(m,
                                 [] {
                                     for (;;) hw::in_byte(pc::vga_port::input_status_1);
                                 }),
                  3);
        EXPECT_GE(m.now_ns(), options.power_off_ns);
        EXPECT_LT(m.now_ns(), options.power_off_ns + 1000);
        EXPECT_EQ(pictures, 5u);
    }
    {
        // Inside an interrupt handler as well; the machine is left consistent.
        pc::machine m(options);
        const pc::hw_binding bound(m);
        static void (*const spin)() = [] {
            for (;;) hw::in_byte(pc::vga_port::input_status_1);
        };
        hw::set_vector(0x08, hw::interrupt_entry(spin));
        EXPECT_EQ(program_status(m,
                                 [] {
                                     for (;;) hw::idle();
                                 }),
                  3);
        EXPECT_TRUE(m.interrupts_enabled());
        EXPECT_EQ(m.pic.isr, 0x01);  // the spinning handler never ended its interrupt
    }
}

TEST(machine_test, end_process_ends_the_program_with_its_status) {
    pc::machine m;
    const pc::hw_binding bound(m);
    for (int status : {0, 1, 255}) {
        try {
            hw::end_process(static_cast<uint8_t>(status));
            ADD_FAILURE() << "the program went on after end_process(" << status << ")";
        } catch (const pc::program_end& end) {
            EXPECT_EQ(end.status, status);
        }
    }
}

TEST(machine_test, a_binding_makes_its_machine_the_one_driven_until_it_ends) {
    pc::machine a;
    pc::machine b;
    EXPECT_EQ(pc::hw_machine(), nullptr);
    {
        const pc::hw_binding bound_a(a);
        EXPECT_EQ(pc::hw_machine(), &a);
        {
            const pc::hw_binding bound_b(b);
            EXPECT_EQ(pc::hw_machine(), &b);
            hw::out_byte(pc::vga_port::dac_write_index, 0);
        }
        EXPECT_EQ(pc::hw_machine(), &a);
    }
    EXPECT_EQ(pc::hw_machine(), nullptr);
    EXPECT_EQ(a.bus_accesses(), 0u);
    EXPECT_EQ(b.bus_accesses(), 1u);
}

TEST(machine_test, no_bound_machine_is_an_error_not_a_crash) {
    pc::machine m;
    EXPECT_EQ(pc::hw_machine(), nullptr);
    EXPECT_THROW(hw::in_byte(0x60), std::logic_error);
}

TEST(machine_test, console_heap_and_options_reach_the_program) {
    pc::machine_options options;
    options.memory_bytes = 12345;
    pc::machine m(options);
    const pc::hw_binding bound(m);
    std::string console;
    auto write = [&](const char* text, std::size_t length) { console.append(text, length); };
    test::take_console(m, write);
    hw::console_write("Needs a VGA.\n");
    hw::console_write("");
    EXPECT_EQ(console, "Needs a VGA.\n");
    uint8_t* start = nullptr;
    uint32_t size = 0;
    hw::heap_area(&start, &size);
    EXPECT_EQ(size, 12345u);
    ASSERT_NE(start, nullptr);
    std::memset(start, 0xAA, size);  // all of it is the program's
    EXPECT_EQ(m.options().memory_bytes, 12345u);
}

// The heap is the memory DOS gives the program less its code, data and
// stack; in virtual-8086 mode it ends with the program's 64 KiB segment.
TEST(machine_test, the_heap_is_what_the_program_leaves_of_its_memory) {
    struct heap_case {
        uint32_t memory_bytes, heap_start;
        bool virtual_8086;
        uint32_t heap_bytes;
    };
    const heap_case cases[] = {
        {648928, 18848, false, 630080},  // DOSBox's memory for CREDITS.COM
        {648928, 18848, true, 46688},    // the same under a memory manager
        {65536, 18848, false, 46688},    // --memory 64
        {40000, 18848, true, 21152},     // less than a segment: the block's end counts
        {18848, 18848, false, 0},        // nothing left
        {1024, 18848, false, 0},
    };
    for (const heap_case& c : cases) {
        pc::machine_options options;
        options.memory_bytes = c.memory_bytes;
        options.heap_start = c.heap_start;
        options.virtual_8086 = c.virtual_8086;
        pc::machine m(options);
        const pc::hw_binding bound(m);
        uint8_t* start = nullptr;
        uint32_t size = 1;
        hw::heap_area(&start, &size);
        EXPECT_EQ(size, c.heap_bytes) << c.memory_bytes << " bytes, v86 " << c.virtual_8086;
    }
}

// The BIOS's own handlers run while the vector table points at them.

void COUNTING_TIMER_HANDLER() { hw::out_byte(0x20, 0x20); }

TEST(machine_test, bios_time_of_day_stands_still_under_the_program_handler) {
    pc::machine m;
    const pc::hw_binding bound(m);
    EXPECT_EQ(hw::get_vector(0x08), 0xF000FEA5u);
    auto idle_until = [&](uint64_t t) {
        while (m.now_ns() < t) hw::idle();
    };
    idle_until(clocks_ns(10 * 65536));
    EXPECT_EQ(m.bios.timer_ticks, 10u);
    const uint32_t bios_vector = hw::get_vector(0x08);
    hw::set_vector(0x08, hw::interrupt_entry(COUNTING_TIMER_HANDLER));
    idle_until(clocks_ns(30 * 65536));
    EXPECT_EQ(m.bios.timer_ticks, 10u);
    EXPECT_EQ(m.pic.isr, 0);  // the program's handler ended its interrupts
    hw::set_vector(0x08, bios_vector);
    idle_until(clocks_ns(35 * 65536));
    EXPECT_EQ(m.bios.timer_ticks, 15u);
}

TEST(machine_test, bios_time_of_day_passes_midnight) {
    pc::machine m;
    const pc::hw_binding bound(m);
    m.bios.timer_ticks = pc::bios_data::ticks_per_day - 1;
    while (m.bios.timer_ticks != 0) hw::idle();
    EXPECT_TRUE(m.bios.midnight);
}

std::vector<uint8_t> program_keys;

void PROGRAM_KEYBOARD_HANDLER() {
    program_keys.push_back(hw::in_byte(0x60));
    const uint8_t control = hw::in_byte(0x61);
    hw::out_byte(0x61, control | 0x80);
    hw::out_byte(0x61, control);
    hw::out_byte(0x20, 0x20);
}

TEST(machine_test, keys_reach_the_bios_buffer_until_the_program_handler_takes_them) {
    pc::machine m;
    const pc::hw_binding bound(m);
    EXPECT_EQ(hw::get_vector(0x09), 0xF000E987u);
    program_keys.clear();
    auto keys_now = [&](std::vector<uint8_t> bytes) {
        const uint64_t arrival = m.now_ns() + 1000000;
        for (uint8_t b : bytes) m.key_at(arrival, b);
        while (m.now_ns() <= arrival) hw::idle();
    };
    keys_now({0x1E, 0x9E});
    EXPECT_EQ(std::vector<uint8_t>(m.bios.keyboard_buffer.begin(), m.bios.keyboard_buffer.end()),
              (std::vector<uint8_t>{0x1E, 0x9E}));
    const uint32_t bios_vector = hw::get_vector(0x09);
    hw::set_vector(0x09, hw::interrupt_entry(PROGRAM_KEYBOARD_HANDLER));
    keys_now({0x01, 0x81});
    EXPECT_EQ(m.bios.keyboard_buffer.size(), 2u);
    EXPECT_EQ(program_keys, (std::vector<uint8_t>{0x01, 0x81}));
    hw::set_vector(0x09, bios_vector);
    keys_now(std::vector<uint8_t>(20, 0x39));
    EXPECT_EQ(m.bios.keyboard_buffer.size(), pc::bios_data::keyboard_buffer_size);  // full: the rest dropped
    EXPECT_EQ(m.keyboard.waiting.size(), 0u);
}

// The retrace-locked tick as the program makes it: the timer handler waits
// for the vertical retrace and restarts a period slightly shorter than a
// frame from there.
std::vector<uint64_t> locked_ticks;

void wait_for_retrace_start() {
    while (!(hw::in_byte(pc::vga_port::input_status_1) & 0x08)) hw::idle();
}

void program_tick_period() {
    hw::out_byte(0x43, 0x34);
    hw::out_byte(0x40, 0xBC);
    hw::out_byte(0x40, 0x40);
}

void RETRACE_TIMER_HANDLER() {
    locked_ticks.push_back(pc::hw_machine()->now_ns());
    wait_for_retrace_start();
    program_tick_period();
    hw::out_byte(0x20, 0x20);
}

TEST(machine_test, retrace_locked_timer_ticks_once_per_frame) {
    pc::machine m;
    const pc::hw_binding bound(m);
    locked_ticks.clear();
    hw::disable_interrupts();
    hw::set_vector(0x08, hw::interrupt_entry(RETRACE_TIMER_HANDLER));
    while (hw::in_byte(pc::vga_port::input_status_1) & 0x08) hw::idle();
    wait_for_retrace_start();
    program_tick_period();
    hw::enable_interrupts();
    std::vector<uint64_t> pictures;
    auto take = [&](const pc::picture& p) { pictures.push_back(p.time_ns); };
    test::take_pictures(m, take);
    while (pictures.size() < 200) hw::idle();
    ASSERT_EQ(locked_ticks.size(), pictures.size());
    for (size_t k = 0; k < pictures.size(); ++k) {
        // Each tick comes shortly before the picture it waits for.
        EXPECT_LT(locked_ticks[k], pictures[k]) << k;
        EXPECT_GT(locked_ticks[k] + 500000, pictures[k]) << k;
    }
}

void FIRST_HANDLER() {}
void SECOND_HANDLER() {}

TEST(machine_test, interrupt_entries_are_stable_and_apart_from_the_bios) {
    pc::machine m;
    const pc::hw_binding bound(m);
    std::vector<uint32_t> bios_values(256);
    for (int n = 0; n < 256; ++n) bios_values[n] = hw::get_vector(static_cast<uint8_t>(n));
    const uint32_t first = hw::interrupt_entry(FIRST_HANDLER);
    const uint32_t second = hw::interrupt_entry(SECOND_HANDLER);
    EXPECT_NE(first, second);
    EXPECT_EQ(hw::interrupt_entry(FIRST_HANDLER), first);
    for (uint32_t entry : {first, second})
        EXPECT_EQ(std::count(bios_values.begin(), bios_values.end(), entry), 0) << std::hex << entry;
    EXPECT_THROW(hw::interrupt_entry(nullptr), pc::machine_error);
}

TEST(machine_test, same_inputs_give_the_same_run) {
    auto run = [] {
        pc::machine m;
        const pc::hw_binding bound(m);
        std::vector<uint64_t> log;
        auto take = [&](const pc::picture& p) { log.push_back(p.time_ns); };
        test::take_pictures(m, take);
        m.key_at(7000000, 0x01);
        hw::out_byte(0x43, 0x34);
        hw::out_byte(0x40, 0xBC);
        hw::out_byte(0x40, 0x40);
        while (m.now_ns() < 100000000) {
            hw::in_byte(pc::vga_port::input_status_1);
            if (m.bios.timer_ticks & 1) hw::idle();
            log.push_back(m.now_ns() ^ m.bios.timer_ticks);
        }
        return log;
    };
    EXPECT_EQ(run(), run());
}

}  // namespace
