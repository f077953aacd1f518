// The first code of CREDITS.COM on DOS: the processor and VGA checks in
// 8086 instructions, ahead of the start-up code, which is 386 code from its
// first instruction (g++ -m16). An 8086 or an 80286 would crash on that code
// before init_program could refuse it, so the refusal is made here, with the
// same questions, messages, signature and exit status 1 as init_program's
// (std.cpp holds the texts). A machine that passes goes on to _start (crt0.S),
// where init_program asks again and agrees.
//
// .arch i8086 makes the assembler refuse every newer instruction; the section
// comes first in the program (com.ld), so DOS enters here at offset 100h.

    .code16
    .arch i8086
    .section .start.gate, "ax"
    .globl hw_dos_machine_gate
hw_dos_machine_gate:
    // Processor (valid_cpu_type): an 8086 keeps FLAGS bits 12-15 at 1, an
    // 80286 in real mode keeps bits 12-14 at 0. DL = 1 for a 386 or later.
    pushf                       // the interrupt flag comes back below
    xorw %dx, %dx
    xorw %ax, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je 1f
    movw $0x7000, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    testw $0x7000, %ax
    jz 1f
    incw %dx
1:
    popf

    // Video (test_for_vga): read palette register 0 (AX = 1007h, BL = 0)
    // with BH preset to FFh; only a VGA BIOS answers, with 0 at start-up.
    // DH = 1 for a VGA.
    pushw %dx
    movw $0x1007, %ax
    movw $0xFF00, %bx
    xorw %cx, %cx
    xorw %dx, %dx
    pushw %bp                   // some video BIOSes destroy BP, SI and DI
    pushw %si
    pushw %di
    int $0x10
    popw %di
    popw %si
    popw %bp
    popw %dx
    testb %bh, %bh
    jnz 2f
    incb %dh
2:
    // The verdict.
    cmpw $0x0101, %dx
    jne refuse
    jmp _start

refuse:
    movw $szNo_386_And_VGA, %si
    testw %dx, %dx
    jz 3f
    movw $szNo_386, %si
    testb %dl, %dl
    jz 3f
    movw $szNo_VGA, %si
3:
    call print
    movw $szSignature, %si
    call print
    movw $0x4C01, %ax
    int $0x21

// Writes the zero-terminated text at DS:SI to standard output, each "\n" as
// CR LF, as the program's console output does.
print:
    movw %si, %dx
4:
    movb (%si), %al
    testb %al, %al
    jz 5f
    cmpb $0x0A, %al
    je 5f
    incw %si
    jmp 4b
5:
    movw %si, %cx
    subw %dx, %cx
    jz 6f
    movw $0x4000, %ax
    movw $1, %bx
    int $0x21
6:
    cmpb $0x0A, (%si)
    jne 7f
    movw $0x4000, %ax
    movw $1, %bx
    movw $2, %cx
    movw $crlf, %dx
    int $0x21
    incw %si
    jmp print
7:
    ret
    .globl hw_dos_machine_gate_end
hw_dos_machine_gate_end:

    .section .rodata
crlf:
    .ascii "\r\n"

    .section .note.GNU-stack, "", @progbits
