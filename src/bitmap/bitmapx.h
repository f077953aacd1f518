// Register-level transfers of an image between memory and the write page of
// the unchained mode. The image: width word, height word (little-endian),
// then width * height pixel bytes row by row from the top.
#ifndef BITMAP_BITMAPX_H
#define BITMAP_BITMAPX_H

#include "std/types.h"

// Cuts the rectangle (x1, y1)-(x2, y2), corners included, out of the write
// page into lpBitmap (4 + width * height bytes): header, then the pixels.
// Selects the plane before every pixel read; leaves Read Map Select 0.
// No clipping.
void get_bitmap(WORD x1, WORD y1, WORD x2, WORD y2, BYTE* lpBitmap);

// Draws the image with its top-left pixel at (x, y). Pixel 0 is transparent:
// neither read nor written. With blBit_Mask set, each written byte is read
// first, so that the bits the Bit Mask excludes keep their value through the
// latches. Writes the Map Mask before every pixel; leaves it 0Fh. No
// clipping.
void set_bitmap(WORD x, WORD y, const BYTE* lpBitmap);

// The loop behind set_bitmap: wHeight rows of wWidth image bytes from
// lpPixel, each row starting at its window offset in the plane of
// bFirst_Mask (01h, 02h, 04h or 08h), rows wLine_Distance offsets apart. For
// every pixel: the Map Mask, then, unless the byte is 0, a read of the
// window byte when blRead_First is set and the write. Leaves the Map Mask at
// the last pixel's plane. The DOS program has it in assembly
// (bitmap/set_bitmap_rows.S), specialised to 9-pixel rows.
void set_bitmap_rows(WORD wOffset, BYTE bFirst_Mask, WORD wWidth, WORD wHeight, WORD wLine_Distance,
                     const BYTE* lpPixel, BOOL blRead_First);

#endif
