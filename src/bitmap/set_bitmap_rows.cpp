// The pixel loop of set_bitmap, in C++: the Linux program's, and the
// reference that the DOS program's assembly twin, set_bitmap_rows.S,
// follows access for access.
#include "bitmap/bitmapx.h"

#include "hw/hw.h"
#include "vga/vgax.h"

namespace {

const BYTE PAST_PLANE_3 = 0x10;

}  // namespace

void set_bitmap_rows(WORD wOffset, BYTE bFirst_Mask, WORD wWidth, WORD wHeight, WORD wLine_Distance,
                     const BYTE* lpPixel, BOOL blRead_First) {
    for (WORD wRow = 0; wRow < wHeight; ++wRow) {
        BYTE bMask = bFirst_Mask;
        WORD wPixel_Offset = wOffset;
        for (const BYTE* lpRow_End = lpPixel + wWidth; lpPixel != lpRow_End; ++lpPixel) {
            set_map_mask(bMask);
            if (*lpPixel != 0) {
                if (blRead_First) hw::video_read(wPixel_Offset);
                hw::video_write(wPixel_Offset, *lpPixel);
            }
            bMask = static_cast<BYTE>(bMask << 1);
            if (bMask == PAST_PLANE_3) {
                bMask = 0x01;
                wPixel_Offset = static_cast<WORD>(wPixel_Offset + 1);
            }
        }
        wOffset = static_cast<WORD>(wOffset + wLine_Distance);
    }
}
