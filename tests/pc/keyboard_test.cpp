// Keyboard bytes reach port 60h through IRQ1, one interrupt per byte, in the
// order they arrived, with the acknowledge on port 61h bit 7 letting the
// next one in.
#include <gtest/gtest.h>

#include <vector>

#include "hw/hw.h"
#include "hw/pc/hw_pc.h"
#include "hw/pc/machine.h"

namespace {

// Pairs each byte the handler read with the machine time at handler entry, so a test can check
// both the order and the timing; equality needs both to match.
struct received {
    uint8_t byte;
    uint64_t time_ns;
    bool operator==(const received& o) const { return byte == o.byte && time_ns == o.time_ns; }
};
std::vector<received> bytes;
// When false, the handler skips the port 61h bit 7 pulse, so the next keyboard byte stays held
// back.
bool acknowledge = true;

// The program's handler: read the byte, acknowledge it, end the interrupt.
void KEYBOARD_HANDLER() {
    // The time is read before the port 60h access, because each bus access advances the clock;
    // reading it after would record a later time than the byte's arrival.
    const uint64_t entered = pc::hw_machine()->now_ns();
    bytes.push_back({hw::in_byte(0x60), entered});
    if (acknowledge) {
        // Setting bit 7 and then writing back the value just read acknowledges the byte and leaves
        // the port's other bits as they were.
        const uint8_t control = hw::in_byte(0x61);
        hw::out_byte(0x61, control | 0x80);
        hw::out_byte(0x61, control);
    }
    // A non-specific EOI to port 20h, without which the next IRQ1 would not be delivered.
    hw::out_byte(0x20, 0x20);
}

class keyboard_test : public ::testing::Test {
protected:
    void SetUp() override {
        bytes.clear();
        acknowledge = true;
        hw::set_vector(0x09, hw::interrupt_entry(KEYBOARD_HANDLER));
    }

    // Each idle() jumps to the next event, and a handler may run during it, so the loop stops at
    // the first event at or past time_ns.
    void idle_until(uint64_t time_ns) {
        while (m.now_ns() < time_ns) hw::idle();
    }

    std::vector<uint8_t> bytes_only() const {
        std::vector<uint8_t> out;
        for (const received& r : bytes) out.push_back(r.byte);
        return out;
    }

    pc::machine m;
    const pc::hw_binding bound{m};
};

TEST_F(keyboard_test, each_byte_arrives_through_irq1_at_its_time) {
    m.key_at(2000000, 0x01);
    m.key_at(52000000, 0x81);
    idle_until(100000000);
    EXPECT_EQ(bytes, (std::vector<received>{{0x01, 2000000}, {0x81, 52000000}}));
}

TEST_F(keyboard_test, bytes_arriving_together_come_one_interrupt_each_in_order) {
    const uint8_t sequence[] = {0xE0, 0x48, 0xE0, 0xC8, 0x01, 0x81};
    // All six bytes share one arrival time; the test expects each to come through its own
    // interrupt, in the order given.
    for (uint8_t b : sequence) m.key_at(1000000, b);
    idle_until(2000000);
    EXPECT_EQ(bytes_only(), std::vector<uint8_t>(std::begin(sequence), std::end(sequence)));
}

TEST_F(keyboard_test, next_byte_waits_for_the_acknowledge) {
    acknowledge = false;
    m.key_at(1000000, 0x1E);
    m.key_at(1000000, 0x9E);
    idle_until(50000000);
    EXPECT_EQ(bytes_only(), std::vector<uint8_t>{0x1E});
    EXPECT_EQ(hw::in_byte(0x60), 0x1E);
    const uint8_t control = hw::in_byte(0x61);
    hw::out_byte(0x61, control | 0x80);
    // Only the write that clears bit 7 again lets the second byte through.
    EXPECT_EQ(bytes.size(), 1u);  // not while bit 7 is set
    hw::out_byte(0x61, control);
    EXPECT_EQ(bytes_only(), (std::vector<uint8_t>{0x1E, 0x9E}));
}

TEST_F(keyboard_test, bytes_wait_while_interrupts_are_disabled) {
    hw::disable_interrupts();
    m.key_at(1000000, 0x01);
    m.key_at(3000000, 0x81);
    idle_until(10000000);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(hw::in_byte(0x60), 0x01);  // presented, not yet taken
    hw::enable_interrupts();
    EXPECT_EQ(bytes_only(), (std::vector<uint8_t>{0x01, 0x81}));
}

TEST_F(keyboard_test, key_in_the_past_arrives_now) {
    idle_until(10000000);
    const uint64_t now = m.now_ns();
    // Time 0 is already past, so the next idle() delivers the byte at the current time.
    m.key_at(0, 0x39);
    hw::idle();
    EXPECT_EQ(bytes, (std::vector<received>{{0x39, now}}));
}

TEST_F(keyboard_test, port_61h_reads_back_what_was_written) {
    hw::out_byte(0x61, 0x03);
    EXPECT_EQ(hw::in_byte(0x61), 0x03);
}

}  // namespace
