// The floppy's loader, 8086 code: it runs CREDITS.COM without DOS.
// The boot sector (boot_sector.S) loads it at LOADER_SEGMENT:0000h. It
// keeps the disk's FAT in memory, finds CREDITS.COM by name in the root
// directory, loads it after a program segment prefix right above itself and
// starts it as DOS starts a .COM program. While it runs, interrupt 21h
// answers the DOS services the program calls: files are read through the
// FAT, text written to the console is kept, and the program's exit comes
// back here. Then the loader shows, in text mode, what the program wrote and
// its exit status (also written to the debug port: "exit status N"), and
// after a key runs it again.
// A fault of the disk or of memory is one line on the screen and on the
// debug port; then a key tries again.

// Its rooms: disk.S (the disk and the FAT), dos.S (the DOS services) and
// console.S (the console and the end screen); boot.inc is their contract.

#include "boot.inc"

    .code16
    .arch i8086

    .set PROGRAM_BYTES_MAX, 0xFF00  // a .COM's code and data: its segment after the prefix
    .set PROGRAM_PARAGRAPHS, 0x1000 // a .COM owns a whole 64 KB segment

    .text
    .globl _start
    .globl program_ended
    .globl run
    .globl stack_top
    .globl program_segment
    .globl memory_top
    .globl int_20h
_start:
    .byte 0xEB, start - _start - 4          // jmp short start
    .word LOADER_MAGIC
start:
    cli
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
    movw $stack_top, %sp
    sti
    cld
    movw $__bss_start, %di      // the BSS: the stack is not in use yet
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movw $__bss_end + 15, %ax   // the program's segment, right above the loader
    movb $4, %cl
    shrw %cl, %ax
    addw $LOADER_SEGMENT, %ax
    movw %ax, program_segment
    call copy_parameter_block

    xorw %ax, %ax
    movw %ax, %es
    movw $int_21h, %es:4 * 0x21
    movw %cs, %es:4 * 0x21 + 2
    movw $int_20h, %es:4 * 0x20
    movw %cs, %es:4 * 0x20 + 2
    pushw %ds
    popw %es

    int $0x12                   // conventional memory in KB
    movw $6, %cx
    shlw %cl, %ax
    movw %ax, memory_top

// Each run reads the disk anew: it may have been changed.
run:
    movw $0x0003, %ax           // text mode 3, as DOS starts a program
    int $0x10
    call clear_output
    call forget_cache
    call read_geometry
    jc fault_line
    call read_fat
    jc fault_line
    call load_program
    jc fault_line
    call start_program
    // start_program comes back through program_ended.

// The line in SI, then the end.
fault_line:
    call append_text
    jmp show_end

// Interrupt 20h, and interrupt 21h function 4Ch: the program has ended with
// the status in AL. Back to the loader's own stack.
program_ended:
    cli
    movw %cs, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %bx, %ss
    movw $stack_top, %sp
    sti
    cld
    movb %al, exit_status
    movb $1, program_ran
    call close_files
    jmp show_end

// Loads CREDITS.COM after the program segment prefix. Carry set, with the
// line in SI, when it cannot be.

load_program:
    movw $program_name, %si
    movw $program_slot, %di
    call open_in_slot
    jnc 1f
    movw $no_program, %si
    cmpw $ERROR_FILE_NOT_FOUND, %ax
    je 9f
    movw $nothing, %si          // the fault's line is in the output already
    jmp 9f
1:
    movw $program_too_large, %si
    cmpw $0, SLOT_SIZE + 2(%di)
    jne 9f
    movw SLOT_SIZE(%di), %cx
    cmpw $PROGRAM_BYTES_MAX, %cx
    ja 9f
    movw $empty_program, %si    // nothing to run: the processor would run off
    jcxz 9f
    movw $no_memory, %si
    movw program_segment, %ax
    addw $PROGRAM_PARAGRAPHS, %ax
    jc 9f
    cmpw memory_top, %ax
    ja 9f
    pushw %es
    movw program_segment, %ax
    movw %ax, %es
    movw $0x0100, %bx
    call read_from_slot
    popw %es
    movw $nothing, %si
    jc 9f
    clc
    ret
9:
    stc
    ret

// Starts the loaded program as DOS starts a .COM program: the program
// segment prefix with the end of its memory at offset 2 and an empty
// command tail, CS = DS = ES = SS = its segment, SP at the segment's top
// over a word 0 (a return to offset 0 reaches its int 20h), interrupts
// enabled and the other registers as DOS leaves them.
start_program:
    movw program_segment, %ax
    call reset_services
    movw program_segment, %ax
    movw %ax, %es
    xorw %di, %di
    movw $0x80, %cx
    xorw %ax, %ax
    rep stosw
    movw $0x20CD, %es:0         // int 20h
    movw memory_top, %ax
    movw %ax, %es:2
    movw $0x20, %ax             // the two blank FCBs
    movw $0x5D, %di
    movw $DIR_NAME_BYTES, %cx
    rep stosb
    movw $0x6D, %di
    movw $DIR_NAME_BYTES, %cx
    rep stosb
    movb $0x0D, %es:0x81        // the command tail: length 0, then CR
    movw $0, %es:0xFFFE

    movw program_segment, %ax
    cli
    movw %ax, %ss
    movw $0xFFFE, %sp
    sti
    movw $0x0202, %bx           // FLAGS: interrupts enabled
    pushw %bx
    pushw %ax
    movw $0x0100, %bx
    pushw %bx
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %dx
    xorw %ax, %ax
    xorw %bx, %bx
    movw $0x00FF, %cx
    movw $0x0100, %si
    movw $0xFFFE, %di
    movw $0x091C, %bp
    iret

// Interrupt 20h: the program ends with status 0.
int_20h:
    xorb %al, %al
    jmp program_ended

    .data
program_name:
    .ascii "CREDITS COM"
nothing:
    .byte 0
no_program:
    .asciz "CREDITS.COM: not on this disk\r\n"
program_too_large:
    .asciz "CREDITS.COM: larger than a .COM program can be\r\n"
empty_program:
    .asciz "CREDITS.COM: empty, there is no program in it\r\n"
no_memory:
    .asciz "CREDITS.COM: not enough memory, it needs 64 KB above the loader\r\n"

    .bss
    .balign 2
memory_top:                     // the first paragraph past conventional memory
    .skip 2
program_segment:                // the program's segment prefix
    .skip 2
program_slot:
    .skip SLOT_BYTES
    .skip 1024
stack_top:
