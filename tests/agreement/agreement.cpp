// The hardware agreement program: one picture that only comes out right when
// the VGA, the DAC, the video BIOS, FLAGS and the keyboard interrupt behave
// as on a real PC. Built for DOS (run in DOSBox) and for the emulated PC; the
// two pictures must match index for index and colour for colour.
//
// It sets mode 13h, unchains it (two pages of 320x200 at 80 bytes a line) and
// fills a grid of 20-row bands with every write mode, set/reset and its
// enable, data rotate and function, bit mask against the latches, read map
// select, colour compare, latch copies, block fills and copies, DAC and BIOS
// read-backs. The display start is put 100 lines down, so the picture shows
// the lower half of page 0 and the upper half of page 1. Then it waits for
// Esc through its own IRQ1 handler and ends with status 0, leaving the
// picture on the screen.
//
// Bands (virtual rows; shown rows are 100..299), each 320 pixels wide and
// most of them split into four 80-pixel columns:
//   100  source pattern, plain write mode 0, one plane at a time
//   120  write mode 0: set/reset, rotate + XOR, AND, rotate + OR
//   140  write mode 1 latch copy, write mode 2 (replace, OR), write mode 3
//   160  read map select 0..3, each plane's bytes drawn in all planes
//   180  read mode 1 colour compare, four compare/don't-care pairs
//   200  DAC read-back: the 6-bit components drawn as colours
//   220  BIOS palette registers (int 10h 1007h) and FLAGS read-backs
//   240  block fill of words
//   260  block copy of bytes in write mode 1
//   280  word writes under alternating map masks
#include <stdint.h>

#include "hw/hw.h"
#include "hw/runtime.h"
#include "std/ports.h"

