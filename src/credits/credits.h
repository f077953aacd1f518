// The credits sequence: the built-in text rises through the picture one
// pixel row a frame on two ring-shaped pages until Esc or the end of text,
// with twenty-five balls swinging behind it.
#ifndef CREDITS_CREDITS_H
#define CREDITS_CREDITS_H

#include "credits/creditsx.h"
#include "palette/palettex.h"
#include "std/types.h"

extern const char lpszText[];                    // the credits text, NUL-terminated
extern const palette_index lpBall_Palette[256];  // the colours of the sequence
extern BYTE lpBall_Bitmap[4 + 9 * 9];            // the ball image, 9 x 9

// Needs the unchained mode, the handlers installed and Map Mask 0Fh. Leaves
// the credit page table, blPixel_Mask 1, and the pages of the last frame.
void run_credits();

#endif
