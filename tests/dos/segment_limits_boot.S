// A boot sector that checks hw_dos_raise_segment_limits (hw/dos/
// segment_limits.S) on an emulated processor that enforces real-mode segment
// limits, as a real 386 does and DOSBox does not. Loaded by the BIOS at
// 0000:7C00h, it runs with CS = DS = SS = 07C0h like the DOS program in its
// segment and writes to the emulator's debug port E9h:
//   "64K limit: fault"     a read at DS:30000h faults before the switch
//   "raised"               the routine says the limits are raised
//   "raised limit: ok"     the same read works after it
//   "after BIOS: ok"       and after a BIOS call and the routine again
// A fault is caught by the handler of vector 0Dh, which resumes after the
// read. Then it asks the emulator to shut down (port 8900h).

#include "boot_sector.inc"

    BOOT_SECTOR_START
    xorw %ax, %ax
    movw %ax, %fs
    movw $gp_handler, %fs:4 * 0x0D
    movw %cs, %fs:4 * 0x0D + 2
    sti
    calll probe
    movw $limit_64k, %si
    calll say_result
    calll hw_dos_raise_segment_limits
    movw $no_word, %si
    testl %eax, %eax
    jz 2f
    movw $raised, %si
2:  calll say
    calll probe
    movw $limit_raised, %si
    calll say_result
    movb $0x0F, %ah             // video BIOS: get mode
    int $0x10
    calll hw_dos_raise_segment_limits
    calll probe
    movw $after_bios, %si
    calll say_result
    movw $0x8900, %dx
    movw $shutdown, %si
3:  lodsb
    outb %al, %dx
    testb %al, %al
    jnz 3b
    cli
    hlt

// AL = 1 when reading DS:30000h faults, 0 when it works.
probe:
    movb $0, faulted
    movl $0x30000, %ebx
    movb (%ebx), %dl
probe_done:
    movb faulted, %al
    retl

// Vector 0Dh: the processor's general protection fault in real mode.
gp_handler:
    movb $1, %cs:faulted
    pushw %bp
    movw %sp, %bp
    movw $probe_done, 2(%bp)
    popw %bp
    iretw

// Writes the text at SI, then "fault" when AL is 1, else "ok".
say_result:
    pushw %ax
    calll say
    popw %ax
    movw $fault_word, %si
    testb %al, %al
    jnz say
    movw $ok_word, %si
say:
    movw $0xE9, %dx
4:  lodsb
    testb %al, %al
    jz 5f
    outb %al, %dx
    jmp 4b
5:  retl

limit_64k: .asciz "64K limit: "
raised: .asciz "raised\n"
no_word: .asciz "not raised\n"
limit_raised: .asciz "raised limit: "
after_bios: .asciz "after BIOS: "
fault_word: .asciz "fault\n"
ok_word: .asciz "ok\n"
shutdown: .asciz "Shutdown"
faulted: .byte 0
