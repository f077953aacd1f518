// The video BIOS services of the emulated VGA: what a mode set makes of the
// display and the memory (its registers read back through the ports and
// decoded, against the timing of vga_timing and the layout of the mode),
// the default colours, video memory, and the state the program's own mode
// set builds on top of mode 13h.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <tuple>

#include "hw/pc/bios.h"
#include "hw/pc/vga.h"
#include "tests/pc/unchained_mode.h"

namespace {

using namespace pc::vga_port;
using pc::vga_timing;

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
    uint8_t crtc(uint8_t index) { return get(crtc_index, index); }
    uint8_t attribute(uint8_t index) {
        bus.in(input_status_1);
        bus.out(attribute_index, static_cast<uint8_t>(index | pc::ac_reg::palette_address_source));
        const uint8_t value = bus.in(attribute_read);
        bus.out(attribute_index, value);
        return value;
    }
    void expect_colour(unsigned index, uint8_t r, uint8_t g, uint8_t b) {
        bus.out(dac_read_index, static_cast<uint8_t>(index));
        EXPECT_EQ(bus.in(dac_data), r) << "colour " << index;
        EXPECT_EQ(bus.in(dac_data), g) << "colour " << index;
        EXPECT_EQ(bus.in(dac_data), b) << "colour " << index;
    }
    std::array<uint8_t, 3> colour(unsigned index) {
        bus.out(dac_read_index, static_cast<uint8_t>(index));
        return {bus.in(dac_data), bus.in(dac_data), bus.in(dac_data)};
    }
    void fill_memory(uint32_t value) {
        for (uint32_t& planes : card.memory) planes = value;
    }
};

// What a mode's registers make of the display and of the memory, read back
// through the ports and decoded as the IBM VGA does.
struct mode_meaning {
    unsigned dot_clock_hz;          // Misc Output bits 2-3
    unsigned dots_per_character;    // Clocking Mode bit 0: 9 or 8
    unsigned characters_per_line;   // Horizontal Total + 5
    unsigned displayed_characters;  // Horizontal Display End + 1
    unsigned lines_per_frame;       // Vertical Total + 2
    unsigned displayed_lines;       // Vertical Display End + 1
    unsigned vsync_first_line;      // Vertical Retrace Start
    unsigned vsync_last_line;       // before the line Vertical Retrace End names
    unsigned lines_per_row;         // Maximum Scan Line + 1
    bool colour_addressing;         // Misc Output bit 0: CRTC at 3D4h
    bool graphics;                  // Graphics Controller Miscellaneous bit 0
    uint32_t window;                // its memory map: segment of the CPU's window
    bool chain_4;                   // Sequencer Memory Mode bit 3
    bool odd_even;                  // Memory Mode bit 2 clear
    bool colour_256;                // Graphics Mode bit 6 and Attribute Mode Control bit 6

    auto fields() const {
        return std::tie(dot_clock_hz, dots_per_character, characters_per_line, displayed_characters, lines_per_frame,
                        displayed_lines, vsync_first_line, vsync_last_line, lines_per_row, colour_addressing, graphics,
                        window, chain_4, odd_even, colour_256);
    }
    bool operator==(const mode_meaning& o) const { return fields() == o.fields(); }
};

std::ostream& operator<<(std::ostream& out, const mode_meaning& m) {
    return out << m.dot_clock_hz << " Hz, " << m.dots_per_character << " dots x " << m.characters_per_line << " ("
               << m.displayed_characters << " shown), " << m.lines_per_frame << " lines (" << m.displayed_lines
               << " shown, sync " << m.vsync_first_line << "-" << m.vsync_last_line << "), " << m.lines_per_row
               << " a row, colour " << m.colour_addressing << ", graphics " << m.graphics << " at " << std::hex
               << m.window << std::dec << ", chain 4 " << m.chain_4 << ", odd/even " << m.odd_even << ", 256 colours "
               << m.colour_256;
}

