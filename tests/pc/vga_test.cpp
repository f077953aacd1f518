// The emulated VGA driven through its ports and its window as a program
// drives it; each test checks the named state: planes, latches, registers,
// the DAC, Input Status 1 and the scanned-out picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>

#include "hw/pc/bios.h"
#include "hw/pc/vga.h"
#include "tests/pc/unchained_mode.h"

namespace {

using namespace pc::vga_port;

class vga_test : public ::testing::Test {
protected:
    pc::port_bus bus;
    pc::virtual_clock clock;
    pc::vga card;
    std::unique_ptr<pc::picture> shown = std::make_unique<pc::picture>();

    void SetUp() override {
        card.map_ports(bus, clock);
        pc::power_on_video(card);
    }

    void set(uint16_t index_port, uint8_t index, uint8_t value) {
        bus.out_word(index_port, static_cast<uint16_t>(value << 8 | index));
    }
    uint8_t get(uint16_t index_port, uint8_t index) {
        bus.out(index_port, index);
        return bus.in(static_cast<uint16_t>(index_port + 1));
    }
    void read_modify_write(uint16_t index_port, uint8_t index, uint8_t clear, uint8_t set_bits) {
        set(index_port, index, static_cast<uint8_t>((get(index_port, index) & ~clear) | set_bits));
    }
    void attribute(uint8_t index, uint8_t value) {
        bus.in(input_status_1);
        bus.out(attribute_index, index);
        bus.out(attribute_index, value);
    }

    void set_unchained_mode() { pc_test::set_unchained_mode(bus, card); }

    // Puts `planes` (plane p in bits 8p) at an unchained address, in write
    // mode 0 with all bits, leaving the Map Mask at 0Fh.
    void store_planes(uint16_t address, uint32_t planes) {
        for (int plane = 0; plane < 4; ++plane) {
            set(sequencer_index, 0x02, static_cast<uint8_t>(1 << plane));
            card.write_memory(address, static_cast<uint8_t>(planes >> (8 * plane)));
        }
        set(sequencer_index, 0x02, 0x0F);
    }
    uint32_t planes_at(uint16_t address) const { return card.memory[address]; }

