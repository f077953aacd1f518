// The video BIOS services of the emulated VGA: every register a mode set
// leaves, read back through the ports, the default colours, video memory,
// and the state the program's own mode set builds on top of mode 13h.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "hw/pc/bios.h"
#include "hw/pc/vga.h"

namespace {

class vga_bios_test : public ::testing::Test {
protected:
    pc::port_bus bus;
    pc::virtual_clock clock;
    pc::vga card;

    void SetUp() override {
        card.map_ports(bus, clock);
        pc::power_on_video(card);
    }

    uint8_t get(uint16_t index_port, uint8_t index) {
        bus.out(index_port, index);
        return bus.in(static_cast<uint16_t>(index_port + 1));
    }
    uint8_t attribute(uint8_t index) {
        bus.in(0x3DA);
        bus.out(0x3C0, static_cast<uint8_t>(index | 0x20));
        const uint8_t value = bus.in(0x3C1);
        bus.out(0x3C0, value);
        return value;
    }
    void expect_registers(const uint8_t (&sequencer)[5], const uint8_t (&crtc)[25], const uint8_t (&graphics)[9],
                          const uint8_t (&attributes)[21], uint8_t misc) {
        EXPECT_EQ(bus.in(0x3CC), misc);
        for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(get(0x3C4, i), sequencer[i]) << "sequencer " << int(i);
        for (uint8_t i = 0; i < 25; ++i) EXPECT_EQ(get(0x3D4, i), crtc[i]) << "CRTC " << int(i);
        for (uint8_t i = 0; i < 9; ++i) EXPECT_EQ(get(0x3CE, i), graphics[i]) << "graphics " << int(i);
        for (uint8_t i = 0; i < 21; ++i) EXPECT_EQ(attribute(i), attributes[i]) << "attribute " << int(i);
    }
    void expect_colour(unsigned index, uint8_t r, uint8_t g, uint8_t b) {
        bus.out(0x3C7, static_cast<uint8_t>(index));
        EXPECT_EQ(bus.in(0x3C9), r) << "colour " << index;
        EXPECT_EQ(bus.in(0x3C9), g) << "colour " << index;
        EXPECT_EQ(bus.in(0x3C9), b) << "colour " << index;
    }
    void fill_memory(uint32_t value) {
        for (uint32_t& planes : card.memory) planes = value;
    }
};

TEST_F(vga_bios_test, Mode13hProgramsTheStandardRegisterTable) {
    pc::set_video_mode(card, 0x13);
    const uint8_t sequencer[5] = {0x03, 0x01, 0x0F, 0x00, 0x0E};
    const uint8_t crtc[25] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
    const uint8_t graphics[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF};
    const uint8_t attributes[21] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                    0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00};
    expect_registers(sequencer, crtc, graphics, attributes, 0x63);
    EXPECT_EQ(bus.in(0x3C6), 0xFF);
    EXPECT_TRUE(card.attribute.palette_source());
}

TEST_F(vga_bios_test, Mode13hLoadsTheDefault256Colours) {
    pc::set_video_mode(card, 0x13);
    expect_colour(0, 0x00, 0x00, 0x00);
    expect_colour(1, 0x00, 0x00, 0x2A);
    expect_colour(6, 0x2A, 0x15, 0x00);
    expect_colour(15, 0x3F, 0x3F, 0x3F);
    expect_colour(16, 0x00, 0x00, 0x00);
    expect_colour(23, 0x18, 0x18, 0x18);
    expect_colour(31, 0x3F, 0x3F, 0x3F);
    expect_colour(32, 0x00, 0x00, 0x3F);
    expect_colour(33, 0x10, 0x00, 0x3F);
    expect_colour(40, 0x3F, 0x00, 0x00);
    expect_colour(44, 0x3F, 0x3F, 0x00);
    expect_colour(56, 0x1F, 0x1F, 0x3F);
    expect_colour(80, 0x2D, 0x2D, 0x3F);
    expect_colour(104, 0x00, 0x00, 0x1C);
    expect_colour(152, 0x14, 0x14, 0x1C);
    expect_colour(176, 0x00, 0x00, 0x10);
    expect_colour(244, 0x0B, 0x10, 0x10);
    expect_colour(247, 0x0B, 0x0C, 0x10);
    for (unsigned i = 248; i < 256; ++i) expect_colour(i, 0x00, 0x00, 0x00);
}

TEST_F(vga_bios_test, Mode13hClearsVideoMemoryUnlessBit7IsSet) {
    fill_memory(0x5A5A5A5A);
    pc::set_video_mode(card, 0x93);
    EXPECT_EQ(card.memory[0x1234], 0x5A5A5A5Au);
    pc::set_video_mode(card, 0x13);
    for (uint32_t planes : card.memory) ASSERT_EQ(planes, 0u);
}

