// Register-level text drawing on the write page of the unchained mode, and
// string measuring. Glyphs are raw bytes in row order (row r of a glyph of
// width w starts at byte r * w); 0 is the background.
//
// No clipping and no checks: every pixel drawn must lie inside the write
// page, and glyphs must be at least one pixel wide and high. The Graphics
// Controller must pass CPU bytes through (write mode 0, Bit Mask FFh).
// Each drawing routine steps the Sequencer Map Mask from plane to plane and
// leaves it at 0Fh (all planes), whatever it was before.
#ifndef FONT_FONTX_H
#define FONT_FONTX_H

#include "std/types.h"

// A whole glyph of wWidth x wHeight bytes with its top-left pixel at (x, y).
// With blPixel_Mask non-zero, bytes of 0 leave the screen as it was.
void draw_char(WORD x, WORD y, WORD wWidth, WORD wHeight, const BYTE* lpChar_Data);

// Row wLine_Number of the glyph, from (x, y) rightwards; blPixel_Mask as above.
void draw_char_xline(WORD x, WORD y, WORD wWidth, WORD wLine_Number, const BYTE* lpChar_Data);

// Column wColumn_Number of the glyph, wHeight pixels from (x, y) downwards.
// Bytes of 0 are never written, whatever blPixel_Mask holds.
void draw_char_yline(WORD x, WORD y, WORD wWidth, WORD wHeight, WORD wColumn_Number, const BYTE* lpChar_Data);

// Sum of the widths of the string's characters (table entry (code - 32) mod
// 256), 16-bit; 0 for the empty string.
WORD string_width(const char* szString, const BYTE* lpFont_Width);

// The loop behind draw_char and draw_char_xline: wWidth glyph bytes from
// lpRow rightwards from (wOffset, bMask), the plane's Map Mask already
// written. Each byte is written unless it is 0 and blSkip_Zero is set; then
// the mask moves to the next plane (plane 0 of the next offset after plane
// 3) and is written, after the row's last pixel too. The DOS program has it
// in assembly (font/draw_char_row.S).
void draw_char_row(WORD wOffset, BYTE bMask, WORD wWidth, const BYTE* lpRow, BOOL blSkip_Zero);

#endif
