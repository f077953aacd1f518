// A .COM program that uses the loader's console as a small program does,
// run as CREDITS.COM by qemu_console_test.sh, which types its keys. In
// order it writes:
//   30 lines of 91 bytes with 40h to handle 1, more than the end screen
//   keeps: only the last of them are left at the end;
//   "ABCD" with 02h, 06h, 40h to handle 1 and to handle 2, then "waiting"
//   with 09h; AL as 02h and 09h return it, in hexadecimal: "41 24";
// then waits with 0Bh for the keys x y F1, and reads them: 01h (echoed),
// 08h, 07h twice (an extended key: 0, then its scan code): "78 79 00 3B";
// a line with 0Ah (typed "ab", Backspace, "c", Enter): its length and
// text, "02 ac"; a line through handle 0 with 3Fh ("hi", Enter) in two
// reads of 1 and 10 bytes: the first's character and count, then the
// second's count, "68 01 03" (it gives "i" CR LF);
// 06h with DL = FFh and no key: the zero flag and AL, "Z 00"; 44h 00h for
// handles 0, 1, 2 and 4: "80D3 80D3 80D3 A8C0"; then "end" with no line
// end, and int 21h function 00h ends it (exit status 0).

    .code16
    .arch i8086
    .text
    .globl _start
_start:
    movw $30, %bp               // the long output
1:
    movw $long_line, %dx
    movw $long_line_end - long_line, %cx
    movw $1, %bx
    movb $0x40, %ah
    int $0x21
    incb long_line_number + 1
    cmpb $'9', long_line_number + 1
    jbe 2f
    movb $'0', long_line_number + 1
    incb long_line_number
2:
    decw %bp
    jnz 1b

    movb $0x02, %ah
    movb $'A', %dl
    int $0x21
    movw %ax, %bp               // 'A' back
    movb $0x06, %ah
    movb $'B', %dl
    int $0x21
    movb $0x40, %ah
    movw $1, %bx
    movw $1, %cx
    movw $letter_c, %dx
    int $0x21
    movb $0x40, %ah
    movw $2, %bx
    movw $3, %cx
    movw $letter_d, %dx
    int $0x21
    movb $0x09, %ah
    movw $waiting, %dx
    int $0x21
    pushw %ax                   // 09h's AL
    movw %bp, %ax
    call hex_space
    popw %ax
    call hex_line

3:                              // the keys
    movb $0x0B, %ah
    int $0x21
    testb %al, %al
    jz 3b
    movb $0x01, %ah
    int $0x21
    pushw %ax
    call new_line
    popw %ax
    call hex_space
    movb $0x08, %ah
    int $0x21
    call hex_space
    movb $0x07, %ah
    int $0x21
    call hex_space
    movb $0x07, %ah
    int $0x21
    call hex_line

    movb $0x0A, %ah             // a line
    movw $line_buffer, %dx
    int $0x21
    call new_line
    movb line_buffer + 1, %al
    call hex_space
    movb line_buffer + 1, %bl
    xorb %bh, %bh
    movb $'$', line_buffer + 2(%bx)
    movb $0x09, %ah
    movw $line_buffer + 2, %dx
    int $0x21
    call new_line

    movb $0x3F, %ah             // through handle 0
    xorw %bx, %bx
    movw $1, %cx
    movw $line_buffer, %dx
    int $0x21
    movb %al, %bl               // the count
    movb line_buffer, %bh       // and the character
    pushw %bx
    movb $0x3F, %ah
    xorw %bx, %bx
    movw $10, %cx
    movw $line_buffer + 1, %dx
    int $0x21
    popw %bx
    pushw %ax
    movb %bh, %al
    call hex_space
    movb %bl, %al
    call hex_space
    popw %ax
    call hex_line

    movb $0x06, %ah             // no key
    movb $0xFF, %dl
    int $0x21
    movb $'N', %dl
    jnz 4f
    movb $'Z', %dl
4:
    pushw %ax
    movb $0x02, %ah
    int $0x21
    movb $' ', %dl
    int $0x21
    popw %ax
    call hex_line

    movw $0, %bx                // device information
5:
    movw $0x4400, %ax
    int $0x21
    movw %dx, %si
    movw %si, %ax
    xchgb %al, %ah
    call hex
    movw %si, %ax
    call hex_space
    incw %bx
    cmpw $3, %bx
    jne 6f
    incw %bx
6:
    cmpw $5, %bx
    jb 5b
    call new_line

    movb $0x09, %ah
    movw $end_text, %dx
    int $0x21
    movb $0x00, %ah
    int $0x21

// AL in hexadecimal with 02h, then a space (hex_space), a line end
// (hex_line) or nothing (hex).
hex_space:
    call hex
    movb $' ', %dl
    jmp put
hex_line:
    call hex
new_line:
    movb $'\r', %dl
    call put
    movb $'\n', %dl
    jmp put
hex:
    pushw %ax
    movb $4, %cl
    shrb %cl, %al
    call digit
    popw %ax
    andb $0x0F, %al
digit:
    movb %al, %dl
    addb $'0', %dl
    cmpb $'9', %dl
    jbe put
    addb $'A' - '0' - 10, %dl
put:
    pushw %ax
    movb $0x02, %ah
    int $0x21
    popw %ax
    ret

    .data
long_line:
    .ascii "line "
long_line_number:
    .ascii "00: "
    .fill 80, 1, 'x'
    .ascii "\r\n"
long_line_end:
letter_c:
    .ascii "C"
letter_d:
    .ascii "D\r\n"
waiting:
    .ascii "waiting\r\n$"
end_text:
    .ascii "end$"
line_buffer:
    .byte 10
    .skip 12
