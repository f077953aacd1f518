// The colour table.
#include "palette/palette.h"

#include "std/stdx.h"

palette::palette() { lpPalette = new palette_index[256]; }

palette::~palette() { delete[] lpPalette; }

void palette::assign(const palette_index* _lpPalette) {
    copy_bytes(lpPalette, _lpPalette, 256 * sizeof(palette_index));
}

void palette::load_palette(BYTE bBegin, BYTE bEnd) { ::load_palette(bBegin, bEnd, lpPalette); }

void palette::save_palette(BYTE bBegin, BYTE bEnd) { ::save_palette(bBegin, bEnd, lpPalette); }

palette_index palette::get_palette_index(BYTE bNumber) { return lpPalette[bNumber]; }

void palette::set_palette_index(BYTE bNumber, palette_index Palette_Index) { lpPalette[bNumber] = Palette_Index; }

void palette::copy_palette_index(BYTE bDest, BYTE bSource) { lpPalette[bDest] = lpPalette[bSource]; }

void palette::swap_palette_index(BYTE bDest, BYTE bSource) {
    palette_index Temporary = lpPalette[bSource];
    lpPalette[bSource] = lpPalette[bDest];
    lpPalette[bDest] = Temporary;
}

void palette::clear_palette(BYTE bBegin, BYTE bEnd, palette_index Palette_Index) {
    for (BYTE bNumber = bBegin; bNumber < bEnd; ++bNumber) lpPalette[bNumber] = Palette_Index;
}
