// A .COM program that asks the floppy's loader for DOS services the credits
// never reach, or reach only when something fails, and prints what came
// back, one line a call: "CF=c AX=xxxx BX=xxxx" (hexadecimal), through
// function 09h. It runs as CREDITS.COM on a floppy with DATA.TXT, 1000
// bytes. In order:
//   36h, a function the loader does not answer      CF=1 AX=0001 BX=0000
//   30h version 5.0, no OEM or serial number          CF=0 AX=0005 BX=0000
//   3Ch create NEW.TXT: handle 5, left open to the
//       end (which closes it)                          CF=0 AX=0005 BX=0000
//   3D02h open DATA.TXT, read and write access        CF=0 AX=0006 BX=0000
//   (AX, the handle, is in BX from here on)
//   40h write 1 byte to it (over its first)            CF=0 AX=0001 BX=0006
//   4202h seek to its end                              CF=0 AX=03E8 BX=0006
//   4200h seek to 990                                  CF=0 AX=03DE BX=0006
//   3Fh read 16 bytes: 10 are left                     CF=0 AX=000A BX=0006
//   3Fh read again at the end                          CF=0 AX=0000 BX=0006
//   3Eh close: AX as it was                            CF=0 AX=3E00 BX=0006
//   3Eh close it again                                 CF=1 AX=0006 BX=0006
//   3Dh open MISSING.TXT                               CF=1 AX=0002 BX=0006
//   2560h set vector 60h to CS:1234h                   CF=0 AX=2560 BX=0006
//   3560h get vector 60h, AX = ES - CS                 CF=0 AX=0000 BX=1234
//   48h allocate 1 paragraph: none is free             CF=1 AX=0008 BX=0000
//   4Ah resize the program's block to FFFFh
//       paragraphs, BX + CS - the end at PSP offset 2  CF=1 AX=0008 BX=0000
//   4Ah resize it to 1000h paragraphs                  CF=0 AX=4A00 BX=1000
//   49h free a block at 1234h that is none             CF=1 AX=0009 BX=1000
//   48h allocate 10h paragraphs: right after the
//       program's block, AX - CS                       CF=0 AX=1000 BX=0010
//   4Ah resize that block to 20h paragraphs            CF=0 AX=4A00 BX=0020
//   48h allocate FFFFh: the largest free in BX,
//       BX + CS + 1020h - the end at PSP offset 2      CF=1 AX=0008 BX=0000
//   49h free the allocated block                       CF=0 AX=4900 BX=0000
//   49h free it again                                  CF=1 AX=0009 BX=0000
//   49h free the program's block                       CF=0 AX=4900 BX=0000
//   19h the current drive, A:                          CF=0 AX=1900 BX=0000
//   0Eh select drive A:: one drive                     CF=0 AX=0E01 BX=0000
//   62h and 51h the segment prefix, BX - CS            CF=0 AX=6200 BX=0000
//                                                      CF=0 AX=5100 BX=0000
//   2Fh the disk transfer area at PSP:0080h, AX = ES - CS
//                                                      CF=0 AX=0000 BX=0080
//   1Ah DS:1234h, then 2Fh                             CF=0 AX=0000 BX=1234
//   2Ah the date (the test's clock: 29 February 2024, a Thursday):
//       AX as given, BX = CX the year, then BX = DX    CF=0 AX=2A04 BX=07E8
//                                                      CF=0 AX=2A04 BX=021D
//   2Ch the time (12:34:30, the seconds go on): BX = CX,
//       then BX = DL                                   CF=0 AX=2C00 BX=0C22
//                                                      CF=0 AX=2C00 BX=0000
//   4Eh "*.TXT": DATA.TXT, BX = its size from the DTA  CF=0 AX=4E00 BX=03E8
//   4Fh: NEW.TXT, empty                                CF=0 AX=4F00 BX=0000
//   4Eh "*.*": BX = the name's first two letters       CF=0 AX=4E00 BX=5243
//   4Fh: the next file                                 CF=0 AX=4F00 BX=4144
//   4Fh: and the next                                  CF=0 AX=4F00 BX=454E
//   4Fh: no other                                      CF=1 AX=0012 BX=454E
//   4Eh "NONE.*"                                       CF=1 AX=0012 BX=454E
//   4400h for handles 1 and 4: BX = DX                 CF=0 AX=4400 BX=80D3
//                                                      CF=0 AX=4400 BX=A8C0
//   4400h for a handle that is not open                CF=1 AX=0006 BX=0009
//   4401h, not answered                                CF=1 AX=0001 BX=0009
// then it ends with status 201 (4Ch).

    .code16
    .arch i8086
    .text
    .globl _start
