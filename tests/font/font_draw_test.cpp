// Text drawing on the emulated VGA in the unchained mode: which pixels of
// which planes each routine writes, transparency, the Map Mask it leaves,
// centring and measuring, and recolouring.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "font/font.h"
#include "font/fontx.h"
#include "hw/hw.h"
#include "hw/pc/hw_pc.h"
#include "hw/pc/machine.h"
#include "std/ports.h"
#include "vga/vga.h"

namespace {

using pixel_map = std::map<std::pair<int, int>, uint8_t>;  // (x, y) -> colour

const uint8_t BACKGROUND = 0x0F;

// A font of height 3 whose store belongs to the test (the font never
// releases it): A and B small with zeros among their pixels, C 101 and
// D 100 pixels wide, E 255 wide, every other glyph 1 pixel of 0.
struct test_font {
    std::vector<std::vector<BYTE>> glyphs;
    BYTE widths[95];
    BYTE* pointers[95];
    font Font{"test.fnt"};

    test_font() : glyphs(95, std::vector<BYTE>(3, 0)) {
        for (int i = 0; i < 95; ++i) widths[i] = 1;
        set('A', 5, {0x10, 0x20, 0x30, 0x40, 0x50, 0x11, 0x00, 0x13, 0x00, 0x15, 0x21, 0x22, 0x23, 0x24, 0x25});
        set('B', 6,
            {0x60, 0x61, 0x00, 0x63, 0x64, 0x65, 0x70, 0x00, 0x72, 0x73, 0x00, 0x75, 0x80, 0x81, 0x82, 0x83, 0x84,
             0x00});
        set('C', 101, std::vector<BYTE>(303, 0xA0));
        set('D', 100, std::vector<BYTE>(300, 0x90));
        set('E', 255, std::vector<BYTE>(765, 0x30));
        for (int i = 0; i < 95; ++i) pointers[i] = glyphs[i].data();
        Font.bFont_Height = 3;
        Font.lpFont_Width = widths;
        Font.lpFont_Data = pointers;
    }

    void set(char c, int width, const std::vector<BYTE>& pixels) {
        widths[c - 32] = BYTE(width);
        glyphs[c - 32] = pixels;
    }

    BYTE pixel(char c, int column, int row) const { return glyphs[c - 32][row * widths[c - 32] + column]; }

    // Row `row` of c drawn from (x, y); zeros only when they are written.
    void expect_row(pixel_map& pixels, char c, int x, int y, int row, bool zeros_written) const {
        for (int column = 0; column < widths[c - 32]; ++column)
            if (pixel(c, column, row) != 0 || zeros_written) pixels[{x + column, y}] = pixel(c, column, row);
    }
};

// The credits' page 1 (320 x 400 at 8000h) as the write page, every pixel
// BACKGROUND, so that written zeros show.
class font_draw_test : public ::testing::Test {
protected:
    void SetUp() override {
        set_graphics_mode();
        set_video_pages(Credit_Video_Pages);
        set_write_page(1);
        clear_screen(BACKGROUND);
        before = machine.vga.memory;
    }

    // Every pixel of the write page (as it was at SetUp) that changed since.
    pixel_map changed_pixels() const {
        pixel_map pixels;
        for (uint32_t offset = 0; offset < 65536; ++offset)
            for (int plane = 0; plane < 4; ++plane) {
                uint8_t now = machine.vga.plane_byte(plane, uint16_t(offset));
                if (now == uint8_t(before[offset] >> (8 * plane))) continue;
                uint16_t relative = uint16_t(offset - page_offset);
                pixels[{relative % 80 * 4 + plane, relative / 80}] = now;
            }
        return pixels;
    }

    uint8_t map_mask() const { return machine.vga.sequencer.map_mask(); }

