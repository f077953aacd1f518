// The pixel loop of a glyph row, in C++: the Linux program's, and the
// reference that the DOS program's assembly twin, draw_char_row.S, follows
// access for access.
#include "font/fontx.h"

#include "hw/hw.h"
#include "vga/vgax.h"

namespace {

const BYTE PAST_PLANE_3 = 0x10;

}  // namespace

void draw_char_row(WORD wOffset, BYTE bMask, WORD wWidth, const BYTE* lpRow, BOOL blSkip_Zero) {
    for (WORD i = 0; i < wWidth; ++i) {
        BYTE bPixel = lpRow[i];
        if (bPixel != 0 || !blSkip_Zero) hw::video_write(wOffset, bPixel);
        bMask = static_cast<BYTE>(bMask << 1);
        if (bMask == PAST_PLANE_3) {
            bMask = 0x01;
            wOffset = static_cast<WORD>(wOffset + 1);
        }
        set_map_mask(bMask);
    }
}
