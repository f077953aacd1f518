// The sine tables against their rule, the bobs' angles and paths, the
// byte-column erase on the emulated VGA, and the rotation of the position
// sets.
#include "program_test_support.h"

#include <cmath>
#include <vector>

#include "bitmap/bitmap.h"
#include "credits/credits.h"
#include "sinbobs/sinbobs.h"
#include "std/ports.h"
#include "vga/vga.h"

namespace {

class sinbobs_test : public program_test {};

// 16384 * sin(i * P / 180) truncated toward zero, P being pi at single
// precision; evaluated here in double precision.
int rule(int degrees, double (*wave)(double)) {
    const double p = static_cast<float>(3.14159265358979323846);
    return static_cast<int>(std::trunc(16384.0 * wave(degrees * p / 180.0)));
}

TEST_F(sinbobs_test, every_table_entry_follows_the_rule_with_single_precision_pi) {
    for (int i = 0; i < 360; ++i) {
        ASSERT_EQ(iSin_Table[i], rule(i, std::sin)) << "sin " << i;
        ASSERT_EQ(iCos_Table[i], rule(i, std::cos)) << "cos " << i;
    }
    // The values that single-precision pi makes asymmetric.
    const int known[][3] = {{0, 0, 16384},        {1, 285, 16381},     {30, 8192, 14188},   {60, 14188, 8191},
                            {90, 16383, 0},       {120, 14188, -8192}, {150, 8191, -14188}, {180, 0, -16383},
                            {240, -14188, -8191}, {270, -16383, 0},    {330, -8191, 14188}, {359, -285, 16381}};
    for (const auto& k : known) {
        EXPECT_EQ(iSin_Table[k[0]], k[1]) << "sin " << k[0];
        EXPECT_EQ(iCos_Table[k[0]], k[2]) << "cos " << k[0];
    }
}

// The credits' balls: origin (155, 95), swings 55 and 45, distances 24, 24,
// 16, 8, steps 1, 6, 3, 4, 25 balls.
struct credits_bobs {
    sinus_bobs_2d Bobs{155, 95, 55, 45};
    credits_bobs() { Bobs.init(0, 0, 0, 0, 24, 24, 16, 8, 1, 6, 3, 4, 25); }
};

TEST_F(sinbobs_test, the_credits_paths_start_move_and_come_back_after_360_frames) {
    run([] {
        credits_bobs Credits;
        sinus_bobs_2d& Bobs = Credits.Bobs;
        for (int k = 0; k < 25; ++k) {
            const angle_2d& a = Bobs.lpAngle_2d[k];
            EXPECT_EQ(a.x1, 24 * k % 360);
            EXPECT_EQ(a.x2, 16 * k % 360);
            EXPECT_EQ(a.y1, 24 * k % 360);
            EXPECT_EQ(a.y2, 8 * k);
        }
        // Ball 24's x2 is 16 * 24 = 384, which wraps to 24; its y2, 8 * 24 = 192, needs no wrap.
        EXPECT_EQ(Bobs.lpAngle_2d[24].x2, 24);
        EXPECT_EQ(Bobs.lpAngle_2d[24].y2, 192);
        // A position is the origin plus ((sin a1 + sin a2) * swing >> 14). For ball 1, x is 155 +
        // ((6664 + 4516) * 55 >> 14) = 155 + 37 = 192, and y is 95 + ((6664 + 2280) * 45 >> 14) =
        // 95 + 24 = 119.
        const bob_2d starts[] = {{155, 95}, {192, 119}, {225, 140}};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Bobs.lpBobs_2d[k].x, starts[k].x) << k;
            EXPECT_EQ(Bobs.lpBobs_2d[k].y, starts[k].y) << k;
        }
        for (int k = 0; k < 25; ++k)
            for (bob_2d* set : {Bobs.lpOld_Bobs_2d[0], Bobs.lpOld_Bobs_2d[1]}) {
                EXPECT_EQ(set[k].x, Bobs.lpBobs_2d[k].x);
                EXPECT_EQ(set[k].y, Bobs.lpBobs_2d[k].y);
            }
        std::vector<angle_2d> start(Bobs.lpAngle_2d, Bobs.lpAngle_2d + 25);

        // One move adds the steps: ball 0's x is 155 + ((285 + 857) * 55 >> 14) = 158, and its y
        // is 95 + ((1712 + 1142) * 45 >> 14) = 102.
        Bobs.move();
        EXPECT_EQ(Bobs.lpBobs_2d[0].x, 158);
        EXPECT_EQ(Bobs.lpBobs_2d[0].y, 102);

        int x_min = 1000, x_max = -1, y_min = 1000, y_max = -1;
        // Positions are read before each move, so with the move above this makes 360 moves. Each
        // step times 360 is a multiple of 360, so every angle comes back to its start.
        for (int frame = 1; frame < 360; ++frame) {
            for (int k = 0; k < 25; ++k) {
                x_min = std::min<int>(x_min, Bobs.lpBobs_2d[k].x);
                x_max = std::max<int>(x_max, Bobs.lpBobs_2d[k].x);
                y_min = std::min<int>(y_min, Bobs.lpBobs_2d[k].y);
                y_max = std::max<int>(y_max, Bobs.lpBobs_2d[k].y);
            }
            Bobs.move();
        }
        // The two sines together reach 2 * 16383, which gives +109 for x (264) and +89 for y
        // (184). The shift rounds down, so at -2 * 16383 the offsets are -110 and -90, which gives
        // 45 and 5.
        EXPECT_EQ(x_min, 45);
        EXPECT_EQ(x_max, 264);
        EXPECT_EQ(y_min, 5);
        EXPECT_EQ(y_max, 184);
        for (int k = 0; k < 25; ++k) {
            const angle_2d& a = Bobs.lpAngle_2d[k];
            EXPECT_TRUE(a.x1 == start[k].x1 && a.x2 == start[k].x2 && a.y1 == start[k].y1 && a.y2 == start[k].y2)
                << "ball " << k << " back at its start angles";
        }
        EXPECT_EQ(Bobs.lpBobs_2d[1].x, 192);
        EXPECT_EQ(Bobs.lpBobs_2d[1].y, 119);
    });
}