    void set_start_address(uint16_t start) {
        set(crtc_index, 0x0C, static_cast<uint8_t>(start >> 8));
        set(crtc_index, 0x0D, static_cast<uint8_t>(start));
    }
    const pc::picture& scan() {
        card.vertical_sync(*shown);
        return *shown;
    }
};

// Write modes: the plane bytes one CPU write leaves, for every write mode,
// function, rotation, set/reset, bit mask and map mask that matters.
struct write_case {
    const char* name;
    uint8_t mode;    // Graphics Mode register
    uint8_t rotate;  // Data Rotate register: count and function
    uint8_t set_reset;
    uint8_t enable_set_reset;
    uint8_t bit_mask;
    uint8_t map_mask;
    uint32_t latch;  // plane p in bits 8p
    uint8_t data;
    uint32_t expected;  // the four plane bytes afterwards
};

constexpr uint32_t before = 0x8D7C6B5A;  // the target's planes before the write
constexpr uint32_t latch_bytes = 0x44332211;

const write_case write_cases[] = {
    {"mode 0 passes the byte", 0x00, 0x00, 0x0, 0x0, 0xFF, 0xF, latch_bytes, 0xA5, 0xA5A5A5A5},
    {"mode 0 bit mask takes the rest from the latch", 0x00, 0x00, 0x0, 0x0, 0x0F, 0xF, latch_bytes, 0xA5, 0x45352515},
    {"mode 0 map mask keeps the other planes", 0x00, 0x00, 0x0, 0x0, 0xFF, 0x5, latch_bytes, 0xA5, 0x8DA56BA5},
    {"mode 0 rotates right", 0x00, 0x04, 0x0, 0x0, 0xFF, 0xF, latch_bytes, 0x1E, 0xE1E1E1E1},
    {"mode 0 rotate then AND", 0x00, 0x09, 0x0, 0x0, 0xFF, 0xF, 0x00F00FFF, 0x03, 0x00800181},
    {"mode 0 OR", 0x00, 0x10, 0x0, 0x0, 0xFF, 0xF, 0xF0F0F0F0, 0x0F, 0xFFFFFFFF},
    {"mode 0 XOR", 0x00, 0x18, 0x0, 0x0, 0xFF, 0xF, 0x5A5A5A5A, 0xFF, 0xA5A5A5A5},
    {"mode 0 set/reset replaces enabled planes", 0x00, 0x00, 0x5, 0x3, 0xFF, 0xF, latch_bytes, 0x3C, 0x3C3C00FF},
    {"mode 0 set/reset under the bit mask", 0x00, 0x00, 0xA, 0xF, 0xF0, 0xF, latch_bytes, 0x00, 0xF403F201},
    {"mode 0 set/reset goes through the function", 0x00, 0x18, 0xF, 0xF, 0xFF, 0xF, latch_bytes, 0x00, 0xBBCCDDEE},
    {"mode 1 stores the latch whatever the bit mask", 0x01, 0x18, 0xF, 0xF, 0x00, 0xF, latch_bytes, 0x77, 0x44332211},
    {"mode 1 respects the map mask", 0x01, 0x00, 0x0, 0x0, 0xFF, 0x6, latch_bytes, 0x77, 0x8D33225A},
    {"mode 2 spreads the colour over the planes", 0x02, 0x00, 0x0, 0x0, 0xFF, 0xF, latch_bytes, 0x09, 0xFF0000FF},
    {"mode 2 under the bit mask", 0x02, 0x00, 0x0, 0x0, 0x3C, 0xF, latch_bytes, 0x09, 0x7C03023D},
    {"mode 2 ignores the rotation, takes the function", 0x02, 0x14, 0x0, 0x0, 0xFF, 0xF, latch_bytes, 0x01, 0x443322FF},
    {"mode 3 masks set/reset with the byte", 0x03, 0x00, 0x6, 0x0, 0xCC, 0xF, latch_bytes, 0xF0, 0x04F3E211},
    {"mode 3 rotates the byte first", 0x03, 0x04, 0xF, 0x0, 0xFF, 0xF, latch_bytes, 0x0F, 0xF4F3F2F1},
    {"mode 3 ignores enable set/reset", 0x03, 0x00, 0x5, 0x0, 0xFF, 0xF, latch_bytes, 0xFF, 0x00FF00FF},
};

TEST_F(vga_test, WriteModesGiveThePlaneBytesOfARealVga) {
    set_unchained_mode();
    for (const write_case& c : write_cases) {
        SCOPED_TRACE(c.name);
        const uint16_t target = 0x1234;
        const uint16_t source = 0xFFF0;
        store_planes(target, before);
        store_planes(source, c.latch);
        card.read_memory(source);
        ASSERT_EQ(card.latch, c.latch);

        set(graphics_index, 0x05, static_cast<uint8_t>(0x40 | c.mode));
        set(graphics_index, 0x03, c.rotate);
        set(graphics_index, 0x00, c.set_reset);
        set(graphics_index, 0x01, c.enable_set_reset);
        set(graphics_index, 0x08, c.bit_mask);
        set(sequencer_index, 0x02, c.map_mask);
        card.write_memory(target, c.data);
        EXPECT_EQ(planes_at(target), c.expected) << std::hex << planes_at(target);

        set(graphics_index, 0x05, 0x40);
        set(graphics_index, 0x03, 0x00);
        set(graphics_index, 0x00, 0x00);
        set(graphics_index, 0x01, 0x00);
        set(graphics_index, 0x08, 0xFF);
        set(sequencer_index, 0x02, 0x0F);
    }
}

// Read mode 1: a bit is 1 where every plane that the don't-care register
// keeps equals its colour compare bit.
struct compare_case {
    uint32_t latch;
    uint8_t compare;
    uint8_t dont_care;
    uint8_t expected;
};

const compare_case compare_cases[] = {
    {0x00AACCF0, 0x0, 0xF, 0x01},  // no plane set: only bit 0
    {0x00AACCF0, 0x7, 0xF, 0x80},  // planes 0-2 set, plane 3 clear
    {0x00AACCF0, 0x7, 0x3, 0xC0},  // only planes 0 and 1 looked at
    {0x00AACCF0, 0x1, 0x5, 0x50},  // plane 0 set and plane 2 clear
    {0x00AACCF0, 0x5, 0x0, 0xFF},  // nothing looked at: every bit matches
};

TEST_F(vga_test, ReadMode1ComparesColoursWithDontCare) {
    set_unchained_mode();
    for (const compare_case& c : compare_cases) {
        store_planes(0x0100, c.latch);
        set(graphics_index, 0x05, 0x48);
        set(graphics_index, 0x02, c.compare);
        set(graphics_index, 0x07, c.dont_care);
        EXPECT_EQ(card.read_memory(0x0100), c.expected)
            << "compare " << int(c.compare) << " don't care " << int(c.dont_care);
        EXPECT_EQ(card.latch, c.latch);
        set(graphics_index, 0x05, 0x40);
    }
}

TEST_F(vga_test, ReadMode0ReturnsTheSelectedPlaneAndLoadsAllLatches) {
    set_unchained_mode();
    store_planes(0x4321, 0xDDCCBBAA);
    store_planes(0x0001, 0x00000000);
    for (uint8_t plane = 0; plane < 4; ++plane) {
        set(graphics_index, 0x04, plane);
        card.read_memory(0x0001);
        EXPECT_EQ(card.read_memory(0x4321), 0xAA + 0x11 * plane);
        EXPECT_EQ(card.latch, 0xDDCCBBAAu);
    }
}

// copy_lines: read mode 0 / write mode 1 moves all four planes of each byte,
// whatever the bit mask, across the end of the window.
TEST_F(vga_test, WriteMode1CopiesFourPlanesThroughTheLatches) {
    set_unchained_mode();
    const uint16_t source = 0xFFB0;
    const uint16_t destination = static_cast<uint16_t>(source + 200 * 80);
    for (uint16_t i = 0; i < 160; ++i) store_planes(static_cast<uint16_t>(source + i), 0x01010101u * i + 0x40302010u);
    set(graphics_index, 0x08, 0x0F);

    read_modify_write(graphics_index, 0x05, 0x0B, 0x01);
    for (uint16_t i = 0; i < 160; ++i)
        card.write_memory(static_cast<uint16_t>(destination + i), card.read_memory(static_cast<uint16_t>(source + i)));
    read_modify_write(graphics_index, 0x05, 0x0B, 0x00);

    for (uint16_t i = 0; i < 160; ++i)
        ASSERT_EQ(planes_at(static_cast<uint16_t>(destination + i)), 0x01010101u * i + 0x40302010u) << i;
    EXPECT_EQ(get(graphics_index, 0x05), 0x40);
}

TEST_F(vga_test, ChainFourPutsOffsetAInPlaneAAnd3AndUnchainingShowsIt) {
    pc::set_video_mode(card, 0x13);
    for (uint16_t offset = 0; offset < 8; ++offset) card.write_memory(offset, static_cast<uint8_t>(0xA0 + offset));
    EXPECT_EQ(planes_at(0), 0xA3A2A1A0u);
    EXPECT_EQ(planes_at(4), 0xA7A6A5A4u);
    EXPECT_EQ(planes_at(1), 0u);
    set(graphics_index, 0x04, 0);
    EXPECT_EQ(card.read_memory(6), 0xA6);

    read_modify_write(sequencer_index, 0x04, 0x08, 0x04);
    read_modify_write(graphics_index, 0x05, 0x10, 0x00);
    set(graphics_index, 0x04, 2);
    EXPECT_EQ(card.read_memory(4), 0xA6);
}

TEST_F(vga_test, DacWriteCyclesAdvanceAndWrapAt255) {
    bus.out(dac_write_index, 0xFE);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 0xFF};
    for (uint8_t b : bytes) bus.out(dac_data, b);
    EXPECT_EQ(card.dac.colour[0xFE][0], 1);
    EXPECT_EQ(card.dac.colour[0xFE][2], 3);
    EXPECT_EQ(card.dac.colour[0xFF][1], 5);
    EXPECT_EQ(card.dac.colour[0x00][0], 7);
    EXPECT_EQ(card.dac.colour[0x00][2], 0x3F);  // six bits kept
    EXPECT_EQ(bus.in(dac_write_index), 0x01);
    EXPECT_EQ(bus.in(dac_read_index), 0x00);  // write state

