// Image transfers between memory and the emulated VGA's planes: the read of
// a rectangle, the write with its Map Mask sequence, transparency, the layer
// kept through the latches, the registers left behind, and who owns which
// buffer.
#include "program_test_support.h"

#include <cstring>
#include <utility>
#include <vector>

#include "bitmap/bitmap.h"
#include "hw/runtime.h"
#include "std/ports.h"
#include "vga/vga.h"

namespace {

// The credits' page 1 as the write page, scrolled down 3 rows.
const uint16_t page_offset = 0x8000 + 3 * 80;

class bitmap_test : public program_test {
protected:
    void SetUp() override { write_on_credit_page(1, 3); }

    // Byte address and plane of pixel (x, y) of the write page.
    static std::pair<uint16_t, int> where(int x, int y) { return {uint16_t(page_offset + y * 80 + x / 4), x % 4}; }
    uint8_t pixel(int x, int y) const {
        auto [address, plane] = where(x, y);
        return machine->vga.plane_byte(plane, address);
    }
    void set_pixel(int x, int y, uint8_t value) {
        auto [address, plane] = where(x, y);
        uint32_t& word = machine->vga.memory[address];
        word = (word & ~(0xFFu << (8 * plane))) | uint32_t(value) << (8 * plane);
    }

    // Records every value written to a register of the Sequencer (index
    // port 3C4h) or the Graphics Controller (3CEh), as (index, value).
    std::vector<std::pair<uint8_t, uint8_t>>& trace(uint16_t index_port) {
        uint16_t data_port = uint16_t(index_port + 1);
        machine->bus.map(data_port, data_port, this, read_traced, write_traced);
        return index_port == SC_INDEX ? sequencer_log : graphics_log;
    }
    static uint8_t read_traced(void* test, uint16_t port) {
        return static_cast<bitmap_test*>(test)->machine->vga.read_port(port);
    }
    static void write_traced(void* test, uint16_t port, uint8_t value) {
        bitmap_test& t = *static_cast<bitmap_test*>(test);
        pc::vga& vga = t.machine->vga;
        if (port == SC_INDEX + 1)
            t.sequencer_log.emplace_back(vga.sequencer.index, value);
        else
            t.graphics_log.emplace_back(vga.graphics.index, value);
        vga.write_port(port, value);
    }

    static std::vector<uint8_t> values_of(const std::vector<std::pair<uint8_t, uint8_t>>& log, uint8_t index) {
        std::vector<uint8_t> values;
        for (const auto& [i, value] : log)
            if (i == index) values.push_back(value);
        return values;
    }

    std::vector<std::pair<uint8_t, uint8_t>> sequencer_log, graphics_log;
};

TEST_F(bitmap_test, read_cuts_the_rectangle_row_by_row_selecting_the_plane_for_every_pixel) {
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) set_pixel(x, y, uint8_t(x * 7 + y * 13));
    auto& selects = trace(GC_INDEX);
    run([&] {
        bitmap Bitmap;
        Bitmap.read(3, 10, 11, 18);
        const BYTE* image = Bitmap.lpBitmap;
        EXPECT_EQ(Bitmap.blBitmap_Created, 1);
        EXPECT_EQ(image[0] | image[1] << 8, 9);
        EXPECT_EQ(image[2] | image[3] << 8, 9);
        for (int row = 0; row < 9; ++row)
            for (int column = 0; column < 9; ++column)
                ASSERT_EQ(image[4 + row * 9 + column], pixel(3 + column, 10 + row)) << column << ", " << row;
    });
    std::vector<uint8_t> planes = values_of(selects, GC_READ_MAP_SELECT);
    ASSERT_EQ(planes.size(), 82u) << "one select per pixel, then plane 0";
    EXPECT_EQ(planes[0], 3) << "(3, 10) lies in plane 3";
    EXPECT_EQ(planes[1], 0) << "(4, 10) in plane 0 of the next byte";
    EXPECT_EQ(planes[9], 3) << "each row starts again at plane 3";
    EXPECT_EQ(planes.back(), 0);
    EXPECT_EQ(machine->vga.graphics.reg[GC_READ_MAP_SELECT], 0);
    EXPECT_EQ(values_of(selects, GC_BIT_MASK).size(), 0u) << "the Bit Mask is not touched";
}

TEST_F(bitmap_test, write_selects_each_pixels_plane_and_leaves_map_mask_0Fh) {
    BYTE image[4 + 6 * 2] = {6, 0, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int x = 0; x < 16; ++x) set_pixel(x, 5, 0xEE);
    auto& masks = trace(SC_INDEX);
    run([&] {
        bitmap Bitmap;
        Bitmap.assign(image);
        Bitmap.write(6, 4);
    });
    std::vector<uint8_t> expected = {0x04, 0x08, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x01, 0x02, 0x04, 0x08, 0x0F};
    EXPECT_EQ(values_of(masks, SC_MAP_MASK), expected);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 6; ++column) EXPECT_EQ(pixel(6 + column, 4 + row), image[4 + row * 6 + column]);
    EXPECT_EQ(pixel(5, 5), 0xEE);
    EXPECT_EQ(pixel(12, 5), 0xEE);
    EXPECT_EQ(machine->vga.sequencer.map_mask(), 0x0F);
}

