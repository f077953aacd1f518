// Transfers between a 256-entry colour table and the VGA's DAC.
#ifndef PALETTE_PALETTEX_H
#define PALETTE_PALETTEX_H

#include "std/types.h"

// One colour: 6-bit DAC intensities in the order the DAC takes them.
struct palette_index {
    BYTE r;
    BYTE g;
    BYTE b;
};

// DAC entries wBegin..wEnd (both included) into / from the table entries of
// the same numbers: one index write, then 3 * (wEnd - wBegin + 1) data bytes,
// with interrupts disabled from the index write to the last byte. Both
// enable interrupts at the end. No wait for the retrace.
void load_palette(WORD wBegin, WORD wEnd, palette_index* lpPalette);
void save_palette(WORD wBegin, WORD wEnd, const palette_index* lpPalette);

#endif