TEST_F(sinbobs_test, angles_wrap_once_past_360_and_the_shift_rounds_toward_minus_infinity) {
    angle_2d angles[2] = {{359, 358, 0, 180}, {0, 1, 359, 200}};
    // add_angles takes its steps in the order x1, x2, y1, y2. A sum is brought back below 360
    // once, so 358 + 6 = 364 becomes 4 and 180 + 200 = 380 becomes 20.
    add_angles(angles, 2, 1, 6, 6, 200);
    EXPECT_EQ(angles[0].x1, 0) << "359 + 1";
    EXPECT_EQ(angles[0].x2, 4) << "358 + 6";
    EXPECT_EQ(angles[0].y1, 6);
    EXPECT_EQ(angles[0].y2, 20) << "180 + 200";
    EXPECT_EQ(angles[1].y1, 5) << "359 + 6";

    // sin 181 + sin 0 = -285; times 55 is -15675, shifted right by 14: -1.
    angle_2d wave = {181, 0, 90, 90};
    bob_2d position;
    calculate_bobs(&wave, iSin_Table, &position, 1, 155, 95, 55, 45);
    EXPECT_EQ(position.x, 154);
    // The y angles 90 and 90 give 2 * 16383 * 45 >> 14 = 89, so y is 184.
    EXPECT_EQ(position.y, 95 + (2 * 16383 * 45 >> 14));

    // Start and distance may be any 16-bit value: the sum wraps before mod 360.
    angle_2d start[3];
    // Ball k's x1 is (65535 + k * 65535) cut to 16 bits, which is 65535 - k. Ball 1 gets 131070 -
    // 65536 = 65534, then 65534 % 360 = 14.
    init_angles(start, 3, 65535, 0, 0, 0, 65535, 0, 0, 0);
    EXPECT_EQ(start[0].x1, 65535 % 360);
    EXPECT_EQ(start[1].x1, 65534 % 360);
    EXPECT_EQ(start[2].x1, 65533 % 360);
}

TEST_F(sinbobs_test, transfer_rotates_the_three_position_sets) {
    run([] {
        credits_bobs Credits;
        sinus_bobs_2d& Bobs = Credits.Bobs;
        bob_2d* current = Bobs.lpBobs_2d;
        bob_2d* latest = Bobs.lpOld_Bobs_2d[0];
        bob_2d* before = Bobs.lpOld_Bobs_2d[1];
        EXPECT_TRUE(current != latest && latest != before && before != current);
        // One transfer moves the current set to old 0, old 0 to old 1, and old 1 back to current.
        // After three transfers every pointer is back where it started.
        Bobs.transfer();
        EXPECT_EQ(Bobs.lpOld_Bobs_2d[0], current);
        EXPECT_EQ(Bobs.lpOld_Bobs_2d[1], latest);
        EXPECT_EQ(Bobs.lpBobs_2d, before);
        Bobs.transfer();
        Bobs.transfer();
        EXPECT_EQ(Bobs.lpBobs_2d, current);
        EXPECT_EQ(Bobs.lpOld_Bobs_2d[0], latest);
        EXPECT_EQ(Bobs.lpOld_Bobs_2d[1], before);
    });
}