    // An entry changes when its blue byte arrives; a new index restarts the cycle.
    const uint8_t red_before = card.dac.colour[0x20][0];
    bus.out(dac_write_index, 0x20);
    bus.out(dac_data, 0x11);
    bus.out(dac_data, 0x12);
    EXPECT_EQ(card.dac.colour[0x20][0], red_before);
    bus.out(dac_write_index, 0x21);
    const uint8_t next[] = {0x21, 0x22, 0x23};
    for (uint8_t b : next) bus.out(dac_data, b);
    EXPECT_EQ(card.dac.colour[0x20][0], red_before);
    EXPECT_EQ(card.dac.colour[0x21][0], 0x21);
    EXPECT_EQ(card.dac.colour[0x21][2], 0x23);
}

TEST_F(vga_test, DacReadCyclesAdvanceAndWrapAt255) {
    card.dac.colour[0xFF][0] = 0x3A;
    card.dac.colour[0xFF][1] = 0x3B;
    card.dac.colour[0xFF][2] = 0x3C;
    card.dac.colour[0x00][0] = 0x0A;
    card.dac.colour[0x00][1] = 0x0B;
    card.dac.colour[0x00][2] = 0x0C;
    bus.out(dac_read_index, 0xFF);
    EXPECT_EQ(bus.in(dac_read_index), 0x03);  // read state
    const uint8_t expected[] = {0x3A, 0x3B, 0x3C, 0x0A, 0x0B, 0x0C};
    for (uint8_t e : expected) EXPECT_EQ(bus.in(dac_data), e);
    EXPECT_EQ(card.dac.read_index, 0x01);
}

