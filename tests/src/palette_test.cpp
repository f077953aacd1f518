// The colour table and its transfers to and from the emulated DAC.
#include "program_test_support.h"

#include "palette/palette.h"

namespace {

class palette_test : public program_test {
protected:
    void fill_dac(uint8_t seed) {
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c) machine->vga.dac.colour[i][c] = static_cast<uint8_t>((i * 3 + c + seed) & 0x3F);
    }
    static palette_index colour(int i) { return palette_index{BYTE(i & 63), BYTE((i + 1) & 63), BYTE((i + 2) & 63)}; }
};

TEST_F(palette_test, save_sends_exactly_the_inclusive_range) {
    struct {
        BYTE begin, end;
    } ranges[] = {{0, 255}, {7, 7}, {10, 20}, {255, 255}, {8, 7}};
    for (const auto& r : ranges) {
        fill_dac(5);
        pc::vga before = machine->vga;
        run([&] {
            palette Palette;
            for (int i = 0; i < 256; ++i) Palette.set_palette_index(BYTE(i), colour(i + 30));
            Palette.save_palette(r.begin, r.end);
            EXPECT_TRUE(machine->interrupts_enabled());
        });
        for (int i = 0; i < 256; ++i) {
            bool inside = i >= r.begin && i <= r.end;
            palette_index c = colour(i + 30);
            const uint8_t* expected = inside ? &c.r : before.dac.colour[i];
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(machine->vga.dac.colour[i][k], expected[k])
                    << "entry " << i << " of range " << int(r.begin) << ".." << int(r.end);
        }
    }
}

TEST_F(palette_test, load_reads_the_range_and_load_then_save_leaves_the_dac_unchanged) {
    fill_dac(11);
    pc::vga before = machine->vga;
    run([&] {
        palette Palette;
        for (int i = 0; i < 256; ++i) Palette.set_palette_index(BYTE(i), palette_index{60, 60, 60});
        Palette.load_palette(16, 31);
        EXPECT_EQ(Palette.get_palette_index(15).r, 60) << "outside the range";
        EXPECT_EQ(Palette.get_palette_index(32).r, 60);
        for (int i = 16; i <= 31; ++i) EXPECT_EQ(Palette.get_palette_index(BYTE(i)).g, before.dac.colour[i][1]);
        Palette.load_palette(0, 255);
        Palette.save_palette(0, 255);
    });
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(machine->vga.dac.colour[i][k], before.dac.colour[i][k]);
}

TEST_F(palette_test, editing_entries) {
    run([&] {
        palette Palette;
        palette_index table[256];
        for (int i = 0; i < 256; ++i) table[i] = colour(i);
        Palette.assign(table);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(Palette.get_palette_index(BYTE(i)).b, colour(i).b);

        palette_index copy = Palette.get_palette_index(9);
        copy.r = 0;
        EXPECT_EQ(copy.g, 10);
        EXPECT_EQ(Palette.get_palette_index(9).r, 9) << "a copy, not the entry";

        palette_index white{63, 63, 63};
        Palette.clear_palette(0, 255, white);
        EXPECT_EQ(Palette.get_palette_index(254).r, 63);
        EXPECT_EQ(Palette.get_palette_index(255).r, colour(255).r) << "the end is exclusive";
        Palette.assign(table);
        Palette.clear_palette(10, 10, white);
        EXPECT_EQ(Palette.get_palette_index(10).r, 10);
        Palette.clear_palette(10, 12, white);
        EXPECT_EQ(Palette.get_palette_index(11).r, 63);
        EXPECT_EQ(Palette.get_palette_index(12).r, 12);
        Palette.clear_palette(20, 12, white);
        EXPECT_EQ(Palette.get_palette_index(20).r, 20) << "begin above end changes nothing";

        Palette.assign(table);
        Palette.swap_palette_index(3, 4);
        EXPECT_EQ(Palette.get_palette_index(3).r, 4);
        EXPECT_EQ(Palette.get_palette_index(4).r, 3);
        Palette.swap_palette_index(5, 5);
        Palette.copy_palette_index(6, 6);
        EXPECT_EQ(Palette.get_palette_index(5).r, 5);
        EXPECT_EQ(Palette.get_palette_index(6).r, 6);
        Palette.copy_palette_index(7, 40);
        EXPECT_EQ(Palette.get_palette_index(7).g, colour(40).g);
        EXPECT_EQ(table[7].g, colour(7).g) << "assign copied the table";
    });
}

}  // namespace
