// The drawing loops that the DOS program has in assembly (src/*/*.S), driven
// through the routines in front of them over a table of cases: set_bitmap
// and clear_bitmap for every width up to 12 (x + width a multiple of 4 and
// not), every plane of the first pixel, one row and several, with and
// without the read before the write; draw_char_xline and draw_char likewise,
// with and without skipping zeros; rows that run past the window's end at
// FFFFh; an image in a heap block past the program's first 64 KiB. Built for DOS and for Linux, where the
// loops are C++; the test (loops_accesses_test.cpp) requires the two to
// make the same accesses in the same order. Each case ends with a new
// display start, which ends a frame of the traces.
#include "bitmap/bitmapx.h"
#include "font/fontx.h"
#include "sinbobs/sinbobsx.h"
#include "vga/vga.h"
#include "vga/vgax.h"

namespace {

const WORD MAX_WIDTH = 12;
const WORD MAX_HEIGHT = 9;
const WORD LAST_WORD = 0xFFFE;  // a row of more than 8 pixels from here runs on at offset 0

WORD wCase;

void end_case() { set_display_offset(++wCase); }

// An image of the given size whose pixels include zeros at varied places
// (the first and last of a row among them).
void make_image(BYTE* lpImage, WORD wWidth, WORD wHeight) {
    lpImage[0] = static_cast<BYTE>(wWidth);
    lpImage[1] = static_cast<BYTE>(wWidth >> 8);
    lpImage[2] = static_cast<BYTE>(wHeight);
    lpImage[3] = static_cast<BYTE>(wHeight >> 8);
    for (WORD i = 0; i < wWidth * wHeight; ++i) lpImage[4 + i] = static_cast<BYTE>((i * 5 + wWidth) % 7);
}

void bitmaps(BYTE* lpImage, WORD x0, WORD y0) {
    const WORD lpHeights[] = {1, 3, MAX_HEIGHT};
    for (WORD wWidth = 1; wWidth <= MAX_WIDTH; ++wWidth) {
        for (WORD wHeight : lpHeights) {
            make_image(lpImage, wWidth, wHeight);
            for (WORD x = x0; x < x0 + 4; ++x) {
                for (BOOL blRead = 0; blRead < 2; ++blRead) {
                    blBit_Mask = blRead;
                    set_bitmap(x, y0, lpImage);
                    end_case();
                    clear_bitmap(x, y0, wWidth, wHeight);
                    end_case();
                }
            }
        }
    }
}

void glyph_rows(WORD x0, WORD y0) {
    static BYTE lpGlyph[MAX_WIDTH * 2];
    for (WORD wWidth = 1; wWidth <= MAX_WIDTH; ++wWidth) {
        for (WORD i = 0; i < 2 * wWidth; ++i) lpGlyph[i] = static_cast<BYTE>(i % 3 == 1 ? 0 : 0x10 * (i % 9 + 1));
        for (WORD x = x0; x < x0 + 4; ++x) {
            for (BOOL blSkip = 0; blSkip < 2; ++blSkip) {
                blPixel_Mask = blSkip;
                draw_char_xline(x, y0, wWidth, 1, lpGlyph);
                end_case();
                draw_char(x, y0, wWidth, 2, lpGlyph);
                end_case();
            }
        }
    }
}

}  // namespace

int main() {
    set_video_pages(Credit_Video_Pages);
    set_write_page(1);

    static BYTE lpImage[4 + MAX_WIDTH * MAX_HEIGHT];
    const WORD x0 = 40, y0 = 7;
    bitmaps(lpImage, x0, y0);
    glyph_rows(x0, y0);

    // Rows that run past the end of the window continue at offset 0: the
    // first row of every case starts at FFFEh.
    wVideo_Offset = static_cast<WORD>(LAST_WORD - (y0 * wBytes_Per_Line + x0 / 4));
    bitmaps(lpImage, x0, y0);
    glyph_rows(x0, y0);
    set_write_page(1);

    // An image in the heap, past the first 64 KiB of the program's segment
    // on DOS once two blocks of 60000 bytes are taken.
    new BYTE[60000];
    BYTE* lpFar_Image = new BYTE[60000];
    bitmaps(lpFar_Image, x0, y0);
    return 0;
}