// One address register behind both index ports: after 3C7h <- n the data
// port writes entry n+1, after 3C8h <- n it reads entry n-1.
TEST_F(vga_test, DacIndexPortsShareOneAddress) {
    bus.out(dac_read_index, 0x10);
    const uint8_t red_before = card.dac.colour[0x10][0];
    const uint8_t colour[] = {0x01, 0x02, 0x03};
    for (uint8_t b : colour) bus.out(dac_data, b);
    EXPECT_EQ(card.dac.colour[0x11][0], 0x01);
    EXPECT_EQ(card.dac.colour[0x10][0], red_before);

    card.dac.colour[0x2F][0] = 0x2F;
    bus.out(dac_write_index, 0x30);
    EXPECT_EQ(bus.in(dac_data), 0x2F);
}

TEST_F(vga_test, ReadingInputStatusPutsTheAttributeFlipFlopInIndexState) {
    pc::set_video_mode(card, 0x13);
    bus.in(input_status_1);
    bus.out(attribute_index, 0x31);  // index 11h, picture on; next write is data
    bus.in(input_status_1);
    bus.out(attribute_index, 0x32);  // an index again, not the overscan colour
    EXPECT_EQ(card.attribute.reg[0x11], 0x00);
    EXPECT_EQ(bus.in(attribute_index), 0x32);
    bus.out(attribute_index, 0x05);
    EXPECT_EQ(card.attribute.reg[0x12], 0x05);
    EXPECT_EQ(bus.in(attribute_read), 0x05);

    // Without a status read the writes alternate index, data, index, ...
    bus.out(attribute_index, 0x31);
    bus.out(attribute_index, 0x07);
    bus.out(attribute_index, 0x32);
    bus.out(attribute_index, 0x0F);
    EXPECT_EQ(card.attribute.reg[0x11], 0x07);
    EXPECT_EQ(card.attribute.reg[0x12], 0x0F);
}

TEST_F(vga_test, PaletteRegistersTakeDataOnlyWhileThePictureIsOff) {
    pc::set_video_mode(card, 0x13);
    attribute(0x25, 0x3F);  // palette address source set: ignored
    EXPECT_EQ(pc::read_palette_register(card, 5), 0x05);
    attribute(0x05, 0x7F);  // picture off: loaded, six bits
    EXPECT_EQ(pc::read_palette_register(card, 5), 0x3F);
    EXPECT_FALSE(card.attribute.palette_source());
    bus.in(input_status_1);
    bus.out(attribute_index, 0x20);
    EXPECT_TRUE(card.attribute.palette_source());
}

TEST_F(vga_test, StartAddressIsLatchedOnlyAtVerticalSync) {
    set_unchained_mode();
    scan();
    set_start_address(0x1234);
    EXPECT_EQ(card.display_start, 0x0000);
    EXPECT_EQ(get(crtc_index, 0x0C), 0x12);
    scan();
    EXPECT_EQ(card.display_start, 0x1234);
    set_start_address(0x0050);
    EXPECT_EQ(card.display_start, 0x1234);
    scan();
    EXPECT_EQ(card.display_start, 0x0050);
}

