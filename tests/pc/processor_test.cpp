// The machine checks' two questions: which FLAGS bits each processor model
// lets a load change, and whether the video BIOS has the VGA's read palette
// register function.
#include <gtest/gtest.h>

#include "hw/hw.h"
#include "hw/pc/hw_pc.h"
#include "hw/pc/machine.h"

namespace {

using pc::cpu_model;

// Only the processor model differs from a default machine, so each case changes nothing but the
// CPU.
pc::machine_options with_cpu(cpu_model model) {
    pc::machine_options options;
    options.cpu = model;
    return options;
}

TEST(processor_test, flags_read_back_per_model) {
    // Each row holds the value given to load_flags and the value expected back. Bit 1 reads set in
    // every row. On i8086, loading 0x0000 reads 0xF002, with bits 12-15 forced on. On i286,
    // loading 0xFFFF reads 0x0FD7, with those bits forced off. Only i386 keeps 0x7000.
    const struct {
        cpu_model model;
        uint16_t loaded, read;
    } cases[] = {
        {cpu_model::i8086, 0x0000, 0xF002}, {cpu_model::i8086, 0x7000, 0xF002}, {cpu_model::i8086, 0xFFFF, 0xFFD7},
        {cpu_model::i286, 0x0000, 0x0002},  {cpu_model::i286, 0x7000, 0x0002},  {cpu_model::i286, 0xFFFF, 0x0FD7},
        {cpu_model::i386, 0x0000, 0x0002},  {cpu_model::i386, 0x7000, 0x7002},  {cpu_model::i386, 0xFFFF, 0x7FD7},
        {cpu_model::i386, 0x0ED5, 0x0ED7},  // the arithmetic flags, DF, IF, TF as loaded
    };
    for (const auto& c : cases) {
        // A fresh machine for each case. The hw:: calls act on it while `bound` lives.
        pc::machine m(with_cpu(c.model));
        const pc::hw_binding bound(m);
        EXPECT_EQ(hw::load_flags(c.loaded), c.read) << "model " << int(c.model) << " loaded " << std::hex << c.loaded;
    }
}

// The processor check as the program makes it.
bool is_386_or_later() {
    // If loading 0 reads back with all of bits 12-15 set, the model is an 8086, as in the 0xF002
    // rows.
    if ((hw::load_flags(0x0000) & 0xF000) == 0xF000) return false;
    // The i286 rows clear 0x7000 and the i386 rows keep it, so this separates the two.
    return (hw::load_flags(0x7000) & 0x7000) != 0;
}

TEST(processor_test, check_per_model) {
    for (cpu_model model : {cpu_model::i8086, cpu_model::i286, cpu_model::i386}) {
        pc::machine m(with_cpu(model));
        const pc::hw_binding bound(m);
        EXPECT_EQ(is_386_or_later(), model == cpu_model::i386) << int(model);
    }
}

TEST(processor_test, loading_flags_leaves_the_interrupt_flag) {
    pc::machine m;
    const pc::hw_binding bound(m);
    // A loaded value with IF clear must not disable interrupts. After `disable_interrupts`,
    // loading 0x0200 with IF set must not enable them.
    hw::load_flags(0x0000);
    EXPECT_TRUE(m.interrupts_enabled());
    hw::disable_interrupts();
    hw::load_flags(0x0200);
    EXPECT_FALSE(m.interrupts_enabled());
}

uint16_t read_palette_register(uint8_t index) {
    // AX 1007h asks for palette register `index` in BL. BH is preset to FFh so that a BH the call
    // leaves alone reads back as 0xFF.
    hw::registers regs = {0x1007, static_cast<uint16_t>(0xFF00 | index), 0, 0};
    hw::video_bios(regs);
    EXPECT_EQ(regs.bx & 0xFF, index);
    EXPECT_EQ(regs.ax, 0x1007);
    return regs.bx >> 8;
}

// Loads attribute palette register `index` through the ports.
void set_palette_register(uint8_t index, uint8_t value) {
    // Reading Input Status 1 puts the attribute flip-flop in index state. The index written next
    // then has bit 5 clear, so the picture is off while the value is written.
    hw::in_byte(pc::vga_port::input_status_1);
    hw::out_byte(pc::vga_port::attribute_index, index);
    hw::out_byte(pc::vga_port::attribute_index, value);
    hw::in_byte(pc::vga_port::input_status_1);
    // Index 0x20 sets the palette address source bit and shows the picture again.
    hw::out_byte(pc::vga_port::attribute_index, 0x20);
}

TEST(video_bios_test, vga_reads_the_palette_register_into_bh) {
    pc::machine m;
    const pc::hw_binding bound(m);
    EXPECT_EQ(read_palette_register(0x00), 0x00);  // the VGA check's question
    set_palette_register(0x05, 0x2A);
    EXPECT_EQ(read_palette_register(0x05), 0x2A);
    EXPECT_EQ(read_palette_register(0x15), 0xFF);  // no such register: BH unchanged
}

TEST(video_bios_test, ega_has_no_such_function) {
    pc::machine_options options;
    options.video = pc::video_adapter::ega;
    pc::machine m(options);
    const pc::hw_binding bound(m);
    EXPECT_EQ(read_palette_register(0x00), 0xFF);
}

TEST(video_bios_test, mode_sets_reach_the_adapter) {
    pc::machine m;
    const pc::hw_binding bound(m);
    // AH 0 sets mode AL: mode 13h turns chain 4 on, and mode 03h turns it off.
    hw::registers regs = {0x0013, 0, 0, 0};
    hw::video_bios(regs);
    EXPECT_TRUE(m.vga.sequencer.chain4());
    regs = {0x0003, 0, 0, 0};
    hw::video_bios(regs);
    EXPECT_FALSE(m.vga.sequencer.chain4());
}

}  // namespace
