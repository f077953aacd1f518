// The loader's console and end screen: what the program writes, kept for
// the end, and the end screen with the exit status.

#include "boot.inc"

    .code16
    .arch i8086

    .set OUTPUT_BYTES, 2048         // what the program writes, kept for the end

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
    movw $0, output_length
    movb $0, program_ran
    ret

// The end: text mode, what the program wrote (or the fault), its exit
// status; then a key runs it again.
show_end:
    movw $0x0003, %ax
    int $0x10
    movw output_length, %bx
    movb $0, output(%bx)
    movw $output, %si
    movb $1, %cl
    call print
    cmpb $0, program_ran
    je 1f
    movw $exit_status_text, %si
    movb $1, %cl
    call print
    movb exit_status, %al
    call print_decimal
    movw $crlf, %si
    movb $1, %cl
    call print
    movw $press_to_run, %si
    jmp 2f
1:
    movw $press_to_retry, %si
2:
    xorb %cl, %cl
    call print
3:
    movb $1, %ah                // forget keys pressed before
    int $0x16
    jz 4f
    xorb %ah, %ah
    int $0x16
    jmp 3b
4:
    xorb %ah, %ah
    int $0x16
    jmp run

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

// The disk's layout from the parameter block. Carry set, with the line in
// SI, for a block this loader cannot read (a division by 0 would follow).
append_byte:
    pushw %bx
    movw output_length, %bx
    cmpw $OUTPUT_BYTES - 1, %bx // room for the 0 that ends it
    jae 1f
    movb %al, output(%bx)
    incw output_length
    clc
    popw %bx
    ret
1:
    stc
    popw %bx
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
empty:
    .byte 0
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
output_length:
    .skip 2
exit_status:
    .skip 1
program_ran:                    // 0 when a fault kept the program from starting
    .skip 1
output:
    .skip OUTPUT_BYTES
