// The loader's console and end screen: what the program writes, kept for
// the end, and the end screen with the exit status.

#include "boot.inc"

    .code16
    .arch i8086

    .set OUTPUT_BYTES, 2048         // the last of what the program writes, kept for the end

    .text
    .globl show_end
    .globl append_byte
    .globl append_text
    .globl append_hex
    .globl append_fault
    .globl clear_output
    .globl program_ran
    .globl exit_status

// A run starts with nothing written.
clear_output:
    movw $0, output_head
    movb $0, output_wrapped
    movb $'\n', last_written
    movb $0, program_ran
    ret

// The end: text mode, the last of what the program wrote (or the fault),
// its exit status on a line of its own; then a key runs it again.
show_end:
    movw $0x0003, %ax
    int $0x10
    movw $output, %si
    movw output_head, %cx
    cmpb $0, output_wrapped
    je 2f
    addw %cx, %si               // the oldest byte kept, and from the line
    movw $OUTPUT_BYTES, %cx     // after it on: a whole line comes first
    movw %si, %dx
1:
    call output_byte
    cmpb $'\n', %al
    loopne 1b
    testw %cx, %cx
    jnz 2f
    movw %dx, %si               // no line ends before the last byte: all of it
    movw $OUTPUT_BYTES, %cx
2:
    jcxz 3f
    call output_byte
    call show_byte
    loop 2b
3:
    cmpb $0, program_ran
    je 5f
    cmpb $'\n', last_written
    je 4f
    movw $crlf, %si
    movb $1, %cl
    call print
4:
    movw $exit_status_text, %si
    movb $1, %cl
    call print
    movb exit_status, %al
    call print_decimal
    movw $crlf, %si
    movb $1, %cl
    call print
    movw $press_to_run, %si
    jmp 6f
5:
    movw $press_to_retry, %si
6:
    xorb %cl, %cl
    call print
7:
    movb $1, %ah                // forget keys pressed before
    int $0x16
    jz 8f
    xorb %ah, %ah
    int $0x16
    jmp 7b
8:
    xorb %ah, %ah
    int $0x16
    jmp run

// The output's byte at SI in AL, and SI at the next, round the ring.
output_byte:
    lodsb
    cmpw $output + OUTPUT_BYTES, %si
    jb 1f
    movw $output, %si
1:
    ret

// AL on the screen (BIOS teletype) and, but for a CR, on the debug port.
show_byte:
    pushw %ax
    pushw %bx
    cmpb $'\r', %al
    je 1f
    outb %al, $DEBUG_PORT
1:
    movb $0x0E, %ah
    movw $0x0007, %bx
    int $0x10
    popw %bx
    popw %ax
    ret

// Writes AL in decimal on the screen and the debug port.
print_decimal:
    movw $decimal_end, %si
    movb $10, %bl
1:
    xorb %ah, %ah
    divb %bl
    addb $'0', %ah
    decw %si
    movb %ah, (%si)
    testb %al, %al
    jnz 1b
    movb $1, %cl
    jmp print

// Adds the byte in AL to the output, where the oldest make room once it is
// full, and shows it on the screen as it comes while that is in a text
// mode (the program's own pictures stay as they are). Clears the carry;
// every register is kept.
append_byte:
    pushw %ax
    pushw %bx
    movw output_head, %bx
    movb %al, output(%bx)
    movb %al, last_written
    incw %bx
    cmpw $OUTPUT_BYTES, %bx
    jb 1f
    xorw %bx, %bx
    movb $1, output_wrapped
1:
    movw %bx, output_head
    movb %al, %bl
    movb $0x0F, %ah             // the video mode in AL, the page in BH
    int $0x10
    andb $0x7F, %al             // bit 7: the screen was kept at the switch
    cmpb $3, %al
    jbe 2f
    cmpb $7, %al
    jne 3f
2:
    movb %bl, %al
    movb $0x0E, %ah
    movb $0x07, %bl
    int $0x10
3:
    popw %bx
    popw %ax
    clc
    ret

// Adds the zero-terminated text at SI to the output.
append_text:
    pushw %ax
1:
    lodsb
    testb %al, %al
    jz 2f
    call append_byte
    jmp 1b
2:
    popw %ax
    ret

// Adds AL to the output in two hexadecimal digits.
append_hex:
    pushw %ax
    pushw %cx
    movb %al, %ah
    movb $4, %cl
    shrb %cl, %al
    call 1f
    movb %ah, %al
    andb $0x0F, %al
    call 1f
    popw %cx
    popw %ax
    ret
1:
    addb $'0', %al
    cmpb $'9', %al
    jbe 2f
    addb $'A' - '0' - 10, %al
2:
    jmp append_byte

// Adds a line to the output: the file's name from the DIR_NAME_BYTES at SI
// ("NAME.EXT"), ": " and the text at DX. AX, CX, DX and SI are kept.
append_fault:
    pushw %ax
    pushw %cx
    pushw %si
    movw $8, %cx
1:
    lodsb
    cmpb $' ', %al
    je 2f
    call append_byte
2:
    loop 1b
    movb $'.', %al
    call append_byte
    movw $3, %cx
4:
    lodsb
    cmpb $' ', %al
    je 5f
    call append_byte
5:
    loop 4b
    movw $colon, %si
    call append_text
    movw %dx, %si
    call append_text
    popw %si
    popw %cx
    popw %ax
    ret


    .data
colon:
    .asciz ": "
crlf:
    .asciz "\r\n"
exit_status_text:
    .asciz "exit status "
decimal:
    .ascii "000"
decimal_end:
    .byte 0
press_to_run:
    .asciz "Press a key to run the credits again\r\n"
press_to_retry:
    .asciz "Press a key to try again\r\n"

    .bss
    .balign 2
output_head:                    // where the next byte goes
    .skip 2
output_wrapped:                 // 1 once the oldest bytes are being overwritten
    .skip 1
last_written:
    .skip 1
exit_status:
    .skip 1
program_ran:                    // 0 when a fault kept the program from starting
    .skip 1
output:
    .skip OUTPUT_BYTES