TEST(vga_timing_test, LinesStartAtTheRoundedUpExactTimeWithoutDrift) {
    using pc::vga_timing;
    EXPECT_EQ(vga_timing::line_start_ns(1), 31778u);
    EXPECT_EQ(vga_timing::line_start_ns(400), 12710922u);
    EXPECT_EQ(vga_timing::vsync_start_ns(0), 13092250u);
    EXPECT_EQ(vga_timing::vsync_end_ns(0), 13155805u);
    EXPECT_EQ(vga_timing::vsync_start_ns(1), 27360260u);
    EXPECT_EQ(vga_timing::vsync_start_ns(70), 1011852935u);
    EXPECT_EQ(vga_timing::vsync_start_ns(10000000), 142680110966348u);
    EXPECT_EQ(vga_timing::vsync_end_ns(10000000), 142680111029903u);
    EXPECT_EQ(vga_timing::line_start_ns(1000000000000u), 31777304649019671u);
    for (uint64_t line : {1ull, 412ull, 31469ull, 31470ull, 123456789ull, 1000000000000ull}) {
        EXPECT_EQ(vga_timing::line_at(vga_timing::line_start_ns(line)), line);
        EXPECT_EQ(vga_timing::line_at(vga_timing::line_start_ns(line) - 1), line - 1);
    }
}

struct status_case {
    uint64_t t_ns;
    uint8_t expected;  // bit 3 vertical retrace, bit 0 display disabled
};

const status_case status_cases[] = {
    {0, 0x00},               // line 0 begins: displayed
    {31777, 0x01},           // end of line 0: horizontal blanking
    {31778, 0x00},           // line 1 begins
    {12679145 + 100, 0x00},  // early in line 399
    {12710922, 0x01},        // line 400: below the picture
    {13092249, 0x01},        // last ns of line 411
    {13092250, 0x09},        // vertical sync begins
    {13155804, 0x09},        // its last ns
    {13155805, 0x01},        // line 414
    {27360259, 0x01},
    {27360260, 0x09},  // frame 1
    {142680110966347, 0x01},
    {142680110966348, 0x09},  // frame 10 000 000: no drift
    {142680111029902, 0x09},
    {142680111029903, 0x01},
};

TEST_F(vga_test, InputStatusFollowsTheTimingAtExactTimes) {
    for (const status_case& c : status_cases) {
        clock.now_ns = c.t_ns;
        EXPECT_EQ(bus.in(input_status_1), c.expected) << "at " << c.t_ns << " ns";
    }
    // The card keeps the line it was read in last: time going back and
    // forth must still read each line afresh.
    for (auto c = std::rbegin(status_cases); c != std::rend(status_cases); ++c) {
        clock.now_ns = c->t_ns;
        EXPECT_EQ(bus.in(input_status_1), c->expected) << "back at " << c->t_ns << " ns";
    }
}

TEST_F(vga_test, CrtcAndStatusMoveToThe3BxPortsWithMiscOutputBit0) {
    clock.now_ns = 13092250;
    bus.out(misc_output_write, 0x62);
    EXPECT_EQ(bus.in(input_status_1), 0xFF);
    EXPECT_EQ(bus.in(input_status_1_mono), 0x09);
    bus.out_word(crtc_index_mono, 0x3413);
    EXPECT_EQ(card.crtc.reg[0x13], 0x34);
    bus.out(misc_output_write, 0x63);
    EXPECT_EQ(bus.in(misc_output_read), 0x63);
    EXPECT_EQ(get(crtc_index, 0x13), 0x34);
}

TEST_F(vga_test, CrtcRegisters0To7AreWriteProtectedExceptLineCompareBit8) {
    pc::set_video_mode(card, 0x13);
    set(crtc_index, 0x01, 0x00);
    set(crtc_index, 0x07, 0x00);
    EXPECT_EQ(get(crtc_index, 0x01), 0x4F);
    EXPECT_EQ(get(crtc_index, 0x07), 0x0F);
    read_modify_write(crtc_index, 0x11, 0x80, 0x00);
    set(crtc_index, 0x01, 0x27);
    EXPECT_EQ(get(crtc_index, 0x01), 0x27);
}

