// The emulated PC draws each frame as the beam reaches its lines: a change
// to what the scan-out reads takes effect from the beam's line and pixel on,
// the start address at vertical sync. Each case makes one change at an
// exact virtual time and checks the pictures a VGA shows for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "hw/hw.h"
#include "hw/pc/hw_pc.h"
#include "hw/pc/machine.h"
#include "tests/machine_sinks.h"
#include "tests/pc/unchained_mode.h"

namespace {

using pc::vga_timing;
using namespace pc::vga_port;

constexpr int width = pc::picture::width;
constexpr int height = pc::picture::height;

// Colours as 6-bit r << 12 | g << 6 | b.
constexpr uint32_t old_colour = 10 << 12 | 20 << 6 | 30;
constexpr uint32_t new_colour = 40 << 12 | 50 << 6 | 60;
constexpr uint32_t other_colour = 5 << 12 | 5 << 6 | 5;
constexpr uint16_t page_1 = 16000;  // plane address of the second page

// When the beam begins pixel x of displayed line `line` of frame `frame`
// (x past 319: in the line's horizontal blanking).
uint64_t beam_ns(uint64_t frame, unsigned line, unsigned x) {
    const uint64_t absolute = frame * vga_timing::lines_per_frame + line;
    const uint64_t start = vga_timing::line_start_ns(absolute);
    return start + x * (vga_timing::line_start_ns(absolute + 1) - start) / 400;
}

// Every pixel's colour as the beam drew it.
std::vector<uint32_t> colours_of(const pc::picture& p) {
    std::vector<uint32_t> colours(width * height);
    p.for_each_colour_run([&](uint32_t first, uint32_t end, const uint8_t* table) {
        for (uint32_t k = first; k < end; ++k) {
            const uint8_t* c = table + 3 * p.pixels[k];
            colours[k] = uint32_t{c[0]} << 12 | uint32_t{c[1]} << 6 | c[2];
        }
    });
    return colours;
}

// Position in the picture of the beam at pixel x of displayed line `line`:
// the picture shows the even lines, the odd ones repeat them.
uint32_t position(unsigned line, unsigned x) {
    if (line % 2 || x >= width) return (line / 2 + 1) * width;
    return line / 2 * width + x;
}

// The first pixel the beam begins `ns` after it began pixel x of `line`.
unsigned pixel_after(uint64_t frame, unsigned line, unsigned x, uint64_t ns) {
    const uint64_t start = beam_ns(frame, line, 0);
    const uint64_t length = beam_ns(frame, line + 1, 0) - start;
    return static_cast<unsigned>(((beam_ns(frame, line, x) - start + ns) * 400 + length - 1) / length);
}

// One emulated PC in unchained 320x200: page 0 (start address 0) all index
// 1, page 1 all index 3; index 1 in the old colour, 2 and 3 in the new, 0
// in another.
struct screen {
    pc::machine m;
    pc::hw_binding bound{m};
    std::map<uint64_t, std::unique_ptr<pc::picture>> pictures;
    std::function<void(const pc::picture&)> take = [this](const pc::picture& p) {
        pictures[p.number] = std::make_unique<pc::picture>(p);
    };

    screen() {
        hw::disable_interrupts();
        pc_test::set_unchained_mode(m.bus, m.vga);
        for (uint32_t a = 0; a < 16000; ++a) {
            m.vga.memory[a] = 0x01010101u;
            m.vga.memory[page_1 + a] = 0x03030303u;
        }
        m.vga.memory_changed();
        set_colour(0, other_colour);
        set_colour(1, old_colour);
        set_colour(2, new_colour);
        set_colour(3, new_colour);
        test::take_pictures(m, take);
    }
    // The DAC entry's index, red and green now, its blue byte (which
    // changes it) by finish().
    void begin_colour(uint8_t index, uint32_t colour) {
        m.port_out(dac_write_index, index);
        m.port_out(dac_data, static_cast<uint8_t>(colour >> 12));
        m.port_out(dac_data, static_cast<uint8_t>(colour >> 6 & 0x3F));
        blue_ = static_cast<uint8_t>(colour & 0x3F);
    }
    void finish_colour() { m.port_out(dac_data, blue_); }
    void set_colour(uint8_t index, uint32_t colour) {
        begin_colour(index, colour);
        finish_colour();
    }
    void put_pixel(int x, int y, uint8_t index) {
        m.port_out_word(sequencer_index, static_cast<uint16_t>((1 << (x % 4)) << 8 | pc::seq_reg::map_mask));
        m.video_write(static_cast<uint16_t>(y * 80 + x / 4), index);
    }
    const pc::picture& picture(uint64_t number) {
        while (!pictures.count(number)) hw::idle();
        return *pictures[number];
    }

private:
    uint8_t blue_ = 0;
};

// The colours a picture shows: `colour` from pixel `from` (y * 320 + x) on,
// each part up to the next.
struct part {
    uint32_t from;
    uint32_t colour;
};

std::vector<uint32_t> expected_colours(const std::vector<part>& parts) {
    std::vector<uint32_t> colours(width * height);
    for (const part& p : parts) std::fill(colours.begin() + p.from, colours.end(), p.colour);
    return colours;
}

// The first pixel that differs, for a readable failure: -1 when none does.
long first_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    const auto differs = std::mismatch(a.begin(), a.end(), b.begin());
    return differs.first == a.end() ? -1 : differs.first - a.begin();
}

