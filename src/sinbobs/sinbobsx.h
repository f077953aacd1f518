// Low-level routines of the sine bobs: the integer sine tables, the angles
// and positions of a set of bobs, and the byte-column clear that erases one.
#ifndef SINBOBS_SINBOBSX_H
#define SINBOBS_SINBOBSX_H

#include "std/types.h"

// One bob's four wave angles, in degrees 0..359.
struct angle_2d {
    WORD x1;
    WORD x2;
    WORD y1;
    WORD y2;
};

// Top-left pixel of one bob on the write page (y from wVideo_Offset).
struct bob_2d {
    WORD x;
    WORD y;
};

// 16384 * sin and cos of i degrees, i = 0..359, with pi taken at single
// precision (3.1415927410125732) and truncated toward zero: sine peaks at
// 16383, cosine at 16384 (at 0 only). Made at build time.
extern const int16_t iSin_Table[360];
extern const int16_t iCos_Table[360];

// Bob k gets (start + k * distance) mod 360 for each wave, the product and
// sum in 16-bit arithmetic. Bob 0 is always written; the loop runs while k
// is below the count as signed 16-bit numbers.
void init_angles(angle_2d* lpAngle_2d, WORD wNumber_Of_Bobs, WORD xStart1, WORD yStart1, WORD xStart2, WORD yStart2,
                 WORD xDisp1, WORD yDisp1, WORD xDisp2, WORD yDisp2);

// Every angle plus its step, less 360 once when that reaches 360 (signed
// 16-bit compare); steps of at most 359 keep the angles in 0..359.
void add_angles(angle_2d* lpAngle_2d, WORD wNumber_Of_Bobs, WORD xInc1, WORD yInc1, WORD xInc2, WORD yInc2);

// x = xOrigin + ((T[x1] + T[x2]) * xSwing >> 14), y likewise: a signed 16-bit
// sum, a signed 32-bit product, an arithmetic shift (rounding toward minus
// infinity), all kept to 16 bits.
void calculate_bobs(const angle_2d* lpAngle_2d, const int16_t* lpTable, bob_2d* lpBobs_2d, WORD wNumber_Of_Bobs,
                    WORD xOrigin, WORD yOrigin, WORD xSwing, WORD ySwing);

// Writes 0 over every byte column of the write page that holds any of the
// pixels x .. x + wWidth (one column more when x + wWidth is a multiple of
// 4), wHeight rows down. With blBit_Mask set each byte is read first, so the
// bits outside the Bit Mask keep their value. Writes no register: it reaches
// the planes the Map Mask enables (0Fh between operations).
void clear_bitmap(WORD x, WORD y, WORD wWidth, WORD wHeight);

// The loop behind clear_bitmap: wHeight rows of wColumns bytes from wOffset,
// rows wLine_Distance offsets apart, each byte read first when blRead_First
// is set, then written 0. The DOS program has it in assembly
// (sinbobs/clear_bitmap_rows.S), specialised to rows of 3 and 4 bytes.
void clear_bitmap_rows(WORD wOffset, WORD wColumns, WORD wHeight, WORD wLine_Distance, BOOL blRead_First);

#endif
