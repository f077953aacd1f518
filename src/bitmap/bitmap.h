// An 8-bit image in memory, cut out of the write page or adopted from
// elsewhere, and drawn onto the write page with colour 0 transparent.
#ifndef BITMAP_BITMAP_H
#define BITMAP_BITMAP_H

#include "bitmap/bitmapx.h"
#include "std/types.h"

class bitmap {
public:
    BOOL blBitmap_Created;  // 1: lpBitmap is a buffer of this object's own
    BYTE* lpBitmap;         // the image (header and pixels); null when empty

    bitmap();
    ~bitmap();

    // A buffer of wWidth * wHeight + 4 bytes (16-bit size, returned), the
    // header not written. Releases an owned buffer first.
    WORD create(WORD wWidth, WORD wHeight);
    // Releases an owned buffer; a borrowed image is left alone.
    void destroy();
    // Borrows an image: never copied, written or released by this object.
    void assign(BYTE* _lpBitmap);
    // Cuts (x1, y1)-(x2, y2), corners included, out of the write page into a
    // buffer of its own.
    void read(WORD x1, WORD y1, WORD x2, WORD y2);
    // Draws the image with its top-left pixel at (x, y) of the write page.
    void write(WORD x, WORD y);

private:
    bitmap(const bitmap&);
    bitmap& operator=(const bitmap&);
};

#endif
