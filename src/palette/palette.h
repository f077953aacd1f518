// A colour table of 256 entries in memory, edited entry by entry and moved
// to and from the DAC by inclusive ranges.
#ifndef PALETTE_PALETTE_H
#define PALETTE_PALETTE_H

#include "palette/palettex.h"
#include "std/types.h"

class palette {
public:
    palette_index* lpPalette;  // 256 entries, owned

    palette();  // the entries are not initialised
    ~palette();

    // Copies 256 entries (768 bytes) into the table.
    void assign(const palette_index* _lpPalette);
    // DAC entries bBegin..bEnd, both included.
    void load_palette(BYTE bBegin, BYTE bEnd);
    void save_palette(BYTE bBegin, BYTE bEnd);

    palette_index get_palette_index(BYTE bNumber);
    void set_palette_index(BYTE bNumber, palette_index Palette_Index);
    void copy_palette_index(BYTE bDest, BYTE bSource);
    void swap_palette_index(BYTE bDest, BYTE bSource);
    // Entries from bBegin up to, not including, bEnd: (0, 255) leaves entry 255.
    void clear_palette(BYTE bBegin, BYTE bEnd, palette_index Palette_Index);

private:
    palette(const palette&);
    palette& operator=(const palette&);
};

#endif