// The credits' page 1 scrolled 10 rows down; every pixel 35h.
class bob_drawing_test : public sinbobs_test {
protected:
    void SetUp() override {
        write_on_credit_page(1, 10);
        // Every plane byte on both pages starts as 35h, so a cleared low nibble reads 30h and an
        // untouched byte reads 35h.
        machine->vga.memory.assign(machine->vga.memory.size(), 0x35353535);
    }
    uint8_t pixel(int x, int y) const {
        // Page 1 begins at 8000h with 80 bytes per row, shifted 10 rows down. Pixel x lies in
        // plane x % 4 at byte column x / 4; for example, pixel (105, 101) is plane 1, offset 8000h
        // + 111 * 80 + 26.
        return machine->vga.plane_byte(x % 4, uint16_t(0x8000 + (10 + y) * 80 + x / 4));
    }
};

TEST_F(bob_drawing_test, erase_clears_whole_byte_columns_in_the_low_four_bits_only) {
    struct case_ {
        int x;
        int first, last;  // pixels cleared in each row
    } cases[] = {{3, 0, 15}, {4, 4, 15}, {5, 4, 15}, {7, 4, 19}};
    for (const case_& c : cases) {
        // SetUp is called again so that each case starts from a page of 35h.
        SetUp();
        run([&] {
            blBit_Mask = 1;
            set_bit_mask(0x0F);
            clear_bitmap(WORD(c.x), 20, 9, 9);
        });
        for (int y = 18; y < 31; ++y)
            for (int x = 0; x < 24; ++x) {
                bool inside = y >= 20 && y < 29 && x >= c.first && x <= c.last;
                ASSERT_EQ(pixel(x, y), inside ? 0x30 : 0x35) << "x = " << c.x << ": pixel " << x << ", " << y;
            }
    }
    // The masks set before the runs are still 0Fh after all the clears.
    EXPECT_EQ(machine->vga.graphics.reg[GC_BIT_MASK], 0x0F) << "no register written";
    EXPECT_EQ(machine->vga.sequencer.map_mask(), 0x0F);

    SetUp();
    run([] {
        blBit_Mask = 0;
        set_bit_mask(0xFF);
        clear_bitmap(4, 0, 9, 1);
    });
    EXPECT_EQ(pixel(4, 0), 0) << "without the read and the mask the whole byte goes";
}

TEST_F(bob_drawing_test, later_balls_lie_on_top_except_where_they_are_transparent) {
    run([] {
        blBit_Mask = 1;
        set_bit_mask(0x0F);
        bitmap Bitmap;
        Bitmap.assign(lpBall_Bitmap);
        // With swings of 0 every computed position is the origin (100, 100).
        sinus_bobs_2d Bobs(100, 100, 0, 0);  // no swing: every ball at (100, 100)
        Bobs.assign_bitmap(&Bitmap);
        EXPECT_EQ(Bobs.wBitmap_Width, 9);
        EXPECT_EQ(Bobs.wBitmap_Height, 9);
        Bobs.init(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
        Bobs.lpBobs_2d[1].x = 104;  // ball 1 overlaps ball 0 from the right
        Bobs.erase(1);
        Bobs.draw();
        Bobs.transfer();
    });
    // Ball 1's transparent corner (its pixel 0, 0) leaves ball 0's pixel 4, 0.
    EXPECT_EQ(pixel(104, 100), 0x30 | lpBall_Bitmap[4 + 4]);
    // Every index adds 4 because the ball's pixels begin 4 bytes into lpBall_Bitmap, in rows of 9.
    // Ball 1 at x 104 puts its pixel (4, 0) at x 108.
    EXPECT_EQ(pixel(108, 100), 0x30 | lpBall_Bitmap[4 + 4]) << "ball 1's pixel 4, 0";
    EXPECT_EQ(pixel(105, 101), 0x30 | lpBall_Bitmap[4 + 9 + 1]) << "ball 1 lies on top of ball 0's pixel 5, 1";
    // Pixel (2, 0) is transparent in ball 0 and lies left of ball 1, so only the erase's 30h
    // remains there.
    EXPECT_EQ(pixel(102, 100), 0x30) << "transparent in both, erased";
    EXPECT_EQ(pixel(99, 103), 0x35) << "outside the erased byte columns";
}

}  // namespace