// How the display turns its address counter into a plane address.
struct address_case {
    uint8_t underline;     // CRTC 14h
    uint8_t mode_control;  // CRTC 17h
    uint16_t ma;
    uint8_t row_scan;
    uint16_t expected;
};

// clang-format off
const address_case address_cases[] = {
    {0x40, 0xA3, 0x0001, 0, 0x0004},   // double word: times four
    {0x40, 0xA3, 0x4001, 0, 0x0005},   // ... MA14 comes back as bit 0
    {0x00, 0xE3, 0xFFB0, 0, 0xFFB0},   // byte
    {0x00, 0xA3, 0x8001, 0, 0x0003},   // word, MA15 into bit 0
    {0x00, 0x83, 0x2001, 0, 0x4003},   // word, MA13 into bit 0
    {0x00, 0xE2, 0x2000, 0, 0x0000},   // bit 13 from row scan bit 0
    {0x00, 0xE2, 0x0000, 1, 0x2000},
    {0x00, 0xE1, 0x0000, 2, 0x4000},   // bit 14 from row scan bit 1
    {0x00, 0xE1, 0x4000, 0, 0x0000},
};
// clang-format on

TEST_F(vga_test, DisplayAddressFollowsByteWordAndDoubleWordModes) {
    pc::set_video_mode(card, 0x13);
    for (const address_case& c : address_cases) {
        set(crtc_index, 0x14, c.underline);
        set(crtc_index, 0x17, c.mode_control);
        EXPECT_EQ(card.crtc.display_address(c.ma, c.row_scan), c.expected)
            << std::hex << "14h " << int(c.underline) << " 17h " << int(c.mode_control) << " MA " << c.ma;
    }
}

// A pixel value for column x of row y of a test pattern.
uint8_t pattern(unsigned x, unsigned y) { return static_cast<uint8_t>(x * 3 + y * 7 + (x >> 3)); }

TEST_F(vga_test, ChainedScanOutShowsMode13hAndScrollsByStartAddress) {
    pc::set_video_mode(card, 0x13);
    for (unsigned y = 0; y < 200; ++y)
        for (unsigned x = 0; x < 320; ++x) card.write_memory(static_cast<uint16_t>(y * 320 + x), pattern(x, y));

    const pc::picture& at_top = scan();
    for (unsigned y = 0; y < 200; ++y)
        for (unsigned x = 0; x < 320; ++x) ASSERT_EQ(at_top.pixels[y * 320 + x], pattern(x, y)) << x << "," << y;

    set_start_address(3 * 80);  // double-word addressing: 80 counts are one 320-byte row
    const pc::picture& scrolled = scan();
    for (unsigned y = 0; y < 197; ++y)
        for (unsigned x = 0; x < 320; ++x) ASSERT_EQ(scrolled.pixels[y * 320 + x], pattern(x, y + 3)) << x << "," << y;
    for (unsigned x = 0; x < 320; ++x) ASSERT_EQ(scrolled.pixels[199 * 320 + x], 0) << x;
}

class unchained_scan_test : public vga_test {
protected:
    // A 320x400 page at `base`, 80 offsets a row, pixel x in plane x AND 3.
    void draw_page(uint16_t base) {
        for (int plane = 0; plane < 4; ++plane) {
            set(sequencer_index, 0x02, static_cast<uint8_t>(1 << plane));
            for (unsigned y = 0; y < 400; ++y)
                for (unsigned x = static_cast<unsigned>(plane); x < 320; x += 4)
                    card.write_memory(static_cast<uint16_t>(base + y * 80 + x / 4), pattern(x, y));
        }
        set(sequencer_index, 0x02, 0x0F);
    }
    void expect_rows(const pc::picture& p, unsigned first_row, unsigned row_step, unsigned rows = 200) {
        for (unsigned y = 0; y < rows; ++y)
            for (unsigned x = 0; x < 320; ++x)
                ASSERT_EQ(p.pixels[y * 320 + x], pattern(x, first_row + y * row_step)) << x << "," << y;
    }
};

TEST_F(unchained_scan_test, ShowsThePageAtTheStartAddressOneRowPer80Offsets) {
    set_unchained_mode();
    draw_page(0x8000);
    set_start_address(0x8000 + 80 * 5);
    expect_rows(scan(), 5, 1);
}