// A change made at `at_ns` in frame 5 or in the blanking before it: picture
// 4 shows none of it, picture 5 the colours `shown`, picture 6 those at its
// end throughout.
TEST(beam_test, a_change_shows_from_the_beam_on) {
    const auto dac_entry = [](screen& s) { s.begin_colour(1, new_colour); };
    const auto dac_blue = [](screen& s) { s.finish_colour(); };
    const uint64_t unblanked = pixel_after(5, 300, 100, 2000);
    struct {
        const char* name;
        uint64_t at_ns;
        std::function<void(screen&)> prepare, change;
        std::vector<part> shown;
        uint32_t after;
    } cases[] = {
        {"DAC entry right after the tick",
         vga_timing::vsync_start_ns(4) + 20000,
         dac_entry,
         dac_blue,
         {{0, new_colour}},
         new_colour},
        {"DAC entry in the blanking before the tick",
         vga_timing::vsync_start_ns(4) - 200000,
         dac_entry,
         dac_blue,
         {{0, new_colour}},
         new_colour},
        {"DAC entry at the start of line 100",
         beam_ns(5, 100, 0),
         dac_entry,
         dac_blue,
         {{0, old_colour}, {position(100, 0), new_colour}},
         new_colour},
        {"DAC entry in line 201, a repeated line",
         beam_ns(5, 201, 37),
         dac_entry,
         dac_blue,
         {{0, old_colour}, {position(201, 37), new_colour}},
         new_colour},
        {"DAC entry in the middle of line 200",
         beam_ns(5, 200, 150),
         dac_entry,
         dac_blue,
         {{0, old_colour}, {position(200, 150), new_colour}},
         new_colour},
        {"DAC entry in the horizontal blanking of line 298",
         beam_ns(5, 298, 330),
         dac_entry,
         dac_blue,
         {{0, old_colour}, {position(300, 0), new_colour}},
         new_colour},
        {"DAC entry at the end of line 399", beam_ns(5, 399, 330), dac_entry, dac_blue, {{0, old_colour}}, new_colour},
        {"pel mask in the middle of line 300",
         beam_ns(5, 300, 100),
         [](screen&) {},
         [](screen& s) { s.m.port_out(dac_pel_mask, 0xFC); },
         {{0, old_colour}, {position(300, 100), other_colour}},
         other_colour},
        // The palette registers take data only while the picture is off:
        // colour 0 between the index write and the one that turns it on.
        {"attribute palette in the middle of line 300",
         beam_ns(5, 300, 100),
         [](screen& s) { s.m.port_in(input_status_1); },
         [](screen& s) {
             s.m.port_out(attribute_index, 0x01);
             s.m.port_out(attribute_index, 0x02);
             s.m.port_out(attribute_index, 0x20);
         },
         {{0, old_colour}, {position(300, 100), other_colour}, {position(300, unblanked), new_colour}},
         new_colour},
        {"colour plane enable in the middle of line 300",
         beam_ns(5, 300, 100),
         [](screen& s) {
             s.m.port_in(input_status_1);
             s.m.port_out(attribute_index, 0x20 | pc::ac_reg::colour_plane_enable);
         },
         [](screen& s) { s.m.port_out(attribute_index, 0x0E); },
         {{0, old_colour}, {position(300, 100), other_colour}},
         other_colour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen s;
        s.m.run_to(c.at_ns - 10000);
        c.prepare(s);
        s.m.run_to(c.at_ns);
        c.change(s);
        const std::vector<uint32_t> before = colours_of(s.picture(4));
        const std::vector<uint32_t> during = colours_of(s.picture(5));
        const std::vector<uint32_t> after = colours_of(s.picture(6));
        EXPECT_EQ(first_difference(before, expected_colours({{0, old_colour}})), -1);
        EXPECT_EQ(first_difference(during, expected_colours(c.shown)), -1);
        EXPECT_EQ(first_difference(after, expected_colours({{0, c.after}})), -1);
    }
}

// The start address is latched at vertical sync, colours are read by the
// beam: a page flipped in frame 4 and colours sent right after the tick
// that latches it are both in picture 5, and nothing of them in picture 4.
TEST(beam_test, a_flip_and_its_colours_show_in_one_picture) {
    screen s;
    s.m.run_to(beam_ns(4, 100, 0));
    s.m.port_out_word(crtc_index, static_cast<uint16_t>((page_1 >> 8) << 8 | pc::crtc_reg::start_address_high));
    s.m.port_out_word(crtc_index, static_cast<uint16_t>((page_1 & 0xFF) << 8 | pc::crtc_reg::start_address_low));
    s.m.run_to(vga_timing::vsync_start_ns(4) + 20000);
    s.set_colour(3, other_colour);
    const pc::picture& before = s.picture(4);
    const pc::picture& after = s.picture(5);
    EXPECT_EQ(first_difference(colours_of(before), expected_colours({{0, old_colour}})), -1);
    EXPECT_EQ(first_difference(colours_of(after), expected_colours({{0, other_colour}})), -1);
    EXPECT_EQ(after.pixels[0], 3);
    EXPECT_TRUE(after.colour_changes.empty());  // one table: every later picture is one frame of the GIF
}

// A write to the shown page while it is displayed shows below the beam in
// this picture, above it only in the next.
TEST(beam_test, a_write_to_the_shown_page_shows_below_the_beam_only) {
    screen s;
    s.m.run_to(beam_ns(5, 200, 0));
    s.put_pixel(10, 50, 2);    // row 50: line 100, scanned already
    s.put_pixel(11, 100, 2);   // row 100, line 200: the beam has passed pixel 11 by now (pixel 32)
    s.put_pixel(200, 100, 2);  // ... but not pixel 200
    s.put_pixel(12, 150, 2);   // row 150: line 300, not yet scanned
    const pc::picture& during = s.picture(5);
    const pc::picture& after = s.picture(6);
    EXPECT_EQ(during.pixels[50 * width + 10], 1);
    EXPECT_EQ(during.pixels[100 * width + 11], 1);
    EXPECT_EQ(during.pixels[100 * width + 200], 2);
    EXPECT_EQ(during.pixels[150 * width + 12], 2);
    for (int k : {50 * width + 10, 100 * width + 11, 100 * width + 200, 150 * width + 12})
        EXPECT_EQ(after.pixels[k], 2) << k;
}

// A program that waits for a line by counting the starts of displayed lines
// in Input Status 1 bit 0 after vertical sync (bit 3) finds the beam there:
// its colour change shows from that line, a few pixels in.
TEST(beam_test, input_status_1_follows_the_beam) {
    screen s;
    s.m.run_to(beam_ns(5, 0, 0) - 2000000);
    s.begin_colour(1, new_colour);
    while (!(s.m.port_in(input_status_1) & 0x08)) {
    }
    int lines = 0;
    bool disabled = true;
    while (lines < 101) {  // line 100 begins
        const bool now_disabled = s.m.port_in(input_status_1) & 0x01;
        if (disabled && !now_disabled) ++lines;
        disabled = now_disabled;
    }
    s.finish_colour();
    const std::vector<uint32_t> shown = colours_of(s.picture(5));
    const long first = first_difference(shown, expected_colours({{0, old_colour}}));
    EXPECT_GE(first, 50 * width);
    EXPECT_LT(first, 50 * width + 40);  // two port accesses: 25 pixels
    EXPECT_EQ(first_difference(shown, expected_colours({{0, old_colour}, {uint32_t(first), new_colour}})), -1);
}

}  // namespace