TEST_F(vga_bios_test, Mode03hProgramsTheTextRegisterTable) {
    pc::set_video_mode(card, 0x13);
    fill_memory(0xFFFFFFFF);
    pc::set_video_mode(card, 0x03);
    const uint8_t sequencer[5] = {0x03, 0x00, 0x03, 0x00, 0x02};
    const uint8_t crtc[25] = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
                              0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
    const uint8_t graphics[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF};
    const uint8_t attributes[21] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
                                    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};
    expect_registers(sequencer, crtc, graphics, attributes, 0x67);
    expect_colour(0x14, 0x2A, 0x15, 0x00);
    expect_colour(0x38, 0x15, 0x15, 0x15);
    expect_colour(0x3F, 0x3F, 0x3F, 0x3F);

    // The text buffer holds blanks on grey; the window at A000h is not decoded.
    EXPECT_EQ(card.memory[0x0000] & 0xFFFF, 0x0720u);
    EXPECT_EQ(card.memory[0x7FFE] & 0xFFFF, 0x0720u);
    EXPECT_EQ(card.memory[0x0001], 0xFFFFFFFFu);
    EXPECT_EQ(card.read_memory(0x0000), 0xFF);
    card.write_memory(0x0002, 0x41);
    EXPECT_EQ(card.memory[0x0002] & 0xFF, 0x20u);
}

TEST_F(vga_bios_test, PowerOnIsMode03hWithPaletteRegister0AtZero) {
    EXPECT_EQ(bus.in(0x3CC), 0x67);
    EXPECT_EQ(pc::read_palette_register(card, 0x00), 0x00);
    EXPECT_EQ(pc::read_palette_register(card, 0x06), 0x14);
    EXPECT_EQ(pc::read_palette_register(card, 0x10), 0x0C);
    pc::set_video_mode(card, 0x13);
    EXPECT_EQ(pc::read_palette_register(card, 0x0F), 0x0F);
    EXPECT_EQ(pc::read_palette_register(card, 0x10), 0x41);
}

TEST_F(vga_bios_test, OtherModesChangeNothing) {
    pc::set_video_mode(card, 0x13);
    pc::set_video_mode(card, 0x12);
    EXPECT_EQ(bus.in(0x3CC), 0x63);
    EXPECT_EQ(get(0x3C4, 0x04), 0x0E);
}

// The program's mode set changes exactly the bits it names; the rest stay
// as mode 13h left them.
TEST_F(vga_bios_test, UnchainingMode13hLeavesTheExpectedRegisters) {
    pc::set_video_mode(card, 0x13);
    auto modify = [this](uint16_t port, uint8_t index, uint8_t clear, uint8_t set) {
        const uint8_t value = static_cast<uint8_t>((get(port, index) & ~clear) | set);
        bus.out_word(port, static_cast<uint16_t>(value << 8 | index));
    };
    bus.out(0x3C8, 0);
    for (int i = 0; i < 768; ++i) bus.out(0x3C9, 0);
    modify(0x3C4, 0x04, 0x08, 0x04);
    modify(0x3CE, 0x05, 0x10, 0x00);
    modify(0x3CE, 0x06, 0x02, 0x00);
    modify(0x3D4, 0x14, 0x40, 0x00);
    modify(0x3D4, 0x17, 0x00, 0x40);
    bus.out_word(0x3C4, 0x0F02);
    bus.in(0x3DA);
    bus.out(0x3C0, 0x10);
    bus.out(0x3C0, 0x61);
    bus.out_word(0x3D4, 0x000C);
    bus.out_word(0x3D4, 0x000D);
    bus.in(0x3DA);
    bus.out(0x3C0, 0x33);
    bus.out(0x3C0, 0x00);

    EXPECT_EQ(get(0x3C4, 0x04), 0x06);
    EXPECT_EQ(get(0x3C4, 0x02), 0x0F);
    EXPECT_EQ(get(0x3CE, 0x05), 0x40);
    EXPECT_EQ(get(0x3CE, 0x06), 0x05);
    EXPECT_EQ(get(0x3CE, 0x04), 0x00);
    EXPECT_EQ(get(0x3CE, 0x08), 0xFF);
    EXPECT_EQ(get(0x3D4, 0x14), 0x00);
    EXPECT_EQ(get(0x3D4, 0x17), 0xE3);
    EXPECT_EQ(get(0x3D4, 0x09), 0x41);
    EXPECT_EQ(get(0x3D4, 0x13), 0x28);
    EXPECT_EQ(card.attribute.reg[0x10], 0x61);
    EXPECT_EQ(card.attribute.reg[0x13], 0x00);
    EXPECT_TRUE(card.attribute.palette_source());
    for (unsigned i = 0; i < 256; ++i)
        ASSERT_EQ(card.dac.colour[i][0] | card.dac.colour[i][1] | card.dac.colour[i][2], 0);

    auto shown = std::make_unique<pc::picture>();
    card.write_memory(0x0001, 0x07);
    card.vertical_sync(*shown);
    EXPECT_EQ(card.display_start, 0x0000);
    EXPECT_EQ(shown->pixels[4], 0x07);
    EXPECT_EQ(shown->pixels[5], 0x07);
    EXPECT_EQ(shown->pixels[0], 0x00);
}

}  // namespace
