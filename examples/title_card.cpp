// A title card: a banded background with an emblem kept on a page of its own
// (the restore page), a centred title, a line of text rising over the
// background, the emblem cut out of the screen and drawn again in the other
// corner, all faded in from black and out again; then text mode. Esc ends it
// early.
//
// Pages 0 and 1 are drawn and shown in turn, one frame every two retrace
// ticks; page 2 is the restore page, never shown. The rising line is drawn
// with transparent glyph backgrounds, so before it moves on a page, the
// rectangle it covered there is put back from the same rows of the restore
// page: the write page and the restore page are scrolled to the line's row
// together, and the rectangle is cut out of the one and drawn onto the other.
#include "bitmap/bitmap.h"
#include "font/font.h"
#include "palette/palette.h"
#include "std/std.h"
#include "vga/vga.h"

namespace {

const char szFont_File[] = "crystal.fnt";
const BYTE ESC_SCAN_CODE = 0x01;
const BYTE RESTORE_PAGE = 2;

// Colours: 1 to 8 the bands from the top, 9 to 12 the emblem. The font's
// glyph bytes are 10h, 20h ... A0h, dark to bright: 16 to 175 are the text's.
const BYTE BAND_COLORS = 8;
const WORD BAND_ROWS = 25;
const BYTE FIRST_EMBLEM_COLOR = 9;
const BYTE EMBLEM_COLORS = 4;
const BYTE FIRST_TEXT_COLOR = 16;
const BYTE LAST_COLOR = 175;

// The emblem on the restore page, and where its copy goes.
const WORD EMBLEM_X = 16, EMBLEM_Y = 16, EMBLEM_SIZE = 32;
const WORD COPY_X = 272, COPY_Y = 152;

const char szTitle[] = "TITLE CARD";
const WORD TITLE_Y = 24;
const char szRising[] = "rising over the bands";
const WORD RISE_FROM_Y = 170, RISE_TO_Y = 70;

// Frames of two ticks: the fade in, the line rising one row a frame, the
// card held still, the fade out. The colours change only while the picture
// stands still and the picture only while the colours do, so that whichever
// retrace a machine shows a change on, it shows the same pictures.
const WORD FADE_FRAMES = 32;
const WORD RISE_FRAMES = RISE_FROM_Y - RISE_TO_Y;
const WORD HOLD_FRAMES = 40;
const WORD RISE_START = FADE_FRAMES;
const WORD FADE_OUT_START = RISE_START + RISE_FRAMES + HOLD_FRAMES;
const WORD CARD_FRAMES = FADE_OUT_START + FADE_FRAMES;

palette_index rgb(BYTE r, BYTE g, BYTE b) {
    palette_index Colour = {r, g, b};
    return Colour;
}

// The colours at full brightness: a blue ramp for the bands, the emblem's
// own, and for the text a gold ramp by glyph shade (the bytes between the
// font's shades take the colour of the shade below them).
void make_colours(palette& Colours) {
    Colours.set_palette_index(0, rgb(0, 0, 0));
    for (BYTE i = 0; i < BAND_COLORS; ++i)
        Colours.set_palette_index(static_cast<BYTE>(1 + i), rgb(static_cast<BYTE>(2 * i), static_cast<BYTE>(3 * i),
                                                                static_cast<BYTE>(20 + 5 * i)));
    Colours.set_palette_index(FIRST_EMBLEM_COLOR, rgb(63, 20, 10));
    Colours.set_palette_index(FIRST_EMBLEM_COLOR + 1, rgb(63, 50, 0));
    Colours.set_palette_index(FIRST_EMBLEM_COLOR + 2, rgb(10, 50, 20));
    // The emblem's last colour is the deepest band's.
    Colours.copy_palette_index(FIRST_EMBLEM_COLOR + 3, BAND_COLORS);
    for (WORD wShade = FIRST_TEXT_COLOR; wShade <= LAST_COLOR; wShade = static_cast<WORD>(wShade + 16)) {
        BYTE bLevel = static_cast<BYTE>(wShade >> 4);  // 1 to 10
        Colours.set_palette_index(
            static_cast<BYTE>(wShade),
            rgb(static_cast<BYTE>(13 + 5 * bLevel), static_cast<BYTE>(8 + 5 * bLevel), static_cast<BYTE>(2 * bLevel)));
        for (WORD i = 1; i < 16; ++i)
            Colours.copy_palette_index(static_cast<BYTE>(wShade + i), static_cast<BYTE>(wShade));
    }
}

// Every colour of the card at wStep / FADE_FRAMES of its brightness.
void fade(palette& Shown, palette& Colours, WORD wStep) {
    for (WORD i = 0; i <= LAST_COLOR; ++i) {
        palette_index Colour = Colours.get_palette_index(static_cast<BYTE>(i));
        Colour.r = static_cast<BYTE>(Colour.r * wStep / FADE_FRAMES);
        Colour.g = static_cast<BYTE>(Colour.g * wStep / FADE_FRAMES);
        Colour.b = static_cast<BYTE>(Colour.b * wStep / FADE_FRAMES);
        Shown.set_palette_index(static_cast<BYTE>(i), Colour);
    }
}

// The brightness of frame wFrame, from 1 / FADE_FRAMES up to full and from
// full down to 0; full while the picture moves or stands still.
WORD fade_step(WORD wFrame) {
    if (wFrame < FADE_FRAMES) return static_cast<WORD>(wFrame + 1);
    if (wFrame >= CARD_FRAMES) return 0;
    if (wFrame >= FADE_OUT_START) return static_cast<WORD>(CARD_FRAMES - 1 - wFrame);
    return FADE_FRAMES;
}

// A bitmap of its own, every pixel bColor.
void make_block(bitmap& Block, WORD wWidth, WORD wHeight, BYTE bColor) {
    Block.create(wWidth, wHeight);
    Block.lpBitmap[0] = static_cast<BYTE>(wWidth);
    Block.lpBitmap[1] = static_cast<BYTE>(wWidth >> 8);
    Block.lpBitmap[2] = static_cast<BYTE>(wHeight);
    Block.lpBitmap[3] = static_cast<BYTE>(wHeight >> 8);
    fill_bytes(Block.lpBitmap + 4, bColor, static_cast<WORD>(wWidth * wHeight));
}

// The background on the write page: the bands, the emblem (diagonal stripes
// in its four colours, so that any shift or mirror of a copy shows), the
// title.
void draw_background(font& Font) {
    bitmap Block;
    for (BYTE i = 0; i < BAND_COLORS; ++i) {
        make_block(Block, 320, BAND_ROWS, static_cast<BYTE>(1 + i));
        Block.write(0, static_cast<WORD>(i * BAND_ROWS));
    }
    make_block(Block, EMBLEM_SIZE, EMBLEM_SIZE, 0);
    for (WORD y = 0; y < EMBLEM_SIZE; ++y)
        for (WORD x = 0; x < EMBLEM_SIZE; ++x)
            Block.lpBitmap[4 + y * EMBLEM_SIZE + x] =
                static_cast<BYTE>(FIRST_EMBLEM_COLOR + ((x + 2 * y) / 6) % EMBLEM_COLORS);
    Block.write(EMBLEM_X, EMBLEM_Y);
    Font.write_centered(160, TITLE_Y, szTitle);
}

// The rising line's top row after wRise rows of rising.
WORD rising_y(WORD wRise) { return static_cast<WORD>(RISE_FROM_Y - wRise); }

// Puts back, from the restore page, the rectangle of the write page from
// column x1 to x2 and wRows rows from row 0, both pages as scrolled.
void restore_rectangle(WORD x1, WORD x2, WORD wRows) {
    bitmap Saved;
    WORD wWrite_Offset = wVideo_Offset;
    wVideo_Offset = wRestore_Offset;  // cut from the restore page ...
    Saved.read(x1, 0, x2, static_cast<WORD>(wRows - 1));
    wVideo_Offset = wWrite_Offset;  // ... and draw onto the write page
    Saved.write(x1, 0);
}

// Rise wRise on the write page, then the flip: this page last showed the
// line two rises ago (page 1 has not shown it before rise 1).
void rise(font& Font, WORD wRise, WORD xRising, WORD wRising_Width) {
    if (wRise >= 2) {
        wVideo_Offset = Video_Pages[bWrite_Page].wOffset;
        set_restore_page(RESTORE_PAGE);
        WORD yOld = rising_y(static_cast<WORD>(wRise - 2));
        scroll_write_page(static_cast<int16_t>(yOld));
        scroll_restore_page(static_cast<int16_t>(yOld));
        restore_rectangle(xRising, static_cast<WORD>(xRising + wRising_Width - 1), Font.bFont_Height);
    }
    wVideo_Offset = Video_Pages[bWrite_Page].wOffset;
    scroll_write_page(static_cast<int16_t>(rising_y(wRise)));
    Font.write_centered(160, 0, szRising);
    wVideo_Offset = Video_Pages[bWrite_Page].wOffset;

    // As the credits flip: after the frame's first tick, so that the next
    // retrace takes the new start.
    wait_until_counted(1);
    BYTE bShown = bWrite_Page;
    set_write_page(bDisplay_Page);
    set_display_page(bShown);
}

}  // namespace

