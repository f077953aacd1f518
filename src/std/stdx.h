// Low-level services of the program frame: the machine checks, the
// retrace-locked timer and the keyboard handler, block copy and fill,
// byte-order swaps and the DOS file wrappers.
#ifndef STD_STDX_H
#define STD_STDX_H

#include "std/types.h"

// Shared with the interrupt handlers; every access is a single byte.
extern volatile BYTE bRetrace_Count;  // timer ticks (displayed frames) since the last reset
extern volatile BYTE bKey_Code;       // last byte read from the keyboard controller
extern volatile BOOL blKey_Pressed;   // some keyboard byte arrived since it was cleared
extern DWORD OLD_INT_08H;             // timer vector found at installation
extern DWORD OLD_INT_09H;             // keyboard vector found at installation

// Machine checks: 1 = an 80386 or later; 1 = a VGA (palette register 0 reads 0).
BOOL valid_cpu_type();
BOOL test_for_vga();

// The timer ticks once per displayed frame, at the start of vertical retrace.
void enable_retrace_timer();
void disable_retrace_timer();
void TIMER_INTERRUPT();

// The keyboard handler keeps the last byte in bKey_Code; no key reaches the BIOS.
void enable_keyboard_handler();
void disable_keyboard_handler();
void KEYBOARD_HANDLER();
void lock_keyboard();
void unlock_keyboard();

// Colour 0 white (flag non-zero) or black: shows how much of a frame a piece
// of work takes.
void raster_meter(BYTE blFlag);

// Called in every busy-wait loop.
void idle_wait();

// Video BIOS mode set (interrupt 10h, AH = 0).
void set_bios_mode(BYTE bMode);

// Block copy (ascending for a positive count, descending for a negative one)
// and fill; one byte first for an odd count, then 16-bit words.
void copy_bytes(void* lpDest, const void* lpSource, int16_t iCount);
void fill_bytes(void* lpDest, BYTE bValue, WORD wCount);
WORD swap_word(WORD wValue);
DWORD swap_dword(DWORD dwValue);

// DOS file wrappers. Each returns DOS's result, or -1 (all bits set) when DOS
// reports a failure; no error code is kept.
int16_t create_file(const char* szPath);
int16_t open_file(const char* szPath);  // read and write access
int16_t close_file(int16_t iHandle);    // 0 or -1
WORD read_file(int16_t iHandle, void* lpBuffer, WORD wCount);
WORD write_file(int16_t iHandle, const void* lpBuffer, WORD wCount);
DWORD seek_file(int16_t iHandle, DWORD dwOffset, BYTE bOrigin);  // origin 0 start, 1 current, 2 end
DWORD file_size(int16_t iHandle);                                // the position is left where it was
int16_t end_of_file(int16_t iHandle);                            // 1 at or past the end, 0 before, -1

#endif
