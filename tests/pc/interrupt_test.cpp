// Interrupt delivery from the 8259A through the vector table to the
// program's handlers: the interrupt flag, the mask, end of interrupt,
// priority, no nesting, and the controller's initialisation words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hw/hw.h"
#include "hw/pc/hw_pc.h"
#include "hw/pc/machine.h"

namespace {

std::vector<std::string> events;  // handler entries and exits, in order
bool send_eoi = true;
bool flag_inside = true;  // the interrupt flag seen inside the last handler

void IRQ0_HANDLER() {
    flag_inside = pc::hw_machine()->interrupts_enabled();
    events.push_back("08");
    if (send_eoi) hw::out_byte(0x20, 0x20);
}

void IRQ1_HANDLER() {
    events.push_back("09");
    if (send_eoi) hw::out_byte(0x20, 0x20);
}

// Raises IRQ1 and then does bus accesses inside the handler.
void BUSY_IRQ0_HANDLER() {
    events.push_back("08 begin");
    pc::hw_machine()->pic.raise(1);
    for (int i = 0; i < 10; ++i) hw::in_byte(pc::vga_port::input_status_1);
    hw::idle();
    events.push_back("08 end");
    hw::out_byte(0x20, 0x20);
}

// Lets interrupts in, as a handler may; the first time it also raises
// IRQ1 again and IRQ0.
void OPEN_IRQ1_HANDLER() {
    static bool first = true;
    events.push_back("09 begin");
    hw::enable_interrupts();
    if (first) {
        first = false;
        pc::hw_machine()->pic.raise(1);
        pc::hw_machine()->pic.raise(0);
    }
    hw::in_byte(0x61);
    events.push_back("09 end");
    hw::out_byte(0x20, 0x20);
}

class interrupt_test : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        send_eoi = true;
        flag_inside = true;
        hw::out_byte(0x43, 0x30);  // stop the timer's own ticks: one-shot, no count
        hw::set_vector(0x08, hw::interrupt_entry(IRQ0_HANDLER));
        hw::set_vector(0x09, hw::interrupt_entry(IRQ1_HANDLER));
    }

    pc::machine m;
    const pc::hw_binding bound{m};
};

TEST_F(interrupt_test, clear_flag_holds_the_request_until_enabled) {
    hw::disable_interrupts();
    m.pic.raise(0);
    hw::in_byte(0x61);
    hw::idle();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(m.pic.irr, 0x01);
    hw::enable_interrupts();
    EXPECT_EQ(events, std::vector<std::string>{"08"});
    EXPECT_FALSE(flag_inside);
    EXPECT_TRUE(m.interrupts_enabled());
}

TEST_F(interrupt_test, masked_request_waits_for_the_unmask) {
    hw::out_byte(0x21, hw::in_byte(0x21) | 0x01);
    m.pic.raise(0);
    hw::in_byte(0x61);
    EXPECT_TRUE(events.empty());
    hw::out_byte(0x21, hw::in_byte(0x21) & ~0x01);
    EXPECT_EQ(events, std::vector<std::string>{"08"});
}

TEST_F(interrupt_test, end_of_interrupt_lets_the_next_through) {
    send_eoi = false;
    m.pic.raise(0);
    hw::in_byte(0x61);
    m.pic.raise(0);
    hw::in_byte(0x61);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(m.pic.isr, 0x01);
    hw::out_byte(0x20, 0x20);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(interrupt_test, irq0_outranks_irq1) {
    hw::disable_interrupts();
    m.pic.raise(1);
    m.pic.raise(0);
    hw::enable_interrupts();
    EXPECT_EQ(events, (std::vector<std::string>{"08", "09"}));
}

TEST_F(interrupt_test, in_service_irq1_blocks_itself_but_not_irq0) {
    send_eoi = false;
    m.pic.raise(1);
    hw::in_byte(0x61);
    m.pic.raise(1);
    m.pic.raise(0);
    hw::in_byte(0x61);
    EXPECT_EQ(events, (std::vector<std::string>{"09", "08"}));
    // A non-specific EOI ends the highest in service (IRQ0), a second IRQ1.
    hw::out_byte(0x20, 0x20);
    EXPECT_EQ(events.size(), 2u);
    hw::out_byte(0x20, 0x20);
    EXPECT_EQ(events, (std::vector<std::string>{"09", "08", "09"}));
}

TEST_F(interrupt_test, no_interrupt_nests_inside_a_handler) {
    hw::set_vector(0x08, hw::interrupt_entry(BUSY_IRQ0_HANDLER));
    m.pic.raise(0);
    hw::in_byte(0x61);
    EXPECT_EQ(events, (std::vector<std::string>{"08 begin", "08 end", "09"}));
}

TEST_F(interrupt_test, handler_that_sets_the_flag_lets_higher_priority_in) {
    hw::set_vector(0x09, hw::interrupt_entry(OPEN_IRQ1_HANDLER));
    m.pic.raise(1);
    hw::in_byte(0x61);
    // IRQ0 nests inside at once; the second IRQ1 waits for the first one's
    // EOI, and then nests too, since the first handler left the flag set.
    EXPECT_EQ(events, (std::vector<std::string>{"09 begin", "08", "09 end", "09 begin", "09 end"}));
}

TEST_F(interrupt_test, initialisation_words_move_the_vectors) {
    const uint8_t words[][2] = {{0x20, 0x11}, {0x21, 0x70}, {0x21, 0x04}, {0x21, 0x01}};
    for (const auto& w : words) hw::out_byte(w[0], w[1]);
    EXPECT_EQ(hw::in_byte(0x21), 0x00);  // initialisation clears the mask
    hw::set_vector(0x71, hw::interrupt_entry(IRQ1_HANDLER));
    send_eoi = false;
    m.pic.raise(1);
    hw::in_byte(0x61);
    EXPECT_EQ(events, std::vector<std::string>{"09"});
    hw::out_byte(0x20, 0x0B);  // OCW3: read ISR
    EXPECT_EQ(hw::in_byte(0x20), 0x02);
    hw::out_byte(0x20, 0x61);  // specific EOI, level 1
    EXPECT_EQ(hw::in_byte(0x20), 0x00);
}

TEST_F(interrupt_test, vector_leading_nowhere_is_a_machine_error) {
    hw::set_vector(0x08, 0x12345678);
    m.pic.raise(0);
    try {
        hw::in_byte(0x61);
        FAIL() << "no machine_error";
    } catch (const pc::machine_error& e) {
        EXPECT_NE(std::string(e.what()).find("interrupt 08h"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("1234:5678"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(m.interrupts_enabled());
}

}  // namespace