// A transparent pixel is neither read nor written: the latches keep what the
// last read left there, and the screen pixel stays.
TEST_F(bitmap_test, a_transparent_pixel_is_neither_read_nor_written) {
    BYTE image[4 + 3] = {3, 0, 1, 0, 0, 0, 0};
    set_pixel(20, 7, 0x77);
    machine->vga.latch = 0xA1B2C3D4;
    run([&] {
        blBit_Mask = 1;
        set_bit_mask(0x0F);
        bitmap Bitmap;
        Bitmap.assign(image);
        Bitmap.write(20, 7);
    });
    EXPECT_EQ(machine->vga.latch, 0xA1B2C3D4u);
    EXPECT_EQ(pixel(20, 7), 0x77);
}

// The ball layer's case: with the Bit Mask at 0Fh a drawn pixel replaces only
// the low four bits, and only when blBit_Mask makes it read the byte first.
TEST_F(bitmap_test, with_the_bit_mask_the_read_first_keeps_the_high_bits) {
    struct case_ {
        BOOL read_first;
        uint8_t bit_mask, screen, drawn, result;
    } cases[] = {
        {1, 0x0F, 0x30, 0x05, 0x35},
        {1, 0xFF, 0x30, 0x05, 0x05},
        {0, 0x0F, 0x30, 0x05, 0x05},  // stale latches (0) fill the high bits
        {1, 0x0F, 0xA7, 0x0C, 0xAC},
    };
    for (const case_& c : cases) {
        set_pixel(9, 2, c.screen);
        machine->vga.latch = 0;
        BYTE image[4 + 1] = {1, 0, 1, 0, c.drawn};
        run([&] {
            blBit_Mask = c.read_first;
            set_bit_mask(c.bit_mask);
            bitmap Bitmap;
            Bitmap.assign(image);
            Bitmap.write(9, 2);
        });
        EXPECT_EQ(pixel(9, 2), c.result) << "read first " << int(c.read_first) << ", bit mask " << int(c.bit_mask);
        EXPECT_EQ(machine->vga.graphics.reg[GC_BIT_MASK], c.bit_mask) << "left as it was";
    }
}

// Whether a heap block is free: the first-fit heap hands it out again.
bool is_free(void* block, size_t size) {
    void* again = rt::allocate(size);
    rt::release(again);
    return again == block;
}

TEST_F(bitmap_test, an_owned_buffer_is_released_and_a_borrowed_image_never) {
    struct case_ {
        const char* steps;          // a: assign the borrowed image, r: read 9 x 9, d: destroy
        BOOL created;               // the flag afterwards
        bool read_buffer_released;  // the buffer of the first read is free again
    } cases[] = {{"ad", 0, false}, {"ra", 0, true}, {"ar", 1, false}, {"rd", 0, true}, {"r", 1, false}};
    for (const case_& c : cases) {
        SCOPED_TRACE(c.steps);
        run([&] {
            BYTE* image = static_cast<BYTE*>(rt::allocate(5));  // on the heap, so that a release shows
            const BYTE contents[5] = {1, 0, 1, 0, 0x42};
            for (int i = 0; i < 5; ++i) image[i] = contents[i];
            BYTE* read_buffer = nullptr;
            {
                bitmap Bitmap;
                for (const char* step = c.steps; *step; ++step) {
                    if (*step == 'a') Bitmap.assign(image);
                    if (*step == 'd') Bitmap.destroy();
                    if (*step == 'r') {
                        Bitmap.read(0, 0, 8, 8);
                        if (!read_buffer) read_buffer = Bitmap.lpBitmap;
                    }
                }
                EXPECT_EQ(Bitmap.blBitmap_Created, c.created);
                if (c.steps[std::strlen(c.steps) - 1] == 'a') {
                    EXPECT_EQ(Bitmap.lpBitmap, image);
                }
                if (read_buffer) {
                    EXPECT_NE(read_buffer, image);
                    EXPECT_EQ(is_free(read_buffer, 85), c.read_buffer_released);
                }
            }
            if (read_buffer) {
                EXPECT_TRUE(is_free(read_buffer, 85)) << "the destructor releases what is owned";
            }
            EXPECT_FALSE(is_free(image, 5)) << "the borrowed image is never released";
            for (int i = 0; i < 5; ++i) EXPECT_EQ(image[i], contents[i]) << "nor written";
            rt::release(image);
        });
    }
    run([] {
        bitmap Bitmap;
        EXPECT_EQ(Bitmap.create(9, 9), 85) << "4 + 9 * 9 bytes";
    });
}

}  // namespace