_start:
    movb $0x36, %ah
    xorw %bx, %bx
    call report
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
    movw $0x2560, %ax
    movw $0x1234, %dx
    call report
    movw $0x3560, %ax
    int $0x21
    movw %es, %ax
    movw %cs, %dx
    subw %dx, %ax
    call show
    movb $0x48, %ah
    movw $1, %bx
    call report
    pushw %cs
    popw %es
    movb $0x4A, %ah
    movw $0xFFFF, %bx
    int $0x21
    pushf
    movw %cs, %dx
    addw %dx, %bx
    subw 2, %bx
    popf
    call show
    movw $0x4A00, %ax
    movw $0x1000, %bx
    call report
    movw $0x1234, %dx
    movw %dx, %es
    movw $0x4900, %ax
    call report
    movb $0x48, %ah             // a block of its own
    movw $0x10, %bx
    int $0x21
    pushw %ax
    movw %cs, %dx
    subw %dx, %ax
    call show
    popw %es
    movb $0x4A, %ah
    movw $0x20, %bx
    call report
    movb $0x48, %ah
    movw $0xFFFF, %bx
    int $0x21
    pushf
    movw %cs, %dx
    addw %dx, %bx
    addw $0x1020, %bx
    subw 2, %bx
    popf
    call show
    movw $0x4900, %ax
    call report
    movw $0x4900, %ax
    call report
    pushw %cs
    popw %es
    movw $0x4900, %ax
    call report
    movw $0x1900, %ax
    call report
    movw $0x0E00, %ax
    xorb %dl, %dl
    call report
    movw $0x6200, %ax
    call psp_report
    movw $0x5100, %ax
    call psp_report
    movw $0x2F00, %ax
    int $0x21
    movw %es, %ax
    movw %cs, %dx
    subw %dx, %ax
    call show
    movw $0x1A00, %ax
    movw $0x1234, %dx
    int $0x21
    movw $0x2F00, %ax
    int $0x21
    movw %es, %ax
    movw %cs, %dx
    subw %dx, %ax
    call show
    movw $0x2A00, %ax
    call clock_report
    movw $0x2C00, %ax
    int $0x21
    pushw %dx
    movw %cx, %bx
    call show
    popw %bx
    xorb %bh, %bh               // the seconds go on; the hundredths are 0
    call show
    movw $0x4E00, %ax           // the DTA is at CS:1234h
    xorw %cx, %cx
    movw $text_files, %dx
    movw $0x1234 + 26, %bp
    call find_report
    movw $0x4F00, %ax
    call find_report
    movw $0x4E00, %ax
    movw $all_files, %dx
    movw $0x1234 + 30, %bp
    call find_report
    movw $0x4F00, %ax
    call find_report
    movw $0x4F00, %ax
    call find_report
    movw $0x4F00, %ax
    call find_report
    movw $0x4E00, %ax
    movw $no_files, %dx
    call find_report
    movw $1, %bx
    movw $0x4400, %ax
    int $0x21
    movw %dx, %bx
    call show
    movw $4, %bx
    movw $0x4400, %ax
    int $0x21
    movw %dx, %bx
    call show
    movw $9, %bx
    movw $0x4400, %ax
    call report
    movw $0x4401, %ax
    call report
    movw $0x4CC9, %ax           // status 201
    int $0x21

// Calls interrupt 21h with the registers as they are and prints the carry
// flag, AX and BX it returned (show: as they are); keeps AX (the result)
// and BX, not CX and DX.
report:
    int $0x21
show:
    pushw %ax
    pushw %bx
    movb $'0', carry
    jnc 1f
    movb $'1', carry
1:
    movw $ax_hex, %di
    call hex_word
    movw %bx, %ax
    movw $bx_hex, %di
    call hex_word
    movb $0x09, %ah
    movw $line, %dx
    int $0x21
    popw %bx
    popw %ax
    ret

// 62h or 51h in AH: BX = the segment prefix less CS.
psp_report:
    int $0x21
    movw %cs, %dx
    subw %dx, %bx
    jmp show

// 4Eh or 4Fh in AH: BX = the word at BP (in the DTA) when it finds a file.
find_report:
    int $0x21
    jc show
    movw (%bp), %bx
    jmp show

// 2Ah in AH: two lines, BX = CX, then BX = DX.
clock_report:
    int $0x21
    pushw %dx
    movw %cx, %bx
    call show
    popw %bx
    jmp show

// AX in four hexadecimal digits at DI.
hex_word:
    movw $4, %cx
1:
    pushw %cx
    movb $4, %cl
    rolw %cl, %ax
    popw %cx
    pushw %ax
    andw $0x0F, %ax
    xchgw %ax, %si
    movb digits(%si), %dl
    movb %dl, (%di)
    popw %ax
    incw %di
    loop 1b
    ret

    .data
new_name:
    .asciz "NEW.TXT"
data_name:
    .asciz "DATA.TXT"
text_files:
    .asciz "*.TXT"
all_files:
    .asciz "*.*"
no_files:
    .asciz "NONE.*"
missing_name:
    .asciz "MISSING.TXT"
digits:
    .ascii "0123456789ABCDEF"
line:
    .ascii "CF="
carry:
    .ascii "0 AX="
ax_hex:
    .ascii "0000 BX="
bx_hex:
    .ascii "0000\r\n$"
buffer:
    .skip 16
