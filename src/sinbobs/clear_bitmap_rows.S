// clear_bitmap_rows (sinbobsx.h) in assembly, for the DOS program: the byte
// loop of clear_bitmap, making the same window accesses in the same order as
// its C++ (clear_bitmap_rows.cpp): every byte of a row, left to right,
// read (when asked for) and then written 0.
//
// Rows of 3 and 4 bytes with the read first, the erased balls of the
// credits, take an unrolled path: one AND of the window byte with 0 per
// byte, which reads it (loading the latches) and then writes 0. Any other
// width takes the general loop.
//
// g++ -m16 convention: arguments in 32-bit stack slots, EBX, ESI, EDI and
// EBP kept, return by retl. FS holds the video segment (hw/dos/hw_dos.cpp);
// window offsets are 16-bit, so they wrap at 64 KiB as the window does.

    .code16

// Arguments, above the return address and the three saved registers.
    .set OFFSET, 16
    .set COLUMNS, 20
    .set HEIGHT, 24
    .set LINE_DISTANCE, 28
    .set READ_FIRST, 32

// CX rows of \columns bytes, BX apart, from DI, each read and cleared.
.macro ROWS_READ_AND_CLEARED columns
1:
    .set column, 0
    .rept \columns
    andb $0, %fs:column(%di)
    .set column, column + 1
    .endr
    addw %bx, %di
    decw %cx
    jnz 1b
    jmp .Ldone
.endm

// void clear_bitmap_rows(WORD wOffset, WORD wColumns, WORD wHeight, WORD wLine_Distance,
//                        BOOL blRead_First)
    .section .text.clear_bitmap_rows, "ax"
    .globl _Z17clear_bitmap_rowstttth
_Z17clear_bitmap_rowstttth:
    pushl %esi
    pushl %edi
    pushl %ebx
    movw OFFSET(%esp), %di
    movw HEIGHT(%esp), %cx
    testw %cx, %cx
    jz .Ldone
    movw LINE_DISTANCE(%esp), %bx
    movw COLUMNS(%esp), %dx
    cmpb $0, READ_FIRST(%esp)
    je .Lgeneral
    cmpw $3, %dx
    je .Lthree_columns
    cmpw $4, %dx
    je .Lfour_columns
    jmp .Lgeneral
.Lthree_columns:
    ROWS_READ_AND_CLEARED 3
.Lfour_columns:
    ROWS_READ_AND_CLEARED 4

// Any width: DX bytes a row, counted in SI; BX steps from a row's end to
// the next row's start; AH the read-first flag.
.Lgeneral:
    subw %dx, %bx
    movb READ_FIRST(%esp), %ah
.Lrow:
    movw %dx, %si
    testw %si, %si
    jz .Lnext_row
.Lbyte:
    testb %ah, %ah
    jz .Lclear
    movb %fs:(%di), %al         // the read loads the latches
.Lclear:
    movb $0, %fs:(%di)
    incw %di
    decw %si
    jnz .Lbyte
.Lnext_row:
    addw %bx, %di
    decw %cx
    jnz .Lrow
.Ldone:
    popl %ebx
    popl %edi
    popl %esi
    retl

    .section .note.GNU-stack, "", @progbits
