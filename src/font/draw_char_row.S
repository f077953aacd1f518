// draw_char_row (fontx.h) in assembly, for the DOS program: the pixel loop
// of a glyph row, making the same port writes and window writes in the same
// order as its C++ (draw_char_row.cpp): each pixel written unless it is 0 and
// zeros are skipped, then the Map Mask of the next pixel's plane.
//
// g++ -m16 convention: arguments in 32-bit stack slots, EBX, ESI, EDI and
// EBP kept, return by retl. FS holds the video segment (hw/dos/hw_dos.cpp);
// window offsets are 16-bit, so they wrap at 64 KiB as the window does.

#include "std/ports.h"

    .code16

// Arguments, above the return address and the three saved registers.
    .set OFFSET, 16
    .set MASK, 20
    .set WIDTH, 24
    .set ROW, 28
    .set SKIP_ZERO, 32

// void draw_char_row(WORD wOffset, BYTE bMask, WORD wWidth, const BYTE* lpRow, BOOL blSkip_Zero)
    .section .text.draw_char_row, "ax"
    .globl _Z13draw_char_rowthtPKhh
_Z13draw_char_rowthtPKhh:
    pushl %esi
    pushl %edi
    pushl %ebx
    movw OFFSET(%esp), %di
    movb MASK(%esp), %ah
    movb $SC_MAP_MASK, %al
    movw $SC_INDEX, %dx
    movw WIDTH(%esp), %cx
    movl ROW(%esp), %esi
    movb SKIP_ZERO(%esp), %bh
    testw %cx, %cx
    jz .Ldone
.Lpixel:
    movb (%esi), %bl
    incl %esi
    testb %bl, %bl
    jnz .Lwrite
    testb %bh, %bh
    jnz .Lnext_plane
.Lwrite:
    movb %bl, %fs:(%di)
.Lnext_plane:
    shlb $1, %ah
    cmpb $0x10, %ah
    jb .Lsame_byte
    movb $0x01, %ah
    incw %di
.Lsame_byte:
    outw %ax, %dx
    decw %cx
    jnz .Lpixel
.Ldone:
    popl %ebx
    popl %edi
    popl %esi
    retl

    .section .note.GNU-stack, "", @progbits
