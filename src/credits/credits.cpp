// The credits scroller and the program's main.
//
// Each of the two pages is a ring of 200 rows stored twice (ring row r at
// page rows r and r + 200), so that any 200 consecutive page rows from 1 to
// 399 show an unbroken picture. A frame draws the two newest text rows on
// the hidden page at ring position s (-1 .. 198), copies them 200 rows down,
// then shows that page from row s + 2. Text lives in the upper four bits of
// each pixel; the balls live in the lower four, drawn and erased with the
// Bit Mask at 0Fh, each byte read first so that the latches keep the text.
#include "credits/credits.h"

#include "bitmap/bitmap.h"
#include "font/font.h"
#include "palette/palette.h"
#include "sinbobs/sinbobs.h"
#include "std/std.h"
#include "vga/vga.h"

namespace {

const char szFont_File[] = "crystal.fnt";
const BYTE ESC_SCAN_CODE = 0x01;
const int16_t RING_ROWS = 200;
const BYTE TEXT_BITS = 0xFF;
const BYTE BALL_BITS = 0x0F;

// The balls' paths: centre, swings, start angles, angle distances from ball
// to ball, angle steps per frame, and the number of balls.
const WORD BALL_X_ORIGIN = 155, BALL_Y_ORIGIN = 95, BALL_X_SWING = 55, BALL_Y_SWING = 45;
const WORD BALL_X_START1 = 0, BALL_Y_START1 = 0, BALL_X_START2 = 0, BALL_Y_START2 = 0;
const WORD BALL_X_DISP1 = 24, BALL_Y_DISP1 = 24, BALL_X_DISP2 = 16, BALL_Y_DISP2 = 8;
const WORD BALL_X_INC1 = 1, BALL_Y_INC1 = 6, BALL_X_INC2 = 3, BALL_Y_INC2 = 4;
const WORD NUMBER_OF_BALLS = 25;

// Left edge of a line centred on its own width.
WORD centre(font& Font, const char* szString) {
    return static_cast<WORD>(static_cast<WORD>(xMax + 1 - Font.string_width(szString)) >> 1);
}

}  // namespace

void run_credits() {
    font Font(szFont_File);
    palette Palette;
    bitmap Bitmap;
    sinus_bobs_2d Bobs(BALL_X_ORIGIN, BALL_Y_ORIGIN, BALL_X_SWING, BALL_Y_SWING);
    char szString[25];
    WORD wText_Pos;
    WORD wFont_Line_Number;
    WORD xCenter;
    int16_t iWrite_Line_Number;
    int16_t iDisplay_Line_Number;

    Font.load();
    Font.require_height();
    Palette.assign(lpBall_Palette);
    wait_for_retrace(1);
    Palette.save_palette(0, 255);

    Bitmap.assign(lpBall_Bitmap);
    Bobs.assign_bitmap(&Bitmap);
    Bobs.init(BALL_X_START1, BALL_Y_START1, BALL_X_START2, BALL_Y_START2, BALL_X_DISP1, BALL_Y_DISP1, BALL_X_DISP2,
              BALL_Y_DISP2, BALL_X_INC1, BALL_Y_INC1, BALL_X_INC2, BALL_Y_INC2, NUMBER_OF_BALLS);

    set_video_pages(Credit_Video_Pages);
    blPixel_Mask = 1;
    blBit_Mask = 1;

    iWrite_Line_Number = 0;
    iDisplay_Line_Number = 1;
    wFont_Line_Number = 0;
    wText_Pos = 0;

    get_string(szString, lpszText, &wText_Pos);
    xCenter = centre(Font, szString);
    set_write_page(0);
    set_display_page(0);
    // Row 200 of page 0 is ring row 0, which page 0 shows before it first
    // writes ring position -1.
    Font.write_xline(xCenter, 200, 0, szString);
    set_write_page(1);

    bKey_Code = 0;
    blThe_End = 0;

    while (bKey_Code != ESC_SCAN_CODE && !blThe_End) {
        // One frame per two ticks. The last flip came after the first of
        // them, so this returns on the next tick: the retrace that took the
        // flipped start, after which the new write page is no longer shown.
        wait_for_retrace(2);

        set_bit_mask(TEXT_BITS);
        clear_lines();
        Font.write_xline(xCenter, 0, static_cast<BYTE>(wFont_Line_Number), szString);
        ++wFont_Line_Number;
        if (wFont_Line_Number == Font.bFont_Height) {
            wFont_Line_Number = 0;
            get_string(szString, lpszText, &wText_Pos);
            xCenter = centre(Font, szString);
        }
        Font.write_xline(xCenter, 1, static_cast<BYTE>(wFont_Line_Number), szString);
        copy_lines();

        // The balls this page received two frames ago were drawn at its
        // position of then, s - 2 on the ring: erase them there, then draw
        // the new ones at s.
        set_bit_mask(BALL_BITS);
        wVideo_Offset = Video_Pages[bWrite_Page].wOffset;
        iWrite_Line_Number = static_cast<int16_t>(iWrite_Line_Number - 2);
        if (iWrite_Line_Number < -1) iWrite_Line_Number = static_cast<int16_t>(iWrite_Line_Number + RING_ROWS);
        scroll_write_page(iWrite_Line_Number);
        Bobs.erase(1);
        wVideo_Offset = Video_Pages[bWrite_Page].wOffset;
        iWrite_Line_Number = static_cast<int16_t>(iWrite_Line_Number + 2);
        if (iWrite_Line_Number >= RING_ROWS - 1)
            iWrite_Line_Number = static_cast<int16_t>(iWrite_Line_Number - RING_ROWS);
        scroll_write_page(iWrite_Line_Number);
        Bobs.draw();
        Bobs.transfer();
        Bobs.move();

        // The flip waits for the first tick of the frame, so that the new
        // start is written after it (right after it, or later when the work
        // outlasted it) and, while the work fits in two tick periods, before
        // the second: every picture then stays exactly two retraces. Flipped
        // as soon as the work was done, a frame taking about one period
        // showed its picture one retrace early or late as the work varied.
        wait_until_counted(1);

        // The new display page's start is written once, already scrolled
        // (below): set_display_page would first show it from its row 0, a
        // wrong picture for a whole frame when a retrace falls between the
        // two writes, as it does now and then on a slow machine.
        if (bDisplay_Page == 0) {
            bDisplay_Page = 1;
            set_write_page(0);
        } else {
            bDisplay_Page = 0;
            set_write_page(1);
        }
        iWrite_Line_Number = static_cast<int16_t>(iWrite_Line_Number + 1);
        if (iWrite_Line_Number == RING_ROWS - 1) iWrite_Line_Number = -1;
        scroll_write_page(iWrite_Line_Number);
        iDisplay_Line_Number = static_cast<int16_t>(iDisplay_Line_Number + 1);
        if (iDisplay_Line_Number == RING_ROWS + 1) iDisplay_Line_Number = 1;
        scroll_display_page(iDisplay_Line_Number);
    }
}

int main() {
    set_graphics_mode();
    run_credits();
    set_display_page(0);
    set_write_page(0);
    set_bit_mask(TEXT_BITS);
    clear_screen(0);
    return 0;
}
