// The byte loop of clear_bitmap, in C++: the Linux program's, and the
// reference that the DOS program's assembly twin, clear_bitmap_rows.S,
// follows access for access.
#include "sinbobs/sinbobsx.h"

#include "hw/hw.h"

void clear_bitmap_rows(WORD wOffset, WORD wColumns, WORD wHeight, WORD wLine_Distance, BOOL blRead_First) {
    for (WORD wRow = 0; wRow < wHeight; ++wRow) {
        for (WORD wColumn = 0; wColumn < wColumns; ++wColumn) {
            WORD wByte_Offset = static_cast<WORD>(wOffset + wColumn);
            if (blRead_First) hw::video_read(wByte_Offset);
            hw::video_write(wByte_Offset, 0);
        }
        wOffset = static_cast<WORD>(wOffset + wLine_Distance);
    }
}
