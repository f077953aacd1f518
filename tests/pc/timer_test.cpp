// Timer channel 0 driven through ports 40h/43h as the program drives it; the
// period ends are seen as IRQ0 handler entries, at exact virtual times.
#include <gtest/gtest.h>

#include <vector>

#include "hw/hw.h"
#include "hw/pc/hw_pc.h"
#include "hw/pc/machine.h"

namespace {

// ceil(clocks * 1e9 / 1193182), computed here independently of the timer.
uint64_t clocks_ns(uint64_t clocks) {
    const unsigned __int128 product = static_cast<unsigned __int128>(clocks) * 1000000000u;
    return static_cast<uint64_t>((product + 1193182 - 1) / 1193182);
}

std::vector<uint64_t> ticks;  // virtual time of every IRQ0 handler entry

void TIMER_HANDLER() {
    ticks.push_back(pc::hw_machine()->now_ns());
    hw::out_byte(0x20, 0x20);
}

class timer_test : public ::testing::Test {
protected:
    void SetUp() override {
        ticks.clear();
        hw::set_vector(0x08, hw::interrupt_entry(TIMER_HANDLER));
    }

    // Idles until `count` more ticks have arrived.
    void wait_ticks(size_t count) {
        const size_t target = ticks.size() + count;
        while (ticks.size() < target) hw::idle();
    }

    // Writes control word and count bytes; returns the time of the last
    // write, when the count is loaded.
    uint64_t program(uint8_t control, std::vector<uint8_t> count) {
        hw::out_byte(0x43, control);
        uint64_t loaded = 0;
        for (uint8_t byte : count) {
            loaded = m.now_ns();
            hw::out_byte(0x40, byte);
        }
        return loaded;
    }

    pc::machine m;
    const pc::hw_binding bound{m};
};

TEST_F(timer_test, power_on_rate_is_65536_clocks_from_time_zero) {
    wait_ticks(3);
    EXPECT_EQ(ticks[0], clocks_ns(65536));
    EXPECT_EQ(ticks[1], clocks_ns(2 * 65536));
    EXPECT_EQ(ticks[2], clocks_ns(3 * 65536));
}

TEST_F(timer_test, rate_generator_periods_do_not_drift) {
    const uint64_t loaded = program(0x34, {0xBC, 0x40});
    wait_ticks(1000);
    for (uint64_t k = 1; k <= 1000; ++k) ASSERT_EQ(ticks[k - 1], loaded + clocks_ns(k * 16572)) << "period " << k;
}

struct count_case {
    uint8_t control;
    std::vector<uint8_t> count;
    uint64_t clocks;
};

TEST_F(timer_test, control_word_and_count_give_the_period) {
    const count_case cases[] = {
        {0x34, {0xBC, 0x40}, 16572},  // mode 2, low then high byte
        {0x34, {0x00, 0x00}, 65536},  // 0 is 65536
        {0x36, {0x00, 0x10}, 4096},   // mode 3 has the same period
        {0x14, {0x80}, 128},          // low byte only
        {0x24, {0x02}, 512},          // high byte only
        {0x35, {0x00, 0x10}, 1000},   // BCD 1000
        {0x35, {0x00, 0x00}, 10000},  // BCD 0 is 10000
        {0x3C, {0x00, 0x01}, 256},    // mode 6 is mode 2
    };
    for (const count_case& c : cases) {
        ticks.clear();
        const uint64_t loaded = program(c.control, c.count);
        wait_ticks(2);
        EXPECT_EQ(ticks[0], loaded + clocks_ns(c.clocks)) << "control " << int(c.control);
        EXPECT_EQ(ticks[1], loaded + clocks_ns(2 * c.clocks)) << "control " << int(c.control);
    }
}

TEST_F(timer_test, new_count_after_control_word_restarts_the_period) {
    const uint64_t first = program(0x34, {0xBC, 0x40});
    while (m.now_ns() < first + 5000000) hw::in_byte(0x61);
    const uint64_t second = program(0x34, {0xBC, 0x40});
    wait_ticks(2);
    EXPECT_EQ(ticks[0], second + clocks_ns(16572));
    EXPECT_EQ(ticks[1], second + clocks_ns(2 * 16572));
}

TEST_F(timer_test, control_word_stops_the_channel_until_the_whole_count) {
    hw::out_byte(0x43, 0x34);
    hw::out_byte(0x40, 0xBC);
    while (m.now_ns() < 200000000) hw::idle();
    EXPECT_TRUE(ticks.empty());
    const uint64_t loaded = m.now_ns();
    hw::out_byte(0x40, 0x40);
    wait_ticks(1);
    EXPECT_EQ(ticks[0], loaded + clocks_ns(16572));
}

TEST_F(timer_test, count_alone_takes_effect_at_the_next_reload) {
    const uint64_t loaded = program(0x34, {0xBC, 0x40});
    hw::out_byte(0x40, 0x00);
    hw::out_byte(0x40, 0x00);
    wait_ticks(3);
    EXPECT_EQ(ticks[0], loaded + clocks_ns(16572));
    EXPECT_EQ(ticks[1], loaded + clocks_ns(16572 + 65536));
    EXPECT_EQ(ticks[2], loaded + clocks_ns(16572 + 2 * 65536));
}

TEST_F(timer_test, one_shot_mode_ends_one_period_only) {
    const uint64_t loaded = program(0x30, {0x00, 0x10});  // mode 0, 4096
    while (m.now_ns() < 500000000) hw::idle();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0], loaded + clocks_ns(4096));
}

