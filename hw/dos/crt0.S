// Start-up code of a .COM program. DOS enters at offset 100h with CS, DS, ES
// and SS all holding the PSP's segment. This code puts the stack at the top of
// the segment (lower when DOS gave the program less than 64 KiB), checks that
// code, data, heap and stack fit, clears the BSS, runs the static constructors
// and hands over to rt::start_program(main), which never returns.
// The C++ code is compiled by g++ -m16: 32-bit registers, 32-bit return
// addresses (calll/retl) and the cdecl convention, in a 16-bit segment. The
// upper half of ESP must stay 0.

    .code16
    .section .start, "ax"
    .globl _start
_start:
    cld
    // Word 2 of the PSP: the first paragraph beyond the memory DOS gave us.
    movw 2, %bx
    movw %cs, %ax
    subw %ax, %bx
    movl $__stack_top, %eax
    cmpw $0x1000, %bx
    jae 1f
    movzwl %bx, %eax            // less than 64 KiB: the stack starts at its end
    shll $4, %eax
    andl $0xFFF0, %eax
1:
    movl %eax, %esp
    movl %esp, %eax
    subl $__stack_reserve, %eax
    cmpl $__heap_start, %eax
    jbe no_memory

    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    rep stosb
    movl %esp, hw_dos_stack_top

    movl $__init_array_start, %ebx
2:
    cmpl $__init_array_end, %ebx
    jae 3f
    calll *(%bx)
    addl $4, %ebx
    jmp 2b
3:
    subl $12, %esp              // keeps ESP 16-byte aligned at the call
    pushl $main
    calll _ZN2rt13start_programEPFivE
    movw $0x4CFF, %ax           // not reached: start_program ends the process
    int $0x21

no_memory:
    movw $message, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21

    .section .rodata
message:
    .ascii "Not enough memory to start the program\r\n$"

    .bss
    .balign 4
    .globl hw_dos_stack_top
hw_dos_stack_top:               // the stack's top as set above
    .long 0

    .section .note.GNU-stack, "", @progbits
