// Interrupt entries for C++ handlers. Each slot is an entry that an interrupt
// vector can point at (CS = the program's segment). It saves every register,
// the 32-bit ones and the segment registers, switches to the slot's own stack
// in the program's segment, sets DS and ES to that segment and FS to the
// video segment (the interrupted code may be a DOS or BIOS call), clears DF
// and calls the slot's handler with the g++ -m16 convention (calll, cdecl, no
// arguments). Then it restores everything and returns with iret.
// A slot is not re-entrant: its handler must not enable interrupts. Slots do
// not share stacks, so one slot's handler may be interrupted by another's.
// hw::interrupt_entry (hw_dos.cpp) fills hw_dos_entry_handlers; the list of
// entry offsets ends with 0.

    .code16

    .set SLOT_STACK_BYTES, 512

.macro SLOT n
    .text
entry_\n:
    movl %esp, %cs:saved_stack_\n
    movw %ss, %cs:saved_stack_\n + 4
    pushw %cs                   // two bytes on the interrupted stack, taken back at once
    popw %ss                    // no interrupt before the next instruction
    movl $stack_top_\n, %esp
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    calll hw_dos_load_video_segment
    cld
    calll *hw_dos_entry_handlers + 4 * \n
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    lssl %cs:saved_stack_\n, %esp
    iretw

    .bss
    .balign 4
saved_stack_\n:                 // ESP, then SS, of the interrupted code
    .skip 8
    .balign 16
    .skip SLOT_STACK_BYTES
stack_top_\n:
.endm

    SLOT 0
    SLOT 1
    SLOT 2
    SLOT 3

    .section .rodata
    .balign 4
    .globl hw_dos_entry_offsets
hw_dos_entry_offsets:
    .long entry_0, entry_1, entry_2, entry_3, 0

    .bss
    .balign 4
    .globl hw_dos_entry_handlers
hw_dos_entry_handlers:
    .skip 4 * 4

    .section .note.GNU-stack, "", @progbits
