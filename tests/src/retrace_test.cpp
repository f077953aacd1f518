// The retrace-locked timer, wait_for_retrace and the keyboard handler, at
// exact virtual times on the emulated PC.
#include "program_test_support.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "hw/pc/interrupt_vectors.h"
#include "std/ports.h"
#include "std/std.h"
#include "tests/machine_sinks.h"

namespace {

using pc::vga_timing;

// A tick is seen by the program as soon as the handler returns, which is
// when it has restarted the timer at the start of vertical sync.
const uint64_t handler_slack_ns = 20'000;

uint64_t frame_period_ns() { return vga_timing::vsync_start_ns(1) - vga_timing::vsync_start_ns(0); }

class retrace_test : public program_test {
protected:
    void expect_at_vsync(uint64_t time_ns, uint64_t frame, const char* what) {
        EXPECT_GE(time_ns, vga_timing::vsync_start_ns(frame)) << what;
        EXPECT_LT(time_ns, vga_timing::vsync_start_ns(frame) + handler_slack_ns) << what;
    }
};

TEST_F(retrace_test, the_count_advances_once_per_frame_at_the_start_of_vertical_sync) {
    std::vector<uint64_t> seen;
    run([&] {
        enable_retrace_timer();
        BYTE last = bRetrace_Count;
        while (seen.size() < 300) {
            idle_wait();
            if (bRetrace_Count != last) {
                EXPECT_EQ(bRetrace_Count, static_cast<BYTE>(last + 1));
                last = bRetrace_Count;
                seen.push_back(machine->now_ns());
            }
        }
        disable_retrace_timer();
    });
    uint64_t first = frame_at(seen[0]);
    for (size_t i = 0; i < seen.size(); ++i) expect_at_vsync(seen[i], first + i, "tick");
    EXPECT_EQ(machine->timer.period, 65536u);
}

TEST_F(retrace_test, wait_for_retrace_returns_on_the_tick_its_rule_gives) {
    struct {
        BYTE retraces;
        double frames_after_last_return;  // when the call is made
        uint64_t returns_on_tick;         // counted from the last return
    } cases[] = {
        {0, 0.0, 1}, {1, 0.0, 1}, {0, 0.5, 1}, {1, 0.5, 1}, {0, 1.5, 2}, {1, 1.5, 2},
        {2, 0.0, 2}, {2, 0.5, 2}, {2, 1.5, 2}, {2, 2.5, 3}, {3, 1.5, 3}, {5, 0.5, 5},
    };
    run([&] {
        enable_retrace_timer();
        wait_for_retrace(1);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "n " << int(c.retraces) << " after " << c.frames_after_last_return);
            uint64_t last_return = frame_at(machine->now_ns());
            idle_until(vga_timing::vsync_start_ns(last_return) +
                       static_cast<uint64_t>(c.frames_after_last_return * frame_period_ns()));
            wait_for_retrace(c.retraces);
            expect_at_vsync(machine->now_ns(), last_return + c.returns_on_tick, "return");
            EXPECT_EQ(bRetrace_Count, 0);
        }
        disable_retrace_timer();
    });
}

// The frame loop's wait before the flip: for the first tick counted since
// the last reset, keeping the count, so that the next wait_for_retrace(2)
// returns on tick 2 whether the flip came before tick 1 or after it.
TEST_F(retrace_test, wait_until_counted_waits_for_the_nth_tick_since_the_reset_and_keeps_the_count) {
    struct {
        BYTE retraces;
        double frames_after_last_return;  // when the call is made
        uint64_t returns_on_tick;         // counted from the last return; 0: at once
        BYTE count;                       // bRetrace_Count on return
    } cases[] = {
        {1, 0.5, 1, 1}, {1, 1.5, 0, 1}, {1, 2.5, 0, 2}, {2, 0.5, 2, 2}, {2, 1.5, 2, 2}, {0, 0.5, 0, 0},
    };
    run([&] {
        enable_retrace_timer();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "n " << int(c.retraces) << " after " << c.frames_after_last_return);
            wait_for_retrace(1);
            uint64_t last_return = frame_at(machine->now_ns());
            uint64_t call = vga_timing::vsync_start_ns(last_return) +
                            static_cast<uint64_t>(c.frames_after_last_return * frame_period_ns());
            idle_until(call);
            wait_until_counted(c.retraces);
            if (c.returns_on_tick == 0)
                EXPECT_LT(machine->now_ns(), call + handler_slack_ns) << "waited";
            else
                expect_at_vsync(machine->now_ns(), last_return + c.returns_on_tick, "return");
            EXPECT_EQ(bRetrace_Count, c.count);
            if (c.count < 2) {
                wait_for_retrace(2);
                expect_at_vsync(machine->now_ns(), last_return + 2, "the next wait_for_retrace(2)");
            }
        }
        disable_retrace_timer();
    });
}