namespace {

const uint16_t BYTES_PER_LINE = 80;
const uint16_t BAND_ROWS = 20;
const uint16_t COLUMN_BYTES = 20;  // 80 pixels
const uint16_t SOURCE_ROW = 100;
const uint16_t SHOWN_ROW = 100;

const uint8_t SCAN_ESC = 0x01;

volatile uint8_t bLast_Key;

void KEYBOARD_HANDLER() {
    bLast_Key = hw::in_byte(KEYBOARD_DATA);
    uint8_t control = hw::in_byte(KEYBOARD_CONTROL);
    hw::out_byte(KEYBOARD_CONTROL, control | KEYBOARD_ACKNOWLEDGE);
    hw::out_byte(KEYBOARD_CONTROL, control);
    hw::out_byte(PIC_COMMAND, PIC_END_OF_INTERRUPT);
}

// Sequencer through word writes, Graphics Controller through index and data
// bytes, so both ways of reaching an index port are used.
void sc(uint8_t index, uint8_t value) { hw::out_word(SC_INDEX, static_cast<uint16_t>(index | value << 8)); }

void gc(uint8_t index, uint8_t value) {
    hw::out_byte(GC_INDEX, index);
    hw::out_byte(GC_DATA, value);
}

void crtc(uint8_t index, uint8_t value) { hw::out_word(CRTC_INDEX, static_cast<uint16_t>(index | value << 8)); }

// Between bands: write mode 0, read mode 0, no set/reset, no rotate,
// replace, bit mask FFh, all planes, read map 0.
void reset_graphics() {
    gc(GC_GRAPHICS_MODE, 0x40);
    gc(GC_ENABLE_SET_RESET, 0x00);
    gc(GC_SET_RESET, 0x00);
    gc(GC_DATA_ROTATE, 0x00);
    gc(GC_BIT_MASK, 0xFF);
    gc(GC_READ_MAP_SELECT, 0x00);
    gc(GC_COLOR_COMPARE, 0x00);
    gc(GC_COLOR_DONT_CARE, 0x0F);
    sc(SC_MAP_MASK, 0x0F);
}

uint16_t offset_of(uint16_t row, uint16_t column_byte) {
    return static_cast<uint16_t>(row * BYTES_PER_LINE + column_byte);
}

uint8_t pattern(uint16_t x, uint16_t y) { return static_cast<uint8_t>((x * 3 + y * 5) ^ (x >> 3) ^ (y << 4)); }

// The mode-13h picture made unchained: planes addressed separately, byte
// mode CRTC, all 256 KiB cleared.
void set_unchained_mode() {
    hw::registers regs = {0x0013, 0, 0, 0};
    hw::video_bios(regs);
    sc(SC_MEMORY_MODE, 0x06);
    gc(GC_GRAPHICS_MODE, 0x40);
    gc(GC_MISCELLANEOUS, 0x05);
    crtc(CRTC_UNDERLINE, 0x00);
    crtc(CRTC_MODE_CONTROL, 0xE3);
    sc(SC_MAP_MASK, 0x0F);
    hw::video_fill_words(0, 0, 0x8000);
}

// A palette whose 256 colours all differ and use every bit of the DAC.
void load_palette() {
    hw::out_byte(DAC_WRITE_INDEX, 0);
    for (uint16_t i = 0; i < 256; ++i) {
        hw::out_byte(DAC_DATA, static_cast<uint8_t>(i & 0x3F));
        hw::out_byte(DAC_DATA, static_cast<uint8_t>(i >> 2));
        hw::out_byte(DAC_DATA, static_cast<uint8_t>((i * 5 + 17) & 0x3F));
    }
}

void draw_source() {
    for (uint8_t plane = 0; plane < 4; ++plane) {
        sc(SC_MAP_MASK, static_cast<uint8_t>(1 << plane));
        for (uint16_t y = 0; y < BAND_ROWS; ++y)
            for (uint16_t b = 0; b < BYTES_PER_LINE; ++b)
                hw::video_write(offset_of(SOURCE_ROW + y, b), pattern(static_cast<uint16_t>(b * 4 + plane), y));
    }
    sc(SC_MAP_MASK, 0x0F);
}

// One 80-pixel column of a band: every byte first reads the source byte
// below it (loading the latches), then writes `value(y, b)`.
template <typename Value>
void latched_column(uint16_t band_row, uint16_t column, Value value) {
    for (uint16_t y = 0; y < BAND_ROWS; ++y)
        for (uint16_t i = 0; i < COLUMN_BYTES; ++i) {
            uint16_t b = static_cast<uint16_t>(column * COLUMN_BYTES + i);
            hw::video_read(offset_of(SOURCE_ROW + y, b));
            hw::video_write(offset_of(band_row + y, b), value(y, b));
        }
}

uint8_t cpu_value(uint16_t y, uint16_t b) { return static_cast<uint8_t>(b * 13 + y * 7 + 0x21); }

void draw_write_mode_0() {
    const uint16_t row = 120;
    gc(GC_SET_RESET, 0x0E);
    gc(GC_ENABLE_SET_RESET, 0x05);
    latched_column(row, 0, cpu_value);
    reset_graphics();

    gc(GC_DATA_ROTATE, GC_FUNCTION_XOR | 3);
    gc(GC_BIT_MASK, 0x5A);
    latched_column(row, 1, cpu_value);
    reset_graphics();

    gc(GC_DATA_ROTATE, GC_FUNCTION_AND);
    gc(GC_SET_RESET, 0x01);
    gc(GC_ENABLE_SET_RESET, 0x03);
    gc(GC_BIT_MASK, 0xF0);
    latched_column(row, 2, cpu_value);
    reset_graphics();

    gc(GC_DATA_ROTATE, GC_FUNCTION_OR | 5);
    gc(GC_BIT_MASK, 0x33);
    sc(SC_MAP_MASK, 0x0D);
    latched_column(row, 3, cpu_value);
    reset_graphics();
}

void draw_write_modes_1_to_3() {
    const uint16_t row = 140;
    gc(GC_GRAPHICS_MODE, 0x41);
    sc(SC_MAP_MASK, 0x0B);
    latched_column(row, 0, cpu_value);
    reset_graphics();

    gc(GC_GRAPHICS_MODE, 0x42);
    gc(GC_BIT_MASK, 0x96);
    latched_column(row, 1, cpu_value);
    reset_graphics();

    gc(GC_GRAPHICS_MODE, 0x42);
    gc(GC_DATA_ROTATE, GC_FUNCTION_OR);
    gc(GC_BIT_MASK, 0x3C);
    latched_column(row, 2, cpu_value);
    reset_graphics();

    gc(GC_GRAPHICS_MODE, 0x43);
    gc(GC_SET_RESET, 0x09);
    gc(GC_DATA_ROTATE, GC_FUNCTION_XOR | 2);
    gc(GC_BIT_MASK, 0xE7);
    latched_column(row, 3, cpu_value);
    reset_graphics();
}

// Reads the source band under the given read set-up and writes what was
// read, as a plain byte in all planes, into one column of `row`.
void draw_read_back(uint16_t row, uint16_t column) {
    for (uint16_t y = 0; y < BAND_ROWS; ++y)
        for (uint16_t i = 0; i < COLUMN_BYTES; ++i) {
            uint16_t b = static_cast<uint16_t>(column * COLUMN_BYTES + i);
            uint8_t read = hw::video_read(offset_of(SOURCE_ROW + y, b));
            hw::video_write(offset_of(row + y, b), read);
        }
}

void draw_read_map_select() {
    for (uint8_t plane = 0; plane < 4; ++plane) {
        gc(GC_READ_MAP_SELECT, plane);
        draw_read_back(160, plane);
    }
    reset_graphics();
}

void draw_colour_compare() {
    static const uint8_t compare[4][2] = {{0x05, 0x0F}, {0x0A, 0x03}, {0x00, 0x00}, {0x0F, 0x0C}};
    for (uint16_t column = 0; column < 4; ++column) {
        gc(GC_GRAPHICS_MODE, 0x48);
        gc(GC_COLOR_COMPARE, compare[column][0]);
        gc(GC_COLOR_DONT_CARE, compare[column][1]);
        draw_read_back(180, column);
    }
    reset_graphics();
}

// Fills one row of a band with `values` and repeats it down the band.
void draw_values_band(uint16_t row, const uint8_t* values, uint16_t count) {
    for (uint16_t y = 0; y < BAND_ROWS; ++y)
        for (uint16_t x = 0; x < 320 && x < count; ++x) {
            sc(SC_MAP_MASK, static_cast<uint8_t>(1 << (x & 3)));
            hw::video_write(offset_of(row + y, x >> 2), values[x]);
        }
    sc(SC_MAP_MASK, 0x0F);
}

void draw_dac_read_back() {
    uint8_t values[320];
    hw::out_byte(DAC_READ_INDEX, 7);
    for (uint16_t i = 0; i < 320; ++i) values[i] = hw::in_byte(DAC_DATA);
    draw_values_band(200, values, 320);
}

void draw_bios_and_flags() {
    uint8_t values[320];
    for (uint16_t i = 0; i < 16; ++i) {
        hw::registers regs = {0x1007, static_cast<uint16_t>(0xFF00 | i), 0, 0};
        hw::video_bios(regs);
        for (uint16_t x = 0; x < 15; ++x) values[i * 15 + x] = static_cast<uint8_t>(regs.bx >> 8);
    }
    static const uint16_t loads[2] = {0x0000, 0x7000};
    for (uint16_t i = 0; i < 2; ++i) {
        uint16_t flags = hw::load_flags(loads[i]);
        for (uint16_t x = 0; x < 20; ++x) {
            values[240 + i * 40 + x] = static_cast<uint8_t>(flags);
            values[260 + i * 40 + x] = static_cast<uint8_t>(flags >> 8);
        }
    }
    draw_values_band(220, values, 320);
}

void draw_block_operations() {
    hw::video_fill_words(offset_of(240, 0), 0x3C5A, BAND_ROWS * BYTES_PER_LINE / 2 - 7);

    gc(GC_GRAPHICS_MODE, 0x41);
    hw::video_copy_bytes(offset_of(260, 0), offset_of(SOURCE_ROW, 3), BAND_ROWS * BYTES_PER_LINE - 6);
    reset_graphics();

    for (uint16_t y = 0; y < BAND_ROWS; ++y) {
        sc(SC_MAP_MASK, (y & 1) != 0 ? 0x05 : 0x0A);
        for (uint16_t b = 1; b + 1 < BYTES_PER_LINE; b += 2)
            hw::video_write_word(offset_of(280 + y, b), static_cast<uint16_t>(b * 0x0301 + y * 0x1100));
    }
    reset_graphics();
}

void show_from_row(uint16_t row) {
    uint16_t start = static_cast<uint16_t>(row * BYTES_PER_LINE);
    crtc(CRTC_START_HIGH, static_cast<uint8_t>(start >> 8));
    crtc(CRTC_START_LOW, static_cast<uint8_t>(start));
}

}  // namespace

int main() {
    hw::disable_interrupts();
    uint32_t old_keyboard = hw::get_vector(0x09);
    hw::set_vector(0x09, hw::interrupt_entry(KEYBOARD_HANDLER));
    hw::enable_interrupts();

    set_unchained_mode();
    load_palette();
    draw_source();
    draw_write_mode_0();
    draw_write_modes_1_to_3();
    draw_read_map_select();
    draw_colour_compare();
    draw_dac_read_back();
    draw_bios_and_flags();
    draw_block_operations();
    show_from_row(SHOWN_ROW);

    while (bLast_Key != SCAN_ESC) hw::idle();

    hw::disable_interrupts();
    hw::set_vector(0x09, old_keyboard);
    hw::enable_interrupts();
    return 0;
}
