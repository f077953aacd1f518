// A boot sector that runs hw_dos_raise_segment_limits (hw/dos/
// segment_limits.S) in virtual-8086 mode, the mode DOS runs in under a
// memory manager: a small monitor in protected mode enters virtual-8086 mode
// at 07C0:v86 with the program's segment in every segment register; there
// the routine is called and its result kept, and HLT (privileged there)
// returns to the monitor through its general protection fault handler. The
// monitor writes to the emulator's debug port E9h:
//   "kept"     the routine returned 0: the limits stay, nothing changed
//   "raised"   it returned 1
//   "fault"    it faulted before returning (MOV CR0, LGDT ...)
// Then it asks the emulator to shut down (port 8900h).

#include "boot_sector.inc"

    .set CODE16, 0x08
    .set DATA16, 0x10
    .set CODE32, 0x18
    .set TSS, 0x20
    .set BASE, 0x7C00           // the linear address of offset 0

    BOOT_SECTOR_START
    movl $0xF000, tss + 4       // ESP0 and SS0: the monitor's stack
    movw $DATA16, tss + 8
    movw $104, tss + 102        // no I/O permission bitmap
    movw $idt, %di              // no gate but the fault's
    movw $idt_end - idt, %cx
    xorw %ax, %ax
    rep stosb
    movl $CODE32 << 16 + monitor, idt + 8 * 0x0D
    movl $0x8E00, idt + 8 * 0x0D + 4
    lgdtl gdtr
    lidtl idtr
    movl %cr0, %eax
    orb $1, %al
    movl %eax, %cr0
    ljmp $CODE16, $2f
2:
    movw $DATA16, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
    movw $TSS, %ax
    ltr %ax
    // The frame of an IRET to virtual-8086 mode: GS, FS, DS, ES, SS, ESP,
    // EFLAGS (VM, IOPL 3, interrupts off), CS, EIP.
    .irp value, BASE >> 4, BASE >> 4, BASE >> 4, BASE >> 4, BASE >> 4, 0xE000, 0x23002, BASE >> 4, v86
    pushl $\value
    .endr
    iretl

v86:
    calll hw_dos_raise_segment_limits
    movl %eax, v86_result
    movb $1, v86_returned
    hlt

    .code32
// The general protection fault: back in the monitor.
monitor:
    movw $DATA16, %ax
    movw %ax, %ds
    movl $fault_text, %esi
    cmpb $1, v86_returned
    jne 3f
    movl $kept_text, %esi
    cmpl $0, v86_result
    je 3f
    movl $raised_text, %esi
3:
    movw $0xE9, %dx
    call say
    movl $shutdown_text, %esi
    movw $0x8900, %dx
    call say
    cli
    hlt

say:
    lodsb
    testb %al, %al
    jz 4f
    outb %al, %dx
    jmp say
4:
    ret

    .data
    .balign 8
gdt:
    .quad 0
    // CODE16, DATA16, CODE32: base BASE, limit FFFFh, ring 0.
    .word 0xFFFF, BASE
    .byte 0, 0x9A, 0x00, 0
    .word 0xFFFF, BASE
    .byte 0, 0x92, 0x00, 0
    .word 0xFFFF, BASE
    .byte 0, 0x9A, 0x40, 0
    // TSS: a 32-bit task state segment of 104 bytes.
    .word 103, BASE + tss
    .byte 0, 0x89, 0x00, 0
gdt_end:
gdtr:
    .word gdt_end - gdt - 1
    .long BASE + gdt
idtr:
    .word 14 * 8 - 1
    .long BASE + idt
v86_result:
    .long 0xFFFFFFFF
v86_returned:
    .byte 0
kept_text:
    .asciz "kept\n"
raised_text:
    .asciz "raised\n"
fault_text:
    .asciz "fault\n"
shutdown_text:
    .asciz "Shutdown"

    .bss
    .balign 8
idt:                            // interrupt gates 00h to 0Dh
    .skip 14 * 8
idt_end:
tss:
    .skip 104

    .section .note.GNU-stack, "", @progbits
