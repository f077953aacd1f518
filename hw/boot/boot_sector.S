// The floppy's boot sector, 8086 code. The BIOS loads it at 0000:7C00h and
// enters it with DL = the drive it booted from. It reads the loader from
// the reserved sectors that follow it (boot.inc) and enters it; when the
// disk cannot be read or holds no loader, it says so in one line, on the
// screen and on the debug port, and boots again after a key.
// Its parameter block (bytes 3 to 61) is written by util/floppy_image.cpp.

#define BOOT_SECTOR
#include "boot.inc"

    .code16
    .arch i8086
    .section .boot, "ax"
    .globl _start
_start:
    .byte 0xEB, start - _start - 2, 0x90    // jmp short start; nop
    .org BPB_RESERVED_SECTORS
reserved_sectors:
    .org BPB_SECTORS_PER_TRACK
sectors_per_track:
    .org BPB_HEADS
heads:
    .org BPB_DRIVE
boot_drive:
    .org BPB_END

start:
    cli
    xorw %ax, %ax
    movw %ax, %ss
    movw $BOOT_SECTOR_ADDRESS, %sp
    sti
    ljmp $BOOT_SECTOR_ADDRESS >> 4, $1f     // offsets from here on are the link's
1:
    pushw %cs
    popw %ds
    cld
    movb %dl, boot_drive
    movw $damaged_block, %si    // the reads divide by these
    cmpw $0, sectors_per_track
    je fail
    cmpw $0, heads
    je fail
    movw $no_loader, %si
    cmpw $LOADER_SECTORS_MAX + 1, reserved_sectors
    ja fail                     // more would overwrite this sector
    movw $LOADER_SEGMENT, %bx
    movw $1, %ax                // the loader's first sector
2:                              // a track at a time
    movw reserved_sectors, %cx
    subw %ax, %cx
    jbe 3f
    movw %bx, %es
    pushw %ax
    pushw %bx
    xorw %bx, %bx
    call read_sectors           // below 7C00h: no 64 KiB boundary
    popw %bx
    popw %dx
    jc disk_error
    addw %ax, %dx               // the next sector
    movb $5, %cl                // 32 paragraphs a sector
    shlw %cl, %ax
    addw %ax, %bx
    xchgw %dx, %ax
    jmp 2b
3:
    movw $LOADER_SEGMENT, %ax
    movw %ax, %es
    movw $no_loader, %si
    cmpw $LOADER_MAGIC, %es:2
    jne fail
    movb boot_drive, %dl
    ljmp $LOADER_SEGMENT, $0

disk_error:
    movw $read_error, %si
fail:
    movb $1, %cl
    call print
    movw $press_a_key, %si
    xorb %cl, %cl
    call print
    xorb %ah, %ah
    int $0x16
    int $0x19

#include "bios_calls.inc"

read_error:
    .asciz "Disk read error: the loader cannot be read from this disk\r\n"
no_loader:
    .asciz "This disk has no loader after its boot sector\r\n"
damaged_block:
    .asciz "This disk's parameter block is damaged\r\n"
press_a_key:
    .asciz "Press a key to try again\r\n"
