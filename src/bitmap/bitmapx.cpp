// Register-level image transfers, one pixel at a time: the plane is selected
// for every pixel, and the address steps by the pixel-address rule (next
// plane, or plane 0 of the next byte; one row down adds wBytes_Per_Line).
#include "bitmap/bitmapx.h"

#include "hw/hw.h"
#include "std/ports.h"
#include "vga/pixaddr.h"
#include "vga/vgax.h"

namespace {

const BYTE PLANES = 4;

WORD header_word(const BYTE* lpBitmap, WORD wOffset) {
    return static_cast<WORD>(lpBitmap[wOffset] | (lpBitmap[wOffset + 1] << 8));
}

}  // namespace

void get_bitmap(WORD x1, WORD y1, WORD x2, WORD y2, BYTE* lpBitmap) {
    WORD wWidth = static_cast<WORD>(x2 - x1 + 1);
    WORD wHeight = static_cast<WORD>(y2 - y1 + 1);
    lpBitmap[0] = static_cast<BYTE>(wWidth);
    lpBitmap[1] = static_cast<BYTE>(wWidth >> 8);
    lpBitmap[2] = static_cast<BYTE>(wHeight);
    lpBitmap[3] = static_cast<BYTE>(wHeight >> 8);
    BYTE* lpPixel = lpBitmap + 4;

    pixel_address Address = PIXEL_ADDR(x1, y1);
    WORD wRow_Offset = Address.wOffset;
    for (WORD wRow = 0; wRow < wHeight; ++wRow) {
        BYTE bPlane = Address.bPlane;
        WORD wOffset = wRow_Offset;
        for (WORD wColumn = 0; wColumn < wWidth; ++wColumn) {
            set_read_map(bPlane);
            *lpPixel++ = hw::video_read(wOffset);
            if (++bPlane == PLANES) {
                bPlane = 0;
                wOffset = static_cast<WORD>(wOffset + 1);
            }
        }
        wRow_Offset = static_cast<WORD>(wRow_Offset + wBytes_Per_Line);
    }
    set_read_map(0);
}

void set_bitmap(WORD x, WORD y, const BYTE* lpBitmap) {
    pixel_address Address = PIXEL_ADDR(x, y);
    set_bitmap_rows(Address.wOffset, static_cast<BYTE>(1 << Address.bPlane), header_word(lpBitmap, 0),
                    header_word(lpBitmap, 2), wBytes_Per_Line, lpBitmap + 4, blBit_Mask);
    set_map_mask(0x0F);
}