TEST_F(retrace_test, the_count_wraps_to_0_after_256_ticks) {
    run([&] {
        enable_retrace_timer();
        wait_for_retrace(1);
        uint64_t start = frame_at(machine->now_ns());
        idle_until(vga_timing::vsync_start_ns(start + 255) + 1'000'000);
        EXPECT_EQ(bRetrace_Count, 255);
        idle_until(vga_timing::vsync_start_ns(start + 256) + 1'000'000);
        EXPECT_EQ(bRetrace_Count, 0);
        disable_retrace_timer();
    });
}

TEST_F(retrace_test, the_bios_time_of_day_stands_still_while_the_timer_is_installed) {
    run([&] {
        idle_until(100'000'000);
        uint32_t before = machine->bios.timer_ticks;
        EXPECT_GT(before, 0u);
        enable_retrace_timer();
        idle_until(machine->now_ns() + 500'000'000);
        EXPECT_EQ(machine->bios.timer_ticks, before);
        disable_retrace_timer();
        idle_until(machine->now_ns() + 500'000'000);
        EXPECT_GT(machine->bios.timer_ticks, before);
    });
}

TEST_F(retrace_test, disabling_twice_puts_back_the_same_vectors_and_the_standard_rate) {
    run([&] {
        enable_retrace_timer();
        enable_keyboard_handler();
        EXPECT_NE(machine->vectors.entry[0x08], pc::bios_entry::timer);
        EXPECT_NE(machine->vectors.entry[0x09], pc::bios_entry::keyboard);
        EXPECT_EQ(machine->timer.period, 0x40BCu);
        for (int i = 0; i < 2; ++i) {
            disable_retrace_timer();
            disable_keyboard_handler();
            EXPECT_EQ(machine->vectors.entry[0x08], pc::bios_entry::timer);
            EXPECT_EQ(machine->vectors.entry[0x09], pc::bios_entry::keyboard);
            EXPECT_EQ(machine->timer.mode, 2);
            EXPECT_EQ(machine->timer.period, 65536u);
        }
    });
}

// A card whose retrace bit never changes must not hang start-up or the
// handler: the waits give up and the timer runs free.
TEST_F(retrace_test, a_retrace_bit_that_never_changes_does_not_hang) {
    for (uint8_t stuck : {uint8_t(0x00), uint8_t(0x08)}) {
        boot();
        machine->bus.map(
            INPUT_STATUS_1, INPUT_STATUS_1, &stuck, [](void* value, uint16_t) { return *static_cast<uint8_t*>(value); },
            nullptr);
        run([&] {
            enable_retrace_timer();
            EXPECT_EQ(machine->timer.period, 0x40BCu);
            wait_for_retrace(1);
            disable_retrace_timer();
        });
        EXPECT_EQ(machine->vectors.entry[0x08], pc::bios_entry::timer) << int(stuck);
    }
}

