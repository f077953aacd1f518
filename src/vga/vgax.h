// Register-level VGA routines and the page globals that every drawing
// routine reads directly.
//
// Between operations, once the mode is set: Sequencer Map Mask 0Fh, Read
// Map Select 0, write mode 0, and the Bit Mask as set_bit_mask last left it.
// A routine that changes any of the first three puts it back before it
// returns; clear_screen and the row clearing rely on this.
#ifndef VGA_VGAX_H
#define VGA_VGAX_H

#include "std/types.h"

// One page of the 64 KiB window at A000h; fields in this order.
struct video_page {
    WORD xMax;             // width in pixels - 1
    WORD yMax;             // height in rows - 1
    WORD wBytes_Per_Line;  // window offsets from one row to the next
    WORD wOffset;          // offset of row 0, column 0: also the CRTC start address
};

extern video_page Video_Pages[4];
extern WORD xMax;  // of the write page
extern WORD yMax;
extern WORD wBytes_Per_Line;
extern WORD wVideo_Offset;    // row 0 of the write page as currently scrolled
extern WORD wRestore_Offset;  // row 0 of the restore page as currently scrolled
extern BYTE bDisplay_Page;
extern BYTE bWrite_Page;
extern BYTE bRestore_Page;
extern BOOL blPixel_Mask;  // non-zero: text drawing skips source pixels of 0
extern BOOL blBit_Mask;    // non-zero: writers read each destination byte first

// Graphics Controller Bit Mask, as one word write to 3CEh.
void set_bit_mask(BYTE bMask);
// Sequencer Map Mask (planes a video write reaches), one word write to 3C4h.
void set_map_mask(BYTE bMask);
// Graphics Controller Read Map Select (the plane a video read returns), one
// word write to 3CEh.
void set_read_map(BYTE bPlane);

// The unchained 256-colour mode from BIOS mode 13h: every colour black, all
// video memory 0, Map Mask 0Fh, display start 0.
void init_tweaked_mode();

// CRTC start address, high byte then low byte, with interrupts held off
// between them (and enabled afterwards, as every caller has them); no wait
// for the retrace.
void set_display_offset(WORD wOffset);

// Fills the write page from its current scroll position with the colour:
// (wBytes_Per_Line * (yMax + 1)) / 2 words. Needs Map Mask 0Fh.
void clear_screen(BYTE bColor);

#endif