    pc::machine machine;
    const pc::hw_binding bound{machine};
    test_font Test;
    std::vector<uint32_t> before;
    uint16_t page_offset = 0x8000;
};

TEST_F(font_draw_test, whole_glyphs_and_glyph_rows_skip_zeros_only_with_the_pixel_mask) {
    for (BOOL mask : {BOOL(0), BOOL(1)}) {
        SCOPED_TRACE(mask ? "blPixel_Mask 1" : "blPixel_Mask 0");
        SetUp();
        blPixel_Mask = mask;
        Test.Font.write_char(13, 5, 'A');
        pixel_map expected;
        for (int row = 0; row < 3; ++row) Test.expect_row(expected, 'A', 13, 5 + row, row, !mask);
        EXPECT_EQ(changed_pixels(), expected) << "write_char";

        SetUp();
        blPixel_Mask = mask;
        Test.Font.write_char_xline(13, 5, 'B', 1);
        expected.clear();
        Test.expect_row(expected, 'B', 13, 5, 1, !mask);
        EXPECT_EQ(changed_pixels(), expected) << "write_char_xline";
    }
}

TEST_F(font_draw_test, a_row_from_plane_3_goes_on_in_plane_0_of_the_next_byte) {
    blPixel_Mask = 0;
    draw_char_xline(7, 2, 5, 0, Test.glyphs['A' - 32].data());
    const uint16_t first_byte = uint16_t(page_offset + 2 * 80 + 7 / 4);
    EXPECT_EQ(machine.vga.plane_byte(3, first_byte), 0x10);
    EXPECT_EQ(machine.vga.plane_byte(0, uint16_t(first_byte + 1)), 0x20);
    pixel_map expected;
    Test.expect_row(expected, 'A', 7, 2, 0, true);
    EXPECT_EQ(changed_pixels(), expected);
}

TEST_F(font_draw_test, a_row_wraps_at_the_end_of_the_window) {
    // Page 0 one row up, as the credits draw ring position -1: the row
    // starts at FFB0h and its end reaches offset 0000h, one page row down.
    set_write_page(0);
    scroll_write_page(-1);
    page_offset = wVideo_Offset;
    ASSERT_EQ(page_offset, 0xFFB0);
    clear_screen(BACKGROUND);
    before = machine.vga.memory;
    blPixel_Mask = 0;
    draw_char_xline(318, 0, 6, 0, Test.glyphs['B' - 32].data());
    EXPECT_EQ(changed_pixels(),
              (pixel_map{
                  {{318, 0}, 0x60}, {{319, 0}, 0x61}, {{0, 1}, 0x00}, {{1, 1}, 0x63}, {{2, 1}, 0x64}, {{3, 1}, 0x65}}));
    EXPECT_EQ(machine.vga.plane_byte(2, 0xFFFF), 0x60);
    EXPECT_EQ(machine.vga.plane_byte(0, 0x0000), 0x00);
}

TEST_F(font_draw_test, a_column_never_writes_zeros) {
    for (BOOL mask : {BOOL(0), BOOL(1)}) {
        SCOPED_TRACE(mask ? "blPixel_Mask 1" : "blPixel_Mask 0");
        SetUp();
        blPixel_Mask = mask;
        Test.Font.write_char_yline(21, 30, 'A', 1);  // 0x20, 0x00, 0x22
        EXPECT_EQ(changed_pixels(), (pixel_map{{{21, 30}, 0x20}, {{21, 32}, 0x22}}));
    }
}

TEST_F(font_draw_test, every_drawing_call_leaves_the_map_mask_at_0Fh) {
    // Each call's last pixel lies in plane 3 (x + width - 1 = 7 mod 4 = 3).
    const BYTE* A = Test.glyphs['A' - 32].data();
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"draw_char", [&] { draw_char(3, 0, 5, 3, A); }},
        {"draw_char_xline", [&] { draw_char_xline(3, 0, 5, 2, A); }},
        {"draw_char_yline", [&] { draw_char_yline(3, 0, 5, 3, 4, A); }},
        {"write_char", [&] { Test.Font.write_char(3, 0, 'A'); }},
        {"write_char_xline", [&] { Test.Font.write_char_xline(3, 0, 'A', 0); }},
        {"write_char_yline", [&] { Test.Font.write_char_yline(3, 0, 'A', 0); }},
        {"write", [&] { Test.Font.write(1, 0, "AB"); }},
        {"write_xline", [&] { Test.Font.write_xline(1, 0, 1, "AB"); }},
        {"write_centered", [&] { Test.Font.write_centered(6, 0, "AB"); }},
    };
    for (const auto& [name, call] : calls) {
        hw::out_word(SC_INDEX, 0x0200 | SC_MAP_MASK);
        ASSERT_EQ(map_mask(), 0x02);
        call();
        EXPECT_EQ(map_mask(), 0x0F) << name;
    }
}

