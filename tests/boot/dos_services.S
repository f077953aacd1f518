// A .COM program that asks the floppy's loader for DOS services the credits
// never reach, or reach only when something fails, and prints what came
// back, one line a call: "CF=c AX=xxxx" (hexadecimal), through function 09h.
// It runs as CREDITS.COM on a floppy with DATA.TXT, 1000 bytes. In order:
//   30h, a function the loader does not answer      CF=1 AX=0001
//   3Ch create NEW.TXT: nothing is written            CF=1 AX=0005
//   3D02h open DATA.TXT, read and write access        CF=0 AX=0005 (the handle)
//   40h write 1 byte to it                             CF=1 AX=0005
//   4202h seek to its end                              CF=0 AX=03E8
//   4200h seek to 990                                  CF=0 AX=03DE
//   3Fh read 16 bytes: 10 are left                     CF=0 AX=000A
//   3Fh read again at the end                          CF=0 AX=0000
//   3Eh close: AX as it was                            CF=0 AX=3E00
//   3Eh close it again                                 CF=1 AX=0006
//   3Dh open MISSING.TXT                               CF=1 AX=0002
// then it ends with status 201 (4Ch).

    .code16
    .arch i8086
    .text
    .globl _start
_start:
    movb $0x30, %ah
    call report
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $new_name, %dx
    call report
    movw $0x3D02, %ax
    movw $data_name, %dx
    call report
    movw %ax, %bx               // the handle, for the calls that follow
    movb $0x40, %ah
    movw $1, %cx
    movw $buffer, %dx
    call report
    movw $0x4202, %ax
    xorw %cx, %cx
    xorw %dx, %dx
    call report
    movw $0x4200, %ax
    xorw %cx, %cx
    movw $990, %dx
    call report
    movb $0x3F, %ah
    movw $16, %cx
    movw $buffer, %dx
    call report
    movb $0x3F, %ah
    movw $16, %cx
    movw $buffer, %dx
    call report
    movb $0x3E, %ah
    call report
    movb $0x3E, %ah
    call report
    movw $0x3D00, %ax
    movw $missing_name, %dx
    call report
    movw $0x4CC9, %ax           // status 201
    int $0x21

// Calls interrupt 21h with the registers as they are and prints the carry
// flag and AX it returned; keeps AX (the result) and BX, not CX and DX.
report:
    int $0x21
    pushw %ax
    pushw %bx
    movb $'0', carry
    jnc 1f
    movb $'1', carry
1:
    movw $hex, %di
    movw $4, %cx
2:
    pushw %cx
    movb $4, %cl
    rolw %cl, %ax
    popw %cx
    movb %al, %bl
    andb $0x0F, %bl
    xorb %bh, %bh
    movb digits(%bx), %dl
    movb %dl, (%di)
    incw %di
    loop 2b
    movb $0x09, %ah
    movw $line, %dx
    int $0x21
    popw %bx
    popw %ax
    ret

    .data
new_name:
    .asciz "NEW.TXT"
data_name:
    .asciz "DATA.TXT"
missing_name:
    .asciz "MISSING.TXT"
digits:
    .ascii "0123456789ABCDEF"
line:
    .ascii "CF="
carry:
    .ascii "0 AX="
hex:
    .ascii "0000\r\n$"
buffer:
    .skip 16
