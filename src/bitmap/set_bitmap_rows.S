// set_bitmap_rows (bitmapx.h) in assembly, for the DOS program: the pixel
// loop of set_bitmap, making the same port writes and window accesses in the
// same order as its C++ (set_bitmap_rows.cpp): for every pixel the
// Map Mask, then, unless the pixel is 0, the read that loads the latches
// (when asked for) and the write.
//
// Rows of 9 pixels with the read first, the balls of the credits, take an
// unrolled path: one per plane of the first pixel, where each pixel's mask
// and byte column are constants. A drawn pixel costs six instructions there:
// the mask, the OUT, the image byte, its test and jump, and one XCHG with the
// window byte, which reads it (loading the latches) and then writes the
// pixel. Any other width takes the general loop.
//
// g++ -m16 convention: arguments in 32-bit stack slots, EBX, ESI, EDI and
// EBP kept, return by retl. FS holds the video segment (hw/dos/hw_dos.cpp);
// window offsets are 16-bit, so they wrap at 64 KiB as the window does.

#include "std/ports.h"

    .code16

    .set UNROLLED_WIDTH, 9

// Arguments, above the return address and the four saved registers.
    .set OFFSET, 20
    .set FIRST_MASK, 24
    .set WIDTH, 28
    .set HEIGHT, 32
    .set LINE_DISTANCE, 36
    .set PIXELS, 40
    .set READ_FIRST, 44

// Rows of 9 pixels whose first pixel lies in plane \plane; CX rows, BP
// apart, from DI; the image bytes at ESI.
.macro NINE_PIXEL_ROWS plane
1:
    .irp pixel, 0, 1, 2, 3, 4, 5, 6, 7, 8
    .set column, (\plane + \pixel) >> 2
    movb $(1 << ((\plane + \pixel) & 3)), %ah
    outw %ax, %dx
    movb \pixel(%esi), %bl
    testb %bl, %bl
    jz 2f
    xchgb %bl, %fs:column(%di)
2:
    .endr
    addw %bp, %di
    addl $UNROLLED_WIDTH, %esi
    decw %cx
    jnz 1b
    jmp .Ldone
.endm

// void set_bitmap_rows(WORD wOffset, BYTE bFirst_Mask, WORD wWidth, WORD wHeight,
//                      WORD wLine_Distance, const BYTE* lpPixel, BOOL blRead_First)
    .section .text.set_bitmap_rows, "ax"
    .globl _Z15set_bitmap_rowsthtttPKhh
_Z15set_bitmap_rowsthtttPKhh:
    pushl %ebp
    pushl %edi
    pushl %esi
    pushl %ebx
    movw OFFSET(%esp), %di
    movb FIRST_MASK(%esp), %ah
    movb $SC_MAP_MASK, %al
    movw $SC_INDEX, %dx
    movl PIXELS(%esp), %esi
    movw HEIGHT(%esp), %cx
    testw %cx, %cx
    jz .Ldone
    cmpw $UNROLLED_WIDTH, WIDTH(%esp)
    jne .Lgeneral
    cmpb $0, READ_FIRST(%esp)
    je .Lgeneral
    movw LINE_DISTANCE(%esp), %bp
    cmpb $0x02, %ah
    jb .Lplane_0
    je .Lplane_1
    cmpb $0x04, %ah
    je .Lplane_2
    jmp .Lplane_3
.Lplane_0:
    NINE_PIXEL_ROWS 0
.Lplane_1:
    NINE_PIXEL_ROWS 1
.Lplane_2:
    NINE_PIXEL_ROWS 2
.Lplane_3:
    NINE_PIXEL_ROWS 3

// Any width: the row's pixels counted in CX, the rows in HEIGHT's slot,
// each row's start offset in OFFSET's, the read-first flag in BH, BP
// addressing the arguments.
.Lgeneral:
    movl %esp, %ebp
    movb READ_FIRST(%ebp), %bh
.Lrow:
    movw OFFSET(%ebp), %di
    movb FIRST_MASK(%ebp), %ah
    movw WIDTH(%ebp), %cx
    jcxz .Lnext_row
.Lpixel:
    outw %ax, %dx
    movb (%esi), %bl
    incl %esi
    testb %bl, %bl
    jz .Lnext_plane
    testb %bh, %bh
    jz .Lwrite
    xchgb %bl, %fs:(%di)        // read (the latches), then write
    jmp .Lnext_plane
.Lwrite:
    movb %bl, %fs:(%di)
.Lnext_plane:
    shlb $1, %ah
    cmpb $0x10, %ah
    jb .Lsame_byte
    movb $0x01, %ah
    incw %di
.Lsame_byte:
    decw %cx
    jnz .Lpixel
.Lnext_row:
    movw LINE_DISTANCE(%ebp), %bx
    addw %bx, OFFSET(%ebp)
    movb READ_FIRST(%ebp), %bh
    decw HEIGHT(%ebp)
    jnz .Lrow
.Ldone:
    popl %ebx
    popl %esi
    popl %edi
    popl %ebp
    retl

    .section .note.GNU-stack, "", @progbits
