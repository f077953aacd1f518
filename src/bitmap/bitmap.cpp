// The image store: an owned buffer (after read) or a borrowed image (after
// assign), never both.
#include "bitmap/bitmap.h"

bitmap::bitmap() {
    blBitmap_Created = 0;
    lpBitmap = nullptr;
}

bitmap::~bitmap() { destroy(); }

WORD bitmap::create(WORD wWidth, WORD wHeight) {
    destroy();
    WORD wSize = static_cast<WORD>(static_cast<WORD>(wWidth * wHeight) + 4);
    lpBitmap = new BYTE[wSize];
    blBitmap_Created = 1;
    return wSize;
}

void bitmap::destroy() {
    if (blBitmap_Created) {
        delete[] lpBitmap;
        blBitmap_Created = 0;
    }
}

void bitmap::assign(BYTE* _lpBitmap) {
    destroy();
    lpBitmap = _lpBitmap;
}

void bitmap::read(WORD x1, WORD y1, WORD x2, WORD y2) {
    create(static_cast<WORD>(x2 - x1 + 1), static_cast<WORD>(y2 - y1 + 1));
    get_bitmap(x1, y1, x2, y2, lpBitmap);
}

void bitmap::write(WORD x, WORD y) { set_bitmap(x, y, lpBitmap); }
