// Low-level routines of the credits.
#include "credits/creditsx.h"

#include "hw/hw.h"
#include "std/ports.h"
#include "vga/vgax.h"

BOOL blThe_End;

namespace {

const BYTE CR = 0x0D;
const WORD RING_ROWS = 200;
const BYTE GC_MODE_KEEP = 0xF4;  // write mode bits 0-1 and read mode bit 3 cleared
const BYTE GC_WRITE_MODE_1 = 0x01;

}  // namespace

void get_string(char* lpszBuffer, const char* lpszText, WORD* lpwPosition) {
    const char* lpszLine = lpszText + *lpwPosition;
    WORD wLength = 0;
    while (static_cast<BYTE>(lpszLine[wLength]) != CR) {
        lpszBuffer[wLength] = lpszLine[wLength];
        ++wLength;
    }
    lpszBuffer[wLength] = 0;
    *lpwPosition = static_cast<WORD>(*lpwPosition + wLength + 2);
    if (lpszText[*lpwPosition] == 0) {
        blThe_End = 1;
        *lpwPosition = 0;
    }
}

void clear_lines() { hw::video_fill_words(wVideo_Offset, 0x0000, wBytes_Per_Line); }

void copy_lines() {
    WORD wSource = wVideo_Offset;
    WORD wDest = static_cast<WORD>(wVideo_Offset + RING_ROWS * wBytes_Per_Line);
    hw::out_byte(GC_INDEX, GC_GRAPHICS_MODE);
    BYTE bMode = hw::in_byte(GC_DATA);
    hw::out_byte(GC_DATA, static_cast<BYTE>((bMode & GC_MODE_KEEP) | GC_WRITE_MODE_1));
    hw::video_copy_bytes(wDest, wSource, static_cast<WORD>(2 * wBytes_Per_Line));
    bMode = hw::in_byte(GC_DATA);
    hw::out_byte(GC_DATA, static_cast<BYTE>(bMode & GC_MODE_KEEP));
}
