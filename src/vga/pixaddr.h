// The one pixel-address rule of the write page, unclipped: plane x AND 3,
// window offset y * wBytes_Per_Line + x / 4 + wVideo_Offset (16-bit
// arithmetic). Called once per drawn object; the pixel to the right of
// (plane p, offset o) is (p + 1, o), or (0, o + 1) after plane 3, and one row
// down adds wBytes_Per_Line.
#ifndef VGA_PIXADDR_H
#define VGA_PIXADDR_H

#include "vga/vgax.h"

struct pixel_address {
    BYTE bPlane;
    WORD wOffset;
};

inline pixel_address PIXEL_ADDR(WORD x, WORD y) {
    pixel_address Address;
    Address.bPlane = static_cast<BYTE>(x & 3);
    Address.wOffset = static_cast<WORD>(static_cast<WORD>(y * wBytes_Per_Line) + (x >> 2) + wVideo_Offset);
    return Address;
}

#endif