TEST_F(unchained_scan_test, AddressCounterWrapsAtTheEndOfThePlanes) {
    set_unchained_mode();
    draw_page(0x0000);
    store_planes(0xFFB0, 0x44332211);
    set_start_address(0xFFB0);
    const pc::picture& p = scan();
    EXPECT_EQ(p.pixels[0], 0x11);
    EXPECT_EQ(p.pixels[3], 0x44);
    for (unsigned x = 0; x < 320; ++x) ASSERT_EQ(p.pixels[320 + x], pattern(x, 0)) << x;
}

TEST_F(unchained_scan_test, MaximumScanLineAndOffsetSetTheRows) {
    set_unchained_mode();
    draw_page(0x0000);
    read_modify_write(crtc_index, 0x09, 0x1F, 0x00);  // one scan line a row: every second row shown
    expect_rows(scan(), 0, 2);
    read_modify_write(crtc_index, 0x09, 0x1F, 0x01);
    set(crtc_index, 0x13, 0x50);  // rows 160 offsets apart
    expect_rows(scan(), 0, 2);
    set(crtc_index, 0x13, 0x28);
    read_modify_write(crtc_index, 0x09, 0x00, 0x80);  // scan doubling as well: each row four lines
    const pc::picture& p = scan();
    for (unsigned y = 0; y < 200; ++y) ASSERT_EQ(p.pixels[y * 320 + 9], pattern(9, y / 2)) << y;
}

// Line compare restarts the display at address 0 after its scan line, and
// with Attribute Mode Control bit 5 (as the program sets it) drops the
// pixel panning there.
TEST_F(unchained_scan_test, LineCompareSplitsThePictureAndEndsPanning) {
    set_unchained_mode();
    draw_page(0x0000);
    set_start_address(80 * 20);
    set(crtc_index, 0x18, 99);
    read_modify_write(crtc_index, 0x07, 0x10, 0x00);
    read_modify_write(crtc_index, 0x09, 0x40, 0x00);
    attribute(0x33, 0x02);
    const pc::picture& p = scan();
    for (unsigned y = 0; y < 50; ++y)
        for (unsigned x = 0; x < 319; ++x) ASSERT_EQ(p.pixels[y * 320 + x], pattern(x + 1, y + 20)) << x << "," << y;
    for (unsigned y = 50; y < 200; ++y)
        for (unsigned x = 0; x < 320; ++x) ASSERT_EQ(p.pixels[y * 320 + x], pattern(x, y - 50)) << x << "," << y;
}

TEST_F(unchained_scan_test, PixelPanningShiftsByWholePixels) {
    set_unchained_mode();
    draw_page(0x0000);
    attribute(0x33, 0x04);  // 8-bit colour: 4 is two pixels
    const pc::picture& p = scan();
    for (unsigned x = 0; x < 318; ++x) ASSERT_EQ(p.pixels[7 * 320 + x], pattern(x + 2, 7)) << x;
}

TEST_F(unchained_scan_test, EachPixelNibbleGoesThroughThePaletteRegisters) {
    set_unchained_mode();
    store_planes(0x0000, 0x22211211);
    attribute(0x01, 0x0A);
    bus.out(attribute_index, 0x20);
    const pc::picture& p = scan();
    EXPECT_EQ(p.pixels[0], 0xAA);
    EXPECT_EQ(p.pixels[1], 0xA2);
    EXPECT_EQ(p.pixels[2], 0x2A);
    EXPECT_EQ(p.pixels[3], 0x22);
}

TEST_F(unchained_scan_test, PictureColoursAreTheDacThroughThePelMask) {
    set_unchained_mode();
    store_planes(0x0000, 0x000000F3);
    bus.out(dac_write_index, 0x03);
    const uint8_t colour[] = {0x10, 0x20, 0x30};
    for (uint8_t b : colour) bus.out(dac_data, b);
    bus.out(dac_pel_mask, 0x0F);
    const pc::picture& p = scan();
    EXPECT_EQ(p.pixels[0], 0xF3);
    EXPECT_EQ(p.dac[3 * 0xF3 + 0], 0x10);
    EXPECT_EQ(p.dac[3 * 0xF3 + 2], 0x30);
    EXPECT_EQ(p.dac[3 * 0x03 + 1], 0x20);
}