TEST_F(retrace_test, a_tick_taken_after_its_retrace_counts_that_frame_and_the_next_comes_in_time) {
    std::vector<uint64_t> seen;
    uint64_t frame = 0;
    run([&] {
        enable_retrace_timer();
        wait_for_retrace(1);
        frame = frame_at(machine->now_ns()) + 1;
        // Interrupts held off from before the tick of the next frame until
        // its retrace has begun and ended.
        idle_until(vga_timing::vsync_start_ns(frame) - 1'000'000);
        hw::disable_interrupts();
        idle_until(vga_timing::vsync_end_ns(frame) + 100'000);
        BYTE before = bRetrace_Count;
        hw::enable_interrupts();
        EXPECT_EQ(bRetrace_Count, static_cast<BYTE>(before + 1)) << "the late tick did not count its frame at once";
        BYTE last = bRetrace_Count;
        while (seen.size() < 5) {
            idle_wait();
            if (bRetrace_Count != last) {
                last = bRetrace_Count;
                seen.push_back(machine->now_ns());
            }
        }
        disable_retrace_timer();
    });
    for (size_t i = 0; i < seen.size(); ++i) expect_at_vsync(seen[i], frame + 1 + i, "tick after the late one");
}

TEST_F(retrace_test, keyboard_bytes_reach_the_handler_and_not_the_bios) {
    run([&] {
        enable_keyboard_handler();
        bKey_Code = 0;
        blKey_Pressed = 0;
        uint64_t now = machine->now_ns();
        machine->key_at(now + 1'000'000, 0x01);
        idle_until(now + 2'000'000);
        EXPECT_EQ(bKey_Code, 0x01);
        EXPECT_EQ(blKey_Pressed, 1);

        // Released before the next look: only the break code is left.
        blKey_Pressed = 0;
        machine->key_at(now + 3'000'000, 0x81);
        machine->key_at(now + 4'000'000, 0x1C);
        machine->key_at(now + 5'000'000, 0x9C);
        idle_until(now + 6'000'000);
        EXPECT_EQ(bKey_Code, 0x9C);
        EXPECT_EQ(blKey_Pressed, 1) << "releases count as key bytes too";
        EXPECT_TRUE(machine->bios.keyboard_buffer.empty());

        disable_keyboard_handler();
        machine->key_at(machine->now_ns() + 1'000'000, 0x1E);
        idle_until(machine->now_ns() + 2'000'000);
        EXPECT_EQ(bKey_Code, 0x9C);
        EXPECT_FALSE(machine->bios.keyboard_buffer.empty());
    });
}

TEST_F(retrace_test, lock_keyboard_masks_irq1_only) {
    run([&] {
        uint8_t before = machine->pic.imr;
        lock_keyboard();
        EXPECT_EQ(machine->pic.imr, before | 0x02);
        unlock_keyboard();
        EXPECT_EQ(machine->pic.imr, before & 0xFD);
    });
}

TEST_F(retrace_test, raster_meter_turns_colour_0_white_and_black) {
    run([&] {
        raster_meter(1);
        EXPECT_EQ(machine->vga.dac.colour[0][0], 63);
        EXPECT_EQ(machine->vga.dac.colour[0][2], 63);
        raster_meter(0);
        EXPECT_EQ(machine->vga.dac.colour[0][1], 0);
    });
}

// raster_meter around a piece of work on the modelled machine: colour 0
// (the whole picture here) is white from the line where the work began,
// for the work's length over the line time, within one line; the band
// grows on a slower bus and with slower instructions.
TEST_F(retrace_test, raster_meter_shows_a_band_as_long_as_the_work) {
    struct {
        const char* name;
        pc::bus_profile bus;
        uint32_t instruction_ns;
    } cases[] = {
        {"16-bit ISA, host speed", {1000, 500, 1000}, 0},
        {"8-bit ISA, host speed", {1500, 1000, 2000}, 0},
        {"16-bit ISA, 386SX at 16 MHz", {1000, 500, 1000}, 325},
        {"local bus, 486DX at 33 MHz", {250, 100, 200}, 103},
    };
    constexpr int reads = 2000;  // the work: port reads
    constexpr unsigned first_line = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pc::machine_options options;
        options.bus = c.bus;
        options.speed.instruction_ns = c.instruction_ns;
        boot(options);
        std::vector<std::unique_ptr<pc::picture>> pictures;
        auto take = [&](const pc::picture& p) { pictures.push_back(std::make_unique<pc::picture>(p)); };
        test::take_pictures(*machine, take);
        const uint64_t frame = 10;
        uint64_t began_ns = 0, ended_ns = 0;
        run([&] {
            set_bios_mode(0x13);  // every pixel colour 0
            // raster_meter(1) changes colour 0 with its fourth access.
            const uint64_t access_ns = c.bus.port_ns + 5u * c.instruction_ns;
            idle_until(vga_timing::line_start_ns(frame * vga_timing::lines_per_frame + first_line) - 3 * access_ns -
                       2 * c.instruction_ns);
            raster_meter(1);
            began_ns = machine->now_ns();
            for (int i = 0; i < reads; ++i) hw::in_byte(0x61);
            ended_ns = machine->now_ns();
            raster_meter(0);
            while (pictures.size() < frame + 1) idle_wait();
        });
        const pc::picture& p = *pictures.at(frame - 1);
        ASSERT_EQ(p.number, frame);  // the frame begun by vertical sync `frame` - 1
        // Where colour 0 is white: from (row, x) to (row, x) in picture
        // positions; the picture shows the even lines.
        std::vector<bool> white(320 * 200);
        p.for_each_colour_run([&](uint32_t first, uint32_t end, const uint8_t* table) {
            for (uint32_t k = first; k < end; ++k) white[k] = table[3 * p.pixels[k]] == 63;
        });
        const long top = std::find(white.begin(), white.end(), true) - white.begin();
        const long bottom = std::find(white.begin() + top, white.end(), false) - white.begin();
        ASSERT_LT(top, 320 * 200);
        ASSERT_LT(bottom, 320 * 200);
        EXPECT_EQ(std::find(white.begin() + bottom, white.end(), true), white.end());  // one band
        // In lines: a pixel is 1/400 of a line; a band ending at the start of
        // a row ended in the line before it, between its start and end.
        const double line_ns = 1e9 / vga_timing::line_hz;
        const auto line_of = [](long position) { return 2.0 * (position / 320) + (position % 320) / 400.0; };
        const double start = line_of(top);
        const double end = bottom % 320 == 0 ? line_of(bottom) - 0.5 : line_of(bottom);
        const double work_lines = static_cast<double>(reads) * (c.bus.port_ns + 5.0 * c.instruction_ns) / line_ns;
        EXPECT_NEAR(start, first_line, 1.0);
        EXPECT_NEAR(end - start, work_lines, 1.0) << "the work took " << (ended_ns - began_ns) << " ns";
    }
}

}  // namespace
