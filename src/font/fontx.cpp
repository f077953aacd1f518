// Register-level text drawing: one Map Mask write per pixel selects its
// plane, and the address steps from pixel to pixel by the pixel-address
// rule's stepping (next plane, or plane 0 of the next byte) without being
// computed again.
#include "font/fontx.h"

#include "hw/hw.h"
#include "std/ports.h"
#include "vga/pixaddr.h"
#include "vga/vgax.h"

namespace {

const BYTE ALL_PLANES = 0x0F;

}  // namespace

void draw_char(WORD x, WORD y, WORD wWidth, WORD wHeight, const BYTE* lpChar_Data) {
    pixel_address Address = PIXEL_ADDR(x, y);
    BYTE bMask = static_cast<BYTE>(1 << Address.bPlane);
    WORD wRow_Offset = Address.wOffset;
    for (WORD wRow = 0; wRow < wHeight; ++wRow) {
        set_map_mask(bMask);
        draw_char_row(wRow_Offset, bMask, wWidth, lpChar_Data, blPixel_Mask);
        lpChar_Data += wWidth;
        wRow_Offset = static_cast<WORD>(wRow_Offset + wBytes_Per_Line);
    }
    set_map_mask(ALL_PLANES);
}

void draw_char_xline(WORD x, WORD y, WORD wWidth, WORD wLine_Number, const BYTE* lpChar_Data) {
    pixel_address Address = PIXEL_ADDR(x, y);
    BYTE bMask = static_cast<BYTE>(1 << Address.bPlane);
    set_map_mask(bMask);
    draw_char_row(Address.wOffset, bMask, wWidth, lpChar_Data + static_cast<WORD>(wLine_Number * wWidth), blPixel_Mask);
    set_map_mask(ALL_PLANES);
}

void draw_char_yline(WORD x, WORD y, WORD wWidth, WORD wHeight, WORD wColumn_Number, const BYTE* lpChar_Data) {
    pixel_address Address = PIXEL_ADDR(x, y);
    set_map_mask(static_cast<BYTE>(1 << Address.bPlane));
    WORD wOffset = Address.wOffset;
    const BYTE* lpPixel = lpChar_Data + wColumn_Number;
    for (WORD wRow = 0; wRow < wHeight; ++wRow) {
        if (*lpPixel != 0) hw::video_write(wOffset, *lpPixel);
        lpPixel += wWidth;
        wOffset = static_cast<WORD>(wOffset + wBytes_Per_Line);
    }
    set_map_mask(ALL_PLANES);
}

WORD string_width(const char* szString, const BYTE* lpFont_Width) {
    WORD wWidth = 0;
    for (; *szString != 0; ++szString)
        wWidth = static_cast<WORD>(wWidth + lpFont_Width[static_cast<BYTE>(*szString - 32)]);
    return wWidth;
}
