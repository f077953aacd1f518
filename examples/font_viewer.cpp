// A font viewer: every glyph of crystal.fnt in a grid, a word written down
// the right edge one glyph column at a time, and a line in the font
// recoloured from colour 5 on, which is also saved as a font file of its own
// (RECOLOR.FNT in the current directory). Shows them for a few seconds, or
// until Esc; then text mode.
//
// The font's glyph bytes are 10h, 20h ... A0h, dark to bright; recoloured,
// 15h, 25h ... A5h. The colour table gives the first a grey ramp and the
// second a cyan one, so the two stand apart on screen.
#include "font/font.h"
#include "palette/palette.h"
#include "std/std.h"
#include "vga/vga.h"

namespace {

const char szFont_File[] = "crystal.fnt";
const char szRecoloured_File[] = "RECOLOR.FNT";
const BYTE ESC_SCAN_CODE = 0x01;

const BYTE FIRST_CODE = 32, LAST_CODE = 126;
const BYTE START_COLOR = 5;

// The grid of glyphs: from (GRID_X, GRID_Y), GAP columns between glyphs and
// rows between lines, lines no wider than GRID_RIGHT.
const WORD GRID_X = 4, GRID_Y = 4, GRID_RIGHT = 280, GAP = 3;
// The word down the right edge, one glyph under the other.
const char szVertical[] = "GLYPHS";
const WORD VERTICAL_X = 292, VERTICAL_Y = 4;
const char szRecoloured[] = "start colour 5";

// Two ticks a frame: about four seconds.
const WORD SHOW_FRAMES = 140;

palette_index rgb(BYTE r, BYTE g, BYTE b) {
    palette_index Colour = {r, g, b};
    return Colour;
}

void make_colours(palette& Colours) {
    Colours.clear_palette(0, 255, rgb(0, 0, 0));
    for (WORD wShade = 1; wShade <= 10; ++wShade) {
        BYTE bLevel = static_cast<BYTE>(13 + 5 * wShade);
        Colours.set_palette_index(static_cast<BYTE>(wShade << 4), rgb(bLevel, bLevel, bLevel));
        Colours.set_palette_index(static_cast<BYTE>((wShade << 4) + START_COLOR), rgb(0, bLevel, bLevel));
    }
}

// Every glyph, left to right in lines; returns the row under the last line.
WORD draw_grid(font& Font) {
    WORD x = GRID_X;
    WORD y = GRID_Y;
    for (WORD c = FIRST_CODE; c <= LAST_CODE; ++c) {
        WORD wWidth = Font.lpFont_Width[c - FIRST_CODE];
        if (x + wWidth > GRID_RIGHT) {
            x = GRID_X;
            y = static_cast<WORD>(y + Font.bFont_Height + GAP);
        }
        Font.write_char(x, y, static_cast<BYTE>(c));
        x = static_cast<WORD>(x + wWidth + GAP);
    }
    return static_cast<WORD>(y + Font.bFont_Height + GAP);
}

// The word downwards, each glyph column by column.
void draw_vertical(font& Font) {
    WORD y = VERTICAL_Y;
    for (const char* p = szVertical; *p; ++p) {
        BYTE c = static_cast<BYTE>(*p);
        for (BYTE bColumn = 0; bColumn < Font.lpFont_Width[c - FIRST_CODE]; ++bColumn)
            Font.write_char_yline(static_cast<WORD>(VERTICAL_X + bColumn), y, c, bColumn);
        y = static_cast<WORD>(y + Font.bFont_Height);
    }
}

}  // namespace

int main() {
    font Font(szFont_File);
    palette Colours;

    Font.load();
    Font.require_height();
    set_graphics_mode();  // every colour black while page 1 is drawn
    set_bit_mask(0xFF);
    make_colours(Colours);
    blPixel_Mask = 1;

    set_write_page(1);
    WORD yBelow_Grid = draw_grid(Font);
    draw_vertical(Font);
    Font.set_start_color(START_COLOR);
    Font.write(GRID_X, static_cast<WORD>(yBelow_Grid + GAP), szRecoloured);

    // The recoloured font as a file of its own: the font writes to the file
    // it is named after.
    for (WORD i = 0; i < sizeof szRecoloured_File; ++i) Font.szFilename[i] = szRecoloured_File[i];
    Font.save();

    // The colours first, while page 0 is shown, all of it colour 0, black
    // in either table; then page 1 from the next retrace on.
    bKey_Code = 0;
    wait_for_retrace(1);
    Colours.save_palette(0, 255);
    wait_for_retrace(1);
    set_display_page(1);
    for (WORD wFrame = 0; wFrame < SHOW_FRAMES && bKey_Code != ESC_SCAN_CODE; ++wFrame) wait_for_retrace(2);
    set_text_mode();
    return 0;
}