TEST_F(font_draw_test, a_string_row_puts_each_glyph_after_the_previous_one_on_that_row_only) {
    blPixel_Mask = 1;
    Test.Font.write_xline(10, 0, 0, "AB");
    pixel_map expected;
    Test.expect_row(expected, 'A', 10, 0, 0, false);
    Test.expect_row(expected, 'B', 15, 0, 0, false);
    EXPECT_EQ(changed_pixels(), expected);
}

TEST_F(font_draw_test, the_last_glyph_row_is_the_bottom_row) {
    Test.Font.write_char_xline(40, 9, 'A', 2);
    pixel_map expected;
    Test.expect_row(expected, 'A', 40, 9, 2, true);
    EXPECT_EQ(changed_pixels(), expected);
}

TEST_F(font_draw_test, a_whole_string_is_drawn_glyph_after_glyph_and_an_empty_one_not_at_all) {
    blPixel_Mask = 1;
    Test.Font.write(50, 7, "");
    EXPECT_TRUE(changed_pixels().empty());
    Test.Font.write(50, 7, "BA");
    pixel_map expected;
    for (int row = 0; row < 3; ++row) {
        Test.expect_row(expected, 'B', 50, 7 + row, row, false);
        Test.expect_row(expected, 'A', 56, 7 + row, row, false);
    }
    EXPECT_EQ(changed_pixels(), expected);
}

TEST_F(font_draw_test, a_centred_string_starts_half_its_width_left_rounded_down) {
    for (const char* text : {"C", "D"}) {  // 101 and 100 pixels wide
        SCOPED_TRACE(text);
        SetUp();
        Test.Font.write_centered(160, 4, text);
        pixel_map changed = changed_pixels();
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed.begin()->first, std::make_pair(110, 4));
    }
}

TEST(font_measure_test, a_string_measures_the_sum_of_its_widths_in_16_bits) {
    test_font Test;
    EXPECT_EQ(Test.Font.string_width(""), 0);
    EXPECT_EQ(Test.Font.string_width("AB"), 11);
    EXPECT_EQ(Test.Font.string_width("C D"), 202);
    // 258 x 255 = 65790, which is 254 in 16 bits.
    EXPECT_EQ(Test.Font.string_width(std::string(258, 'E').c_str()), 254);
    EXPECT_EQ(string_width("AB", Test.widths), 11);
}

TEST(font_recolour_test, set_start_color_adds_to_non_zero_bytes_modulo_256) {
    const struct {
        BYTE before, colour, after;
    } cases[] = {
        {0xF0, 0x20, 0x10}, {0xE0, 0x20, 0x00}, {0x00, 0x20, 0x00}, {0x37, 0x00, 0x37}, {0x10, 0x90, 0xA0},
    };
    for (const auto& c : cases) {
        test_font Test;
        Test.glyphs['A' - 32][4] = c.before;
        Test.Font.set_start_color(c.colour);
        EXPECT_EQ(Test.glyphs['A' - 32][4], c.after) << std::hex << int(c.before) << " + " << int(c.colour);
        EXPECT_EQ(Test.glyphs['A' - 32][6], 0x00);  // a zero of the glyph stays background
    }
    test_font Twice;
    Twice.Font.set_start_color(0x10);
    Twice.Font.set_start_color(0x10);
    EXPECT_EQ(Twice.glyphs['A' - 32][0], 0x30);
}

}  // namespace
