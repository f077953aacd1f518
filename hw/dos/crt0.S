// Start-up code of a .COM program. DOS enters at offset 100h with CS, DS, ES
// and SS all holding the PSP's segment. This code finds the end of the
// built-in text that ends the file, checks that code, data, text and stack
// fit in the memory DOS gave the program, puts the stack above the text
// (hw/dos/com.ld), clears the BSS, opens the memory above for the heap
// (hw/dos/segment_limits.S), loads FS with the video segment (hw_dos.cpp),
// runs the static constructors and hands over to rt::start_program(main),
// which never returns.
// The C++ code is compiled by g++ -m16: 32-bit registers, 32-bit return
// addresses (calll/retl) and the cdecl convention, in a 16-bit segment. The
// upper half of ESP must stay 0.

    .code16
    .section .start, "ax"
    .globl _start
_start:
    cld
    // The text's NUL, searched for up to the end of the segment; the stack's
    // top, and the heap's start, is the stack's size above the paragraph
    // after it.
    movl $__text_start, %edi
    movl $0x10000, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    addr32 repne scasb
    jne no_memory
    addl $15, %edi
    andl $0xFFF0, %edi
    addl $__stack_bytes, %edi
    cmpl $0x10000, %edi
    jae no_memory
    movl %edi, %esi
    // Word 2 of the PSP: the first paragraph beyond the memory DOS gave us.
    // Code, data, text and stack lie in its first 64 KiB and must fit in it.
    movw 2, %bx
    movw %cs, %ax
    subw %ax, %bx
    movzwl %bx, %eax
    shll $4, %eax
    cmpl %esi, %eax
    jbe no_memory
    movl %esi, %esp

    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    addr32 rep stosb
    movl %esi, hw_dos_heap_start
    calll hw_dos_take_memory    // before any constructor may allocate
    calll hw_dos_load_video_segment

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

    .section .note.GNU-stack, "", @progbits