TEST_F(vga_bios_test, ModeSetsGiveTheTimingAndMemoryOfTheirMode) {
    const unsigned clocks_hz[4] = {25175000, 28322000, 0, 0};
    const uint32_t windows[4] = {0xA000, 0xA000, 0xB000, 0xB800};
    // Both modes scan the 400 lines of vga_timing, the 256-colour mode each
    // row twice in chained memory, the text mode 25 rows of 16 lines from
    // odd/even memory at B800h.
    const struct {
        uint8_t mode;
        mode_meaning expected;
    } cases[] = {
        {0x13,
         {25175000, 8, 100, 80, vga_timing::lines_per_frame, vga_timing::displayed_lines, vga_timing::vsync_first_line,
          vga_timing::vsync_last_line, 2, true, true, 0xA000, true, false, true}},
        {0x03,
         {28322000, 9, 100, 80, vga_timing::lines_per_frame, vga_timing::displayed_lines, vga_timing::vsync_first_line,
          vga_timing::vsync_last_line, 16, true, false, 0xB800, false, true, false}},
    };
    for (const auto& c : cases) {
        pc::set_video_mode(card, c.mode);
        const uint8_t misc = bus.in(misc_output_read);
        const uint8_t overflow = crtc(pc::crtc_reg::overflow);
        auto nine_bits = [&](uint8_t index, int bit8, int bit9) {
            return crtc(index) | ((overflow >> bit8) & 1u) << 8 | ((overflow >> bit9) & 1u) << 9;
        };
        mode_meaning actual{};
        actual.dot_clock_hz = clocks_hz[(misc >> 2) & 3];
        actual.dots_per_character = (get(sequencer_index, pc::seq_reg::clocking_mode) & 1) ? 8 : 9;
        actual.characters_per_line = crtc(pc::crtc_reg::horizontal_total) + 5u;
        actual.displayed_characters = crtc(pc::crtc_reg::horizontal_display_end) + 1u;
        actual.lines_per_frame = nine_bits(0x06, 0, 5) + 2;
        actual.displayed_lines = nine_bits(0x12, 1, 6) + 1;
        actual.vsync_first_line = nine_bits(0x10, 2, 7);
        unsigned end = actual.vsync_first_line + 1;
        while ((end & 0x0F) != (crtc(pc::crtc_reg::vertical_retrace_end) & 0x0F)) ++end;
        actual.vsync_last_line = end - 1;
        actual.lines_per_row = (crtc(pc::crtc_reg::maximum_scan_line) & 0x1F) + 1u;
        actual.colour_addressing = misc & 1;
        const uint8_t miscellaneous = get(graphics_index, pc::gc_reg::miscellaneous);
        actual.graphics = miscellaneous & 1;
        actual.window = windows[(miscellaneous >> 2) & 3];
        const uint8_t memory_mode = get(sequencer_index, pc::seq_reg::memory_mode);
        actual.chain_4 = memory_mode & 0x08;
        actual.odd_even = !(memory_mode & 0x04);
        actual.colour_256 =
            (get(graphics_index, pc::gc_reg::mode) & 0x40) && (attribute(pc::ac_reg::mode_control) & 0x40);
        EXPECT_EQ(actual, c.expected) << "mode " << std::hex << int(c.mode);
        // A line of 100 characters takes as long as the timing says.
        EXPECT_NEAR(double(actual.dot_clock_hz) / (actual.dots_per_character * actual.characters_per_line),
                    double(vga_timing::line_hz), 1.0)
            << "mode " << std::hex << int(c.mode);
    }
}

// Mode 13h shows its memory as it lies: byte y * 320 + x of the window is
// pixel (x, y), its value the colour index, whatever the value.
TEST_F(vga_bios_test, Mode13hShowsTheWindowAs320By200ColourIndices) {
    pc::set_video_mode(card, 0x13);
    for (uint32_t offset = 0; offset < 320 * 200; ++offset)
        card.write_memory(static_cast<uint16_t>(offset), static_cast<uint8_t>(offset * 7 + offset / 320));
    auto shown = std::make_unique<pc::picture>();
    card.vertical_sync(*shown);
    for (int y = 0; y < pc::picture::height; ++y)
        for (int x = 0; x < pc::picture::width; ++x) {
            const uint32_t offset = static_cast<uint32_t>(y * 320 + x);
            ASSERT_EQ(shown->pixels[offset], static_cast<uint8_t>(offset * 7 + offset / 320)) << x << "," << y;
        }
    EXPECT_EQ(bus.in(dac_pel_mask), 0xFF);
    EXPECT_TRUE(card.attribute.palette_source());
}

// Text colour i shows the i-th of the 16 CGA colours, which mode 13h loads
// into its first 16 DAC entries.
TEST_F(vga_bios_test, Mode03hShowsThe16CgaColours) {
    pc::set_video_mode(card, 0x13);
    std::array<uint8_t, 3> cga[16];
    for (unsigned i = 0; i < 16; ++i) cga[i] = colour(i);
    pc::set_video_mode(card, 0x03);
    for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(colour(attribute(i)), cga[i]) << "text colour " << int(i);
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

TEST_F(vga_bios_test, Mode03hFillsTheTextBufferAndDecodesNoWindowAtA000h) {
    pc::set_video_mode(card, 0x13);
    fill_memory(0xFFFFFFFF);
    pc::set_video_mode(card, 0x03);
    // The text buffer holds blanks on grey; the window at A000h is not decoded.
    EXPECT_EQ(card.memory[0x0000] & 0xFFFF, 0x0720u);
    EXPECT_EQ(card.memory[0x7FFE] & 0xFFFF, 0x0720u);
    EXPECT_EQ(card.memory[0x0001], 0xFFFFFFFFu);
    EXPECT_EQ(card.read_memory(0x0000), 0xFF);
    card.write_memory(0x0002, 0x41);
    EXPECT_EQ(card.memory[0x0002] & 0xFF, 0x20u);
}

TEST_F(vga_bios_test, PowerOnIsMode03hWithPaletteRegister0AtZero) {
    EXPECT_EQ(bus.in(misc_output_read), 0x67);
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
    EXPECT_EQ(bus.in(misc_output_read), 0x63);
    EXPECT_EQ(get(sequencer_index, 0x04), 0x0E);
}

// The program's mode set changes exactly the bits it names; the rest stay
// as mode 13h left them.
TEST_F(vga_bios_test, UnchainingMode13hLeavesTheExpectedRegisters) {
    pc_test::set_unchained_mode(bus, card);

    EXPECT_EQ(get(sequencer_index, 0x04), 0x06);
    EXPECT_EQ(get(sequencer_index, 0x02), 0x0F);
    EXPECT_EQ(get(graphics_index, 0x05), 0x40);
    EXPECT_EQ(get(graphics_index, 0x06), 0x05);
    EXPECT_EQ(get(graphics_index, 0x04), 0x00);
    EXPECT_EQ(get(graphics_index, 0x08), 0xFF);
    EXPECT_EQ(get(crtc_index, 0x14), 0x00);
    EXPECT_EQ(get(crtc_index, 0x17), 0xE3);
    EXPECT_EQ(get(crtc_index, 0x09), 0x41);
    EXPECT_EQ(get(crtc_index, 0x13), 0x28);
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
