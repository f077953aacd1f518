// The memory of the heap. DOS gives a .COM program all the conventional
// memory it has free; the heap lies above the program's first 64 KiB
// (hw/dos/com.ld), so C++ pointers there are 32-bit offsets from the
// program's segment. In real mode a 386 faults on an offset past FFFFh unless
// the segment limits were raised first: a moment in protected mode loads
// 4 GiB limits into DS, ES and SS, and back in real mode the segment
// registers keep those limits when loaded again ("unreal" mode). The
// descriptor's B bit stays 0, so the stack still works through SP, as DOS,
// the BIOS and every interrupt handler expect.
// While the processor is in protected mode its real-mode interrupt vectors
// do not apply: a maskable interrupt is held off by CLI, and the NMI by its
// mask in the CMOS index port 70h (bit 7), for the few instructions of the
// switch. Port 70h cannot be read back, so the mask is not "restored" to a
// state read before: it is cleared, as DOS and the BIOS keep it (NMI
// enabled), and the index is left at register 0Dh, the read-only status
// register that BIOSes leave selected, so that a stray write to port 71h
// changes neither the clock nor the CMOS settings. Each write of the index
// is followed by a read of port 71h, which real-time clocks expect.
// Under a memory manager the processor runs DOS in virtual-8086 mode, where
// leaving for protected mode is impossible (and MOV CR0 would fault): there
// the limits stay at 64 KiB and the heap ends at the segment's end. The PE
// bit of the machine status word tells the two apart; SMSW may be run in
// virtual-8086 mode.
// Called with DS = SS = CS = the program's segment, by g++ -m16's convention.

    .code16
    .set FLAT_DATA, 8           // selector of the descriptor below
    .set CMOS_INDEX, 0x70       // bit 7: the NMI mask; bits 0-6: the CMOS register
    .set CMOS_DATA, 0x71
    .set NMI_MASKED, 0x80
    .set CMOS_STATUS_D, 0x0D

    .text
// Called by crt0.S once: keeps the size of the memory DOS gave the program
// and raises the limits where the processor allows it.
    .globl hw_dos_take_memory
hw_dos_take_memory:
    movw 2, %ax                 // PSP word 2: the first paragraph beyond our memory
    movw %cs, %dx
    subw %dx, %ax
    movzwl %ax, %eax
    shll $4, %eax
    movl %eax, hw_dos_block_bytes
    calll hw_dos_raise_segment_limits
    movb %al, hw_dos_limits_raised
    retl

// Returns 1 in EAX with DS, ES and SS holding 4 GiB limits, or 0 in
// virtual-8086 mode, where nothing was changed. Also called after DOS and
// BIOS calls, which may have loaded 64 KiB limits again (a BIOS block move
// to extended memory does). FLAGS and the GDT register are put back; the
// NMI is masked during the switch and enabled after it.
    .globl hw_dos_raise_segment_limits
hw_dos_raise_segment_limits:
    smsw %ax
    testb $1, %al               // PE set: this is virtual-8086 mode
    jnz 1f
    pushfw
    cli
    movb $(NMI_MASKED | CMOS_STATUS_D), %al
    outb %al, $CMOS_INDEX
    inb $CMOS_DATA, %al
    pushw %ds
    pushw %es
    sgdtl saved_gdtr
    xorl %eax, %eax             // the table's linear address: segment base + offset
    movw %cs, %ax
    shll $4, %eax
    addl $gdt, %eax
    movl %eax, gdtr + 2
    lgdtl gdtr
    movl %cr0, %eax
    orb $1, %al
    movl %eax, %cr0
    jmp 2f                      // a 386 must flush its prefetch queue after the switch
2:
    movw $FLAT_DATA, %dx
    movw %dx, %ds
    movw %dx, %es
    movw %dx, %ss               // no push or pop until SS is the program's again
    andb $0xFE, %al
    movl %eax, %cr0
    jmp 3f
3:
    movw %cs, %dx
    movw %dx, %ss
    popw %es
    popw %ds
    lgdtl saved_gdtr
    movb $CMOS_STATUS_D, %al    // the NMI unmasked again
    outb %al, $CMOS_INDEX
    inb $CMOS_DATA, %al
    popfw
    movl $1, %eax
    retl
1:
    xorl %eax, %eax
    retl

    .data
    .balign 8
gdt:
    .quad 0
    // FLAT_DATA: base 0, limit FFFFFh pages (4 GiB), present, ring 0, data,
    // read and write; granularity 4 KiB, B = 0.
    .word 0xFFFF, 0x0000
    .byte 0x00, 0x92, 0x8F, 0x00
gdtr:
    .word 2 * 8 - 1
    .long 0

    .bss
    .balign 4
saved_gdtr:
    .skip 8
    .globl hw_dos_block_bytes
hw_dos_block_bytes:             // the memory DOS gave the program, PSP included
    .long 0
    .globl hw_dos_limits_raised
hw_dos_limits_raised:           // 1 = DS, ES and SS reach past 64 KiB
    .byte 0

    .section .note.GNU-stack, "", @progbits