// A caller that keeps its picture gets the same pixels and colours as a
// full scan-out after every kind of change, and hears "unchanged" only when
// nothing it shows changed: writes to the page not shown are not looked at.
TEST_F(unchained_scan_test, KeptPictureIsTheFullScanOutAndUnchangedOnlyWhenNothingShownChanged) {
    set_unchained_mode();
    draw_page(0x0000);
    draw_page(0x8000);
    auto kept = std::make_unique<pc::picture>();
    card.vertical_sync_kept(*kept);
    struct change_case {
        const char* name;
        std::function<void()> change;
        bool changed;
    };
    // clang-format off
    const change_case cases[] = {
        {"nothing", [] {}, false},
        {"a write to the page not shown", [&] { card.write_memory(0x8000 + 80 * 7, 0x5A); }, false},
        {"a write to the page shown", [&] { card.write_memory(80 * 7, 0x5A); }, true},
        {"the start address", [&] { set_start_address(0x8000); }, true},
        {"a write to the page no longer shown", [&] { card.write_memory(80 * 9, 0x11); }, false},
        {"the last byte the rows reach", [&] { card.write_memory(0x8000 + 80 * 200 - 1, 0x33); }, true},
        {"pixel panning", [&] { attribute(0x33, 0x02); }, true},
        {"a palette register", [&] { attribute(0x01, 0x0A); bus.out(attribute_index, 0x20); }, true},
        {"a DAC colour", [&] { bus.out(dac_write_index, 0x10); for (int i = 0; i < 3; ++i) bus.out(dac_data, 0x2A); }, true},
        {"the pel mask", [&] { bus.out(dac_pel_mask, 0x7F); }, true},
        {"the offset", [&] { set(crtc_index, 0x13, 0x50); }, true},
        {"line compare", [&] { set(crtc_index, 0x18, 99); read_modify_write(crtc_index, 0x07, 0x10, 0x00); }, true},
        {"the map mask only", [&] { set(sequencer_index, 0x02, 0x03); }, false},
        {"screen off", [&] { read_modify_write(sequencer_index, 0x01, 0x00, 0x20); }, true},
        {"a shown write while the screen is off", [&] { card.write_memory(0x8000, 0x77); }, false},
        {"screen on", [&] { read_modify_write(sequencer_index, 0x01, 0x20, 0x00); }, true},
        {"a mode set that keeps memory", [&] { pc::set_video_mode(card, 0x93); }, true},
        {"a mode set that clears memory", [&] { pc::set_video_mode(card, 0x13); }, true},
    };
    // clang-format on
    auto full = std::make_unique<pc::picture>();
    for (const change_case& c : cases) {
        c.change();
        pc::vga copy = card;  // scanned out in full without touching what the card keeps
        copy.vertical_sync(*full);
        EXPECT_EQ(card.vertical_sync_kept(*kept), c.changed) << c.name;
        ASSERT_EQ(std::memcmp(kept->pixels, full->pixels, sizeof full->pixels), 0) << c.name;
        ASSERT_EQ(std::memcmp(kept->dac, full->dac, sizeof full->dac), 0) << c.name;
    }
    // A sync nobody looked at: the next kept one scans out in full.
    card.write_memory(0x0000, 0x42);
    card.vertical_sync_unseen();
    EXPECT_TRUE(card.vertical_sync_kept(*kept));
    EXPECT_EQ(kept->pixels[0], 0x42);
}

TEST_F(unchained_scan_test, BlankedOrTextPictureIsAllColour0) {
    set_unchained_mode();
    draw_page(0x0000);
    bus.in(input_status_1);
    bus.out(attribute_index, 0x10);  // palette address source clear
    const pc::picture& blank = scan();
    for (unsigned i = 0; i < 320 * 200; ++i) ASSERT_EQ(blank.pixels[i], 0) << i;

    bus.out(attribute_index, 0x61);
    bus.out(attribute_index, 0x20);
    EXPECT_NE(scan().pixels[321], 0);

    pc::set_video_mode(card, 0x03);
    const pc::picture& text = scan();
    for (unsigned i = 0; i < 320 * 200; ++i) ASSERT_EQ(text.pixels[i], 0) << i;
}

}  // namespace