int main() {
    font Font(szFont_File);
    palette Colours;
    palette Shown;
    bitmap Emblem;

    Font.load();
    Font.require_height();
    set_graphics_mode();  // every colour black until the first fade step
    set_bit_mask(0xFF);
    make_colours(Colours);

    // The background on the restore page and on both shown pages; the
    // emblem cut out of the restore page and drawn in the other corner of
    // all three.
    blPixel_Mask = 1;
    set_restore_page(RESTORE_PAGE);
    for (BYTE bPage = 0; bPage <= RESTORE_PAGE; ++bPage) {
        set_write_page(bPage);
        draw_background(Font);
    }
    set_write_page(RESTORE_PAGE);
    Emblem.read(EMBLEM_X, EMBLEM_Y, EMBLEM_X + EMBLEM_SIZE - 1, EMBLEM_Y + EMBLEM_SIZE - 1);
    for (BYTE bPage = 0; bPage <= RESTORE_PAGE; ++bPage) {
        set_write_page(bPage);
        Emblem.write(COPY_X, COPY_Y);
    }

    const WORD wRising_Width = Font.string_width(szRising);
    const WORD xRising = static_cast<WORD>(160 - wRising_Width / 2);

    // The line at its start on page 0, which is shown first.
    set_write_page(0);
    scroll_write_page(static_cast<int16_t>(rising_y(0)));
    Font.write_centered(160, 0, szRising);
    set_display_page(0);
    set_write_page(1);

    bKey_Code = 0;
    fade(Shown, Colours, fade_step(0));
    wait_for_retrace(1);
    for (WORD wFrame = 0; wFrame < CARD_FRAMES && bKey_Code != ESC_SCAN_CODE; ++wFrame) {
        // Returns on the retrace that took the start flipped last frame.
        wait_for_retrace(2);
        if (wFrame < RISE_START || wFrame >= FADE_OUT_START)
            Shown.save_palette(0, LAST_COLOR);  // in the blank after the retrace
        else if (wFrame < RISE_START + RISE_FRAMES)
            rise(Font, static_cast<WORD>(wFrame - RISE_START + 1), xRising, wRising_Width);
        // The next frame's colours, ready for its blank.
        fade(Shown, Colours, fade_step(static_cast<WORD>(wFrame + 1)));
    }
    set_text_mode();
    return 0;
}