TEST_F(timer_test, other_channels_leave_channel_0_running) {
    const uint64_t loaded = program(0x34, {0xBC, 0x40});
    hw::out_byte(0x43, 0xB6);  // channel 2, the speaker
    hw::out_byte(0x43, 0x00);  // channel 0 counter latch
    wait_ticks(1);
    EXPECT_EQ(ticks[0], loaded + clocks_ns(16572));
}

// Reads the count as a program does: latched (control word 00h) or live,
// low byte then high byte.
uint16_t read_count(bool latch) {
    if (latch) hw::out_byte(0x43, 0x00);
    uint16_t low = hw::in_byte(0x40);
    return static_cast<uint16_t>(low | hw::in_byte(0x40) << 8);
}

TEST_F(timer_test, the_count_reads_back_as_the_clocks_left_in_the_period) {
    const uint64_t loaded = program(0x34, {0xBC, 0x40});
    // Latched at moments across a period and into the next; the reads after
    // the latch take time themselves, the latched count does not move.
    for (uint64_t moment : {0, 1, 453, 8000, 16571, 16572, 16672}) {
        while (m.now_ns() < loaded + clocks_ns(moment)) hw::in_byte(0x80);
        const uint64_t at = m.now_ns();
        const uint16_t count = read_count(true);
        const uint64_t clocks = (at - loaded) * 1193182 / 1000000000;
        EXPECT_EQ(count, static_cast<uint16_t>(16572 - clocks % 16572)) << "clock " << clocks;
    }
    // Unlatched, the count keeps running between the two reads.
    EXPECT_LT(read_count(false), 16572);
}

TEST_F(timer_test, a_control_word_raises_irq0_only_when_the_square_wave_is_low) {
    // Power-on: mode 3, 65536 clocks, high for the first half.
    while (m.now_ns() < clocks_ns(65536 / 2) - 5000) hw::in_byte(0x80);
    hw::disable_interrupts();
    program(0x34, {0xBC, 0x40});
    EXPECT_EQ(m.pic.irr & 1, 0) << "a control word in the high half raised a request";
    hw::enable_interrupts();

    pc::machine low_half;
    const pc::hw_binding bound_low_half(low_half);
    hw::set_vector(0x08, hw::interrupt_entry(TIMER_HANDLER));
    while (low_half.now_ns() < clocks_ns(65536 / 2) + 5000) hw::in_byte(0x80);
    ticks.clear();
    hw::disable_interrupts();
    hw::out_byte(0x43, 0x34);
    EXPECT_EQ(low_half.pic.irr & 1, 1) << "the rising OUT raised no request";
    hw::out_byte(0x40, 0xBC);
    hw::out_byte(0x40, 0x40);
    hw::enable_interrupts();
    EXPECT_EQ(ticks.size(), 1u) << "the request is taken when interrupts are enabled";
}

}  // namespace
