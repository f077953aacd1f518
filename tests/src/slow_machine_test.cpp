// The credits on slower processors (the --speed option's instruction time).
// Every picture is the next frame's, never a display start half old and half
// new. Where a frame's work fits in two tick periods, each stays exactly two
// retraces, also where the work takes about one period and so ends on either
// side of a tick. Slower still, with the request that installing the timer
// raises when the BIOS's square wave is low, as it is half the time on a real
// PC: a handler that waits for the retrace without a bound locks these
// machines up; the program must instead go on at the pace the machine holds
// and end on Esc.
#include "program_test_support.h"

#include <vector>

#include "hw/pc/interrupt_vectors.h"
#include "tests/machine_sinks.h"

namespace {

using pc::vga_timing;

// Instructions per millisecond, as DOSBox's cycles count them, as the time of
// one instruction.
uint32_t instruction_ns(uint32_t cycles) { return (1'000'000 + cycles / 2) / cycles; }

struct pace_case {
    const char* name;
    uint32_t cycles;         // 0: the program's code takes no time
    uint64_t most_retraces;  // 2: the full pace
};

class full_pace_test : public program_test, public ::testing::WithParamInterface<pace_case> {};

TEST_P(full_pace_test, every_picture_is_the_next_frames_and_stays_two_retraces_where_the_work_fits) {
    pc::machine_options options;
    options.speed.instruction_ns = GetParam().cycles ? instruction_ns(GetParam().cycles) : 0;
    options.power_off_ns = 8'000'000'000;
    boot(options);
    install_default_font();

    // Each display start the VGA took and for how many retraces; a start
    // taken half old and half new would be none of the frames' starts.
    std::vector<std::pair<uint16_t, uint64_t>> shown;
    auto take = [&](const pc::picture&) {
        uint16_t start = machine->vga.display_start;
        if (shown.empty() || shown.back().first != start) shown.push_back({start, 0});
        ++shown.back().second;
    };
    test::take_pictures(*machine, take);
    EXPECT_EQ(run_credits_program(), 3);

    // Entry 0 is the set-up's page 0 from its top; the last may be cut short
    // by the power-off.
    ASSERT_GT(shown.size(), 200u);
    for (size_t f = 1; f + 1 < shown.size(); ++f) {
        uint16_t page = f % 2 ? 0x8000 : 0x0000;
        ASSERT_EQ(shown[f].first, static_cast<uint16_t>(page + ((f % 200) + 1) * 80)) << "picture " << f;
        EXPECT_GE(shown[f].second, 2u) << "picture after frame " << f;
        EXPECT_LE(shown[f].second, GetParam().most_retraces) << "picture after frame " << f;
    }
}

// At 3500 cycles a frame's work takes about one tick period: flipped as soon
// as it was done, 17 pictures in 8 s stayed one or three retraces.
// At 1290 and 1220 some frames take longer than two periods, and flips fall
// near a tick: at 1220 a start was taken half old and half new when the
// tick could come between its two writes.
INSTANTIATE_TEST_SUITE_P(speeds, full_pace_test,
                         ::testing::Values(pace_case{"host", 0, 2}, pace_case{"cycles3500", 3500, 2},
                                           pace_case{"cycles3000", 3000, 2}, pace_case{"cycles2700", 2700, 2},
                                           pace_case{"cycles2000", 2000, 2}, pace_case{"cycles1500", 1500, 2},
                                           pace_case{"cycles1290", 1290, 3}, pace_case{"cycles1220", 1220, 3}),
                         [](const ::testing::TestParamInfo<pace_case>& info) { return std::string(info.param.name); });

struct speed_case {
    const char* name;
    uint32_t instruction_ns;
    uint64_t most_retraces;  // the longest a picture may stay at this speed
};

class slow_machine_test : public program_test, public ::testing::WithParamInterface<speed_case> {};

TEST_P(slow_machine_test, pictures_keep_coming_and_esc_ends_the_run_with_everything_restored) {
    const uint64_t esc_ns = 6'000'000'000;
    pc::machine_options options;
    options.speed.instruction_ns = GetParam().instruction_ns;
    options.power_off_ns = 12'000'000'000;
    boot(options);
    install_default_font();
    const uint32_t timer_vector = machine->vectors.entry[0x08];
    const uint32_t keyboard_vector = machine->vectors.entry[0x09];

    // Start the program in the low half of the BIOS's 55 ms square wave: its
    // handler installation then raises a request with no retrace near.
    idle_until(30'000'000);
    ASSERT_FALSE(machine->timer.out_high(machine->now_ns()));

    // Retraces each picture (display start) stayed, up to the Esc.
    std::vector<uint64_t> held;
    uint16_t start = machine->vga.display_start;
    auto take = [&](const pc::picture& picture) {
        if (picture.time_ns > esc_ns) return;
        if (machine->vga.display_start != start || held.empty()) {
            start = machine->vga.display_start;
            held.push_back(0);
        }
        ++held.back();
    };
    test::take_pictures(*machine, take);
    machine->key_at(esc_ns, 0x01);
    machine->key_at(esc_ns + 50'000'000, 0x81);
    int status = run_credits_program();
    uint64_t ended_ns = machine->now_ns();

    EXPECT_EQ(status, 0) << "the run did not end on Esc";
    EXPECT_LT(ended_ns, esc_ns + 1'000'000'000) << "Esc took more than a second";
    // The set-up's pictures and the one cut by the Esc aside, the frames come
    // at the machine's pace, never stalling.
    ASSERT_GT(held.size(), 40u);
    for (size_t i = 2; i + 1 < held.size(); ++i) {
        EXPECT_GE(held[i], 2u) << "picture " << i;
        EXPECT_LE(held[i], GetParam().most_retraces) << "picture " << i;
    }
    EXPECT_EQ(machine->vectors.entry[0x08], timer_vector);
    EXPECT_EQ(machine->vectors.entry[0x09], keyboard_vector);
    EXPECT_EQ(machine->timer.period, 65536u);
    EXPECT_EQ(machine->timer.mode, 2);
}

// 386sx16 is the slowest named speed; at 1000 instructions per ms (DOSBox's
// cycles=1000) and below, an unbounded wait for the retrace locks up for good.
INSTANTIATE_TEST_SUITE_P(speeds, slow_machine_test,
                         ::testing::Values(speed_case{"host", 0, 2}, speed_case{"386sx16", 325, 3},
                                           speed_case{"cycles1000", 1000, 6}, speed_case{"cycles600", 1667, 10}),
                         [](const ::testing::TestParamInfo<speed_case>& info) { return std::string(info.param.name); });

}  // namespace
