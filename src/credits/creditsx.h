// Low-level routines of the credits: the next text line, and the two pixel
// rows at the write position cleared and copied 200 rows down the ring.
#ifndef CREDITS_CREDITSX_H
#define CREDITS_CREDITSX_H

#include "std/types.h"

// Set by get_string when the line it has just fetched is the last one.
extern BOOL blThe_End;

// Copies the line at *lpwPosition (up to its CR) into the buffer with a NUL,
// moves the position past the CR LF; at the end of the text sets blThe_End
// and puts the position back to 0. The text must keep its format: lines end
// in CR LF and fit the buffer.
void get_string(char* lpszBuffer, const char* lpszText, WORD* lpwPosition);

// wBytes_Per_Line words of 0 from wVideo_Offset: two rows, all planes, all
// bits (needs Map Mask 0Fh and Bit Mask FFh).
void clear_lines();

// Two rows from wVideo_Offset copied 200 rows down through the latches
// (write mode 1); leaves write mode 0, read mode 0.
void copy_lines();

#endif
