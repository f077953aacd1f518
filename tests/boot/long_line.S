// A .COM program that writes 2,600 bytes with no line end (40h to handle
// 1, 100 at a time), more than the loader's end screen keeps, and ends with
// int 21h function 00h: the end screen must show the last 2,048 of them,
// then "exit status 0" on a line of its own.

    .code16
    .arch i8086
    .text
    .globl _start
_start:
    movw $26, %bp
1:
    movb $0x40, %ah
    movw $1, %bx
    movw $100, %cx
    movw $letters, %dx
    int $0x21
    decw %bp
    jnz 1b
    movb $0x00, %ah
    int $0x21

    .data
letters:
    .fill 100, 1, 'y'
