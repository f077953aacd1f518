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

#include "boot.inc"

    .code16
    .arch i8086

    .set FAT_SECTORS_MAX, 12        // the FAT buffer (a 1.44 MB disk has 9)
    .set OUTPUT_BYTES, 2048         // what the program writes, kept for the end
    .set FILE_SLOTS, 4              // files open at once
    .set FIRST_FILE_HANDLE, 5       // 0 to 4 are DOS's standard handles
    .set CONSOLE_HANDLES, 3         // 0 to 2: input, output, error: the console
    .set PROGRAM_BYTES_MAX, 0xFE00  // a .COM's code and data, below its stack
    .set PROGRAM_PARAGRAPHS, 0x1000 // a .COM owns a whole 64 KB segment

    // DOS error codes.
    .set ERROR_INVALID_FUNCTION, 0x01
    .set ERROR_FILE_NOT_FOUND, 0x02
    .set ERROR_TOO_MANY_OPEN_FILES, 0x04
    .set ERROR_ACCESS_DENIED, 0x05
    .set ERROR_INVALID_HANDLE, 0x06
    .set ERROR_NOT_ENOUGH_MEMORY, 0x08
    .set ERROR_INVALID_BLOCK, 0x09
    .set ERROR_READ_FAULT, 0x1E

    // A file slot: the open file's place on the disk and its position.
    .set SLOT_OPEN, 0               // word: 1 while open
    .set SLOT_FIRST_CLUSTER, 2
    .set SLOT_SIZE, 4               // 32 bits
    .set SLOT_POSITION, 8           // 32 bits
    .set SLOT_CLUSTER_INDEX, 12     // the cluster last walked to: its index in the file
    .set SLOT_CLUSTER, 14           // and its number
    .set SLOT_NAME, 16              // DIR_NAME_BYTES, for the messages
    .set SLOT_BYTES, 28

    // The interrupt 21h frame: the caller's registers as the handler pushed
    // them, then the caller's return address and FLAGS.
    .set FRAME_ES, 0
    .set FRAME_DS, 2
    .set FRAME_DX, 10
    .set FRAME_CX, 12
    .set FRAME_BX, 14
    .set FRAME_AX, 16
    .set FRAME_FLAGS, 22
    .set CARRY, 1

    .text
    .globl _start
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
    // The boot sector's parameter block, and the drive it came from.
    pushw %ds
    xorw %si, %si
    movw %si, %ds
    movw $BOOT_SECTOR_ADDRESS, %si
    movw $bpb, %di
    movw $BPB_END, %cx
    rep movsb
    popw %ds
    movb %dl, boot_drive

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
    movw $0, output_length
    movb $0, program_ran
    movw $0xFFFF, cached_sector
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
read_geometry:
    movw $bad_format, %si
    cmpw $512, bpb + BPB_BYTES_PER_SECTOR
    jne 1f
    movb bpb + BPB_SECTORS_PER_CLUSTER, %al
    xorb %ah, %ah
    movw %ax, sectors_per_cluster
    testw %ax, %ax
    jz 1f
    movw bpb + BPB_SECTORS_PER_FAT, %ax
    testw %ax, %ax
    jz 1f
    cmpw $FAT_SECTORS_MAX, %ax
    ja 1f
    cmpw $0, sectors_per_track
    je 1f
    cmpw $0, heads
    je 1f
    movb bpb + BPB_FATS, %cl
    xorb %ch, %ch
    mulw %cx                    // the FATs' sectors
    addw bpb + BPB_RESERVED_SECTORS, %ax
    movw %ax, root_start
    movb $4, %cl                // 16 entries a sector
    movw bpb + BPB_ROOT_ENTRIES, %dx
    shrw %cl, %dx
    movw %dx, root_sectors
    addw %dx, %ax
    movw %ax, data_start
    movw bpb + BPB_TOTAL_SECTORS, %dx
    subw %ax, %dx
    jbe 1f
    movw %dx, %ax
    xorw %dx, %dx
    divw sectors_per_cluster
    incw %ax
    movw %ax, last_cluster
    clc
    ret
1:
    stc
    ret

// The first FAT into fat_buffer. Carry set, with the line in SI, when it
// cannot be read.
read_fat:
    movw bpb + BPB_RESERVED_SECTORS, %ax
    movw bpb + BPB_SECTORS_PER_FAT, %cx
    movw $fat_buffer, %bx
1:
    pushw %ax
    pushw %cx
    call read_sector
    popw %cx
    popw %ax
    jc 2f
    addw $512, %bx
    incw %ax
    loop 1b
    ret
2:
    movw $fat_read_error, %si
    ret

// The FAT's entry for cluster AX, in AX.
fat_entry:
    pushw %bx
    pushw %cx
    movw %ax, %bx
    shrw $1, %bx
    addw %ax, %bx               // 1.5 bytes a cluster
    movw fat_buffer(%bx), %bx
    testb $1, %al
    jz 1f
    movb $4, %cl
    shrw %cl, %bx
1:
    andw $0x0FFF, %bx
    movw %bx, %ax
    popw %cx
    popw %bx
    ret

// Sector AX into sector_buffer, unless it is there already. Carry set when
// the disk cannot be read.
read_cached:
    cmpw cached_sector, %ax
    je 1f
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %es
    movw $0xFFFF, cached_sector
    pushw %ds
    popw %es
    movw $sector_buffer, %bx
    pushw %ax
    call read_sector
    popw %ax
    jc 2f
    movw %ax, cached_sector
2:
    popw %es
    popw %dx
    popw %cx
    popw %bx
    popw %ax
1:
    ret

// Looks up the file named by the DIR_NAME_BYTES at DS:SI in the root directory
// and opens it in the slot at DI. Carry set with a DOS error code in AX when
// it is not there, the disk cannot be read or its clusters in the FAT do not
// hold it; a fault of the disk or the FAT also adds its line to the output.
open_in_slot:
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %si
    pushw %di
    movw root_start, %ax
    movw root_sectors, %dx
1:
    testw %dx, %dx
    jz not_found
    call read_cached
    jc read_fault
    movw $sector_buffer, %bx
2:
    cmpb $DIR_END_MARK, (%bx)   // no entries after this one
    je not_found
    cmpb $DIR_DELETED_MARK, (%bx)
    je 3f
    testb $ATTR_DIRECTORY | ATTR_VOLUME_LABEL, DIR_ATTRIBUTES(%bx) // or a long name's part
    jnz 3f
    pushw %si
    pushw %di
    movw %bx, %di
    movw $DIR_NAME_BYTES, %cx
    repe cmpsb
    popw %di
    popw %si
    je found
3:
    addw $DIR_ENTRY_BYTES, %bx
    cmpw $sector_buffer + 512, %bx
    jb 2b
    incw %ax
    decw %dx
    jmp 1b
found:
    movw DIR_FIRST_CLUSTER(%bx), %ax
    movw %ax, SLOT_FIRST_CLUSTER(%di)
    movw %ax, SLOT_CLUSTER(%di)
    movw DIR_SIZE(%bx), %ax
    movw %ax, SLOT_SIZE(%di)
    movw DIR_SIZE + 2(%bx), %ax
    movw %ax, SLOT_SIZE + 2(%di)
    xorw %ax, %ax
    movw %ax, SLOT_POSITION(%di)
    movw %ax, SLOT_POSITION + 2(%di)
    movw %ax, SLOT_CLUSTER_INDEX(%di)
    pushw %di
    addw $SLOT_NAME, %di
    movw $DIR_NAME_BYTES, %cx
    rep movsb
    popw %di
    call check_chain
    jc damaged
    movw $1, SLOT_OPEN(%di)
    clc
    jmp 4f
not_found:
    movw $ERROR_FILE_NOT_FOUND, %ax
    stc
    jmp 4f
read_fault:
    movw $disk_read_error, %dx  // SI: the name looked for
    jmp 5f
damaged:
    movw %di, %si
    addw $SLOT_NAME, %si
    movw $damaged_fat, %dx
5:
    call append_fault
    movw $ERROR_READ_FAULT, %ax
    stc
4:
    popw %di
    popw %si
    popw %dx
    popw %cx
    popw %bx
    ret

// Carry set when the FAT does not hold the clusters of the file in the slot
// at DI: each of them must be a cluster of the disk.
check_chain:
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    movw SLOT_SIZE(%di), %ax
    movw SLOT_SIZE + 2(%di), %dx
    cmpw $0x0080, %dx           // 8 MB: more than any floppy holds
    jae 3f
    addw $511, %ax
    adcw $0, %dx
    movw $512, %cx
    divw %cx                    // AX = sectors
    addw sectors_per_cluster, %ax
    decw %ax
    xorw %dx, %dx
    divw sectors_per_cluster
    movw %ax, %cx               // the clusters the size needs
    movw SLOT_FIRST_CLUSTER(%di), %ax
    jcxz 2f
1:
    cmpw $2, %ax
    jb 3f
    cmpw last_cluster, %ax
    ja 3f
    call fat_entry
    loop 1b
2:
    clc
    jmp 4f
3:
    stc
4:
    popw %dx
    popw %cx
    popw %bx
    popw %ax
    ret

// Reads CX bytes from the file in the slot at DI, from its position, to
// ES:BX. AX = the bytes read (fewer at the end of the file). Carry set, with
// the DOS error in AX and the line in the output, when the disk cannot be
// read.
read_from_slot:
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %si
    pushw %bp
    call normalize_destination
    // What is left of the file, if less than asked for.
    movw SLOT_SIZE(%di), %ax
    movw SLOT_SIZE + 2(%di), %dx
    subw SLOT_POSITION(%di), %ax
    sbbw SLOT_POSITION + 2(%di), %dx
    jb 1f
    jnz 2f
    cmpw %cx, %ax
    jae 2f
    movw %ax, %cx
    jmp 2f
1:
    xorw %cx, %cx
2:
    xorw %bp, %bp               // bytes read
3:
    jcxz 9f
    // The position's sector in the file, and the byte in that sector.
    movw SLOT_POSITION(%di), %ax
    movw SLOT_POSITION + 2(%di), %dx
    movw $512, %si
    divw %si                    // AX = sector, DX = byte
    pushw %dx
    xorw %dx, %dx
    divw sectors_per_cluster    // AX = cluster index, DX = sector in it
    pushw %dx
    call slot_cluster           // AX = the cluster
    subw $2, %ax
    mulw sectors_per_cluster
    popw %dx
    addw %dx, %ax
    addw data_start, %ax
    call read_cached
    popw %si                    // the byte in the sector
    jc 8f
    // Copy up to the end of the sector or of the count.
    movw $512, %ax
    subw %si, %ax
    cmpw %cx, %ax
    jbe 4f
    movw %cx, %ax
4:
    pushw %cx
    pushw %di
    movw %ax, %cx
    movw %bx, %di
    addw $sector_buffer, %si
    rep movsb
    popw %di
    popw %cx
    subw %ax, %cx
    addw %ax, %bp
    addw %ax, SLOT_POSITION(%di)
    adcw $0, SLOT_POSITION + 2(%di)
    addw %ax, %bx
    call normalize_destination
    jmp 3b
8:
    movw %di, %si
    addw $SLOT_NAME, %si
    movw $disk_read_error, %dx
    call append_fault
    movw $ERROR_READ_FAULT, %ax
    stc
    jmp 10f
9:
    movw %bp, %ax
    clc
10:
    popw %bp
    popw %si
    popw %dx
    popw %cx
    popw %bx
    ret

// ES:BX as a segment and an offset below 16, so that no copy to it wraps
// at the end of a segment.
normalize_destination:
    pushw %ax
    pushw %cx
    pushw %dx
    movw %bx, %ax
    movb $4, %cl
    shrw %cl, %ax
    movw %es, %dx
    addw %ax, %dx
    movw %dx, %es
    andw $0x000F, %bx
    popw %dx
    popw %cx
    popw %ax
    ret

// The number of the cluster with index AX in the file of the slot at DI,
// walked to from the last one asked for, or from the first when it lies
// before that (check_chain has seen every link).
slot_cluster:
    pushw %cx
    movw %ax, %cx
    cmpw SLOT_CLUSTER_INDEX(%di), %cx
    jae 1f
    movw $0, SLOT_CLUSTER_INDEX(%di)
    movw SLOT_FIRST_CLUSTER(%di), %ax
    movw %ax, SLOT_CLUSTER(%di)
1:
    cmpw SLOT_CLUSTER_INDEX(%di), %cx
    je 2f
    movw SLOT_CLUSTER(%di), %ax
    call fat_entry
    movw %ax, SLOT_CLUSTER(%di)
    incw SLOT_CLUSTER_INDEX(%di)
    jmp 1b
2:
    movw SLOT_CLUSTER(%di), %ax
    popw %cx
    ret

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
    movw $empty, %si            // the fault's line is in the output already
    jmp 9f
1:
    movw $program_too_large, %si
    cmpw $0, SLOT_SIZE + 2(%di)
    jne 9f
    movw SLOT_SIZE(%di), %cx
    cmpw $PROGRAM_BYTES_MAX, %cx
    ja 9f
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
    movw $empty, %si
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
    movw $slots, %di            // the files of a run before are closed
    movw $FILE_SLOTS * SLOT_BYTES / 2, %cx
    xorw %ax, %ax
    rep stosw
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

// Interrupt 21h: the DOS services the program calls, with DOS's registers
// and error codes; any other function is DOS's "invalid function". Only
// the registers DOS returns a result in and the carry flag change.
int_21h:
    sti                         // disk reads need the timer and the drive's interrupt
    cld
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %si
    pushw %di
    pushw %bp
    pushw %ds
    pushw %es
    movw %sp, %bp
    andw $~CARRY, FRAME_FLAGS(%bp)
    movw %cs, %si
    movw %si, %ds
    movw %si, %es
    cmpb $0x4C, %ah             // the end, with the status in AL
    je program_ended
    cmpb $0x09, %ah
    je print_string
    cmpb $0x3C, %ah
    je create_file
    cmpb $0x3D, %ah
    je open_file
    cmpb $0x3E, %ah
    je close_file
    cmpb $0x3F, %ah
    je read_file
    cmpb $0x40, %ah
    je write_file
    cmpb $0x42, %ah
    je seek_file
    cmpb $0x25, %ah
    je set_vector
    cmpb $0x35, %ah
    je get_vector
    cmpb $0x30, %ah
    je get_version
    cmpb $0x48, %ah
    je allocate_memory
    cmpb $0x49, %ah
    je free_memory
    cmpb $0x4A, %ah
    je resize_memory
    // A service this loader does not know: DOS's answer, and a line that
    // names it at the end.
    movw $unknown_function, %si
    call append_text
    movb %ah, %al
    call append_hex
    movw $not_supported, %si
    call append_text
    movw $ERROR_INVALID_FUNCTION, %ax
dos_error:
    movw %ax, FRAME_AX(%bp)
    orw $CARRY, FRAME_FLAGS(%bp)
dos_return:
    popw %es
    popw %ds
    popw %bp
    popw %di
    popw %si
    popw %dx
    popw %cx
    popw %bx
    popw %ax
    iret

// 09h: the text at DS:DX up to "$" to the console.
print_string:
    movw FRAME_DX(%bp), %si
    movw FRAME_DS(%bp), %es
1:
    movb %es:(%si), %al
    cmpb $'$', %al
    je dos_return
    call append_byte
    jc dos_return               // the output is full
    incw %si
    jmp 1b

// 3Ch: nothing is written on this disk.
create_file:
    movw $ERROR_ACCESS_DENIED, %ax
    jmp dos_error

// 3Dh: opens the file named at DS:DX, in any access mode (writes are
// refused later, as on a write-protected disk).
open_file:
    movw $slots, %di
    movw $FIRST_FILE_HANDLE, %bx
1:
    cmpw $0, SLOT_OPEN(%di)
    je 2f
    addw $SLOT_BYTES, %di
    incw %bx
    cmpw $FIRST_FILE_HANDLE + FILE_SLOTS, %bx
    jb 1b
    movw $ERROR_TOO_MANY_OPEN_FILES, %ax
    jmp dos_error
2:
    pushw %di
    call dos_name
    popw %di
    movw $ERROR_FILE_NOT_FOUND, %ax
    jc dos_error
    movw $name, %si
    call open_in_slot
    jc dos_error
    movw %bx, FRAME_AX(%bp)
    jmp dos_return

// 3Eh: closes handle BX.
close_file:
    call file_slot
    jc dos_error
    movw $0, SLOT_OPEN(%di)
    jmp dos_return

// 3Fh: reads CX bytes from handle BX to DS:DX.
read_file:
    call file_slot
    jc dos_error
    movw FRAME_CX(%bp), %cx
    movw FRAME_DX(%bp), %bx
    movw FRAME_DS(%bp), %es
    call read_from_slot
    jc dos_error
    movw %ax, FRAME_AX(%bp)
    jmp dos_return

// 40h: writes CX bytes from DS:DX to handle BX: to the console for the
// standard handles; a file is refused.
write_file:
    movw FRAME_BX(%bp), %bx
    cmpw $CONSOLE_HANDLES, %bx
    jae 2f
    movw FRAME_CX(%bp), %cx
    movw %cx, FRAME_AX(%bp)     // the console takes every byte
    movw FRAME_DX(%bp), %si
    movw FRAME_DS(%bp), %es
    jcxz 9f
1:
    movb %es:(%si), %al
    call append_byte
    jc 9f
    incw %si
    loop 1b
9:
    jmp dos_return
2:
    call file_slot
    jc dos_error
    movw $ERROR_ACCESS_DENIED, %ax
    jmp dos_error

// 42h: moves the position of handle BX to CX:DX from the start (AL = 0),
// the position (1) or the end (2); DX:AX = the new position.
seek_file:
    call file_slot
    jc dos_error
    movw FRAME_AX(%bp), %ax
    xorw %bx, %bx
    xorw %cx, %cx
    cmpb $0, %al
    je 1f
    movw SLOT_POSITION(%di), %bx
    movw SLOT_POSITION + 2(%di), %cx
    cmpb $1, %al
    je 1f
    movw SLOT_SIZE(%di), %bx
    movw SLOT_SIZE + 2(%di), %cx
    cmpb $2, %al
    je 1f
    movw $ERROR_INVALID_FUNCTION, %ax
    jmp dos_error
1:
    addw FRAME_DX(%bp), %bx
    adcw FRAME_CX(%bp), %cx
    movw %bx, SLOT_POSITION(%di)
    movw %cx, SLOT_POSITION + 2(%di)
    movw %bx, FRAME_AX(%bp)
    movw %cx, FRAME_DX(%bp)
    jmp dos_return

// 25h: sets vector AL to DS:DX, both words at once.
set_vector:
    call vector_entry
    movw FRAME_DX(%bp), %ax
    movw FRAME_DS(%bp), %bx
    cli
    movw %ax, %es:(%di)
    movw %bx, %es:2(%di)
    jmp dos_return              // iret puts back the caller's interrupt flag

// 35h: ES:BX = vector AL.
get_vector:
    call vector_entry
    movw %es:(%di), %ax
    movw %ax, FRAME_BX(%bp)
    movw %es:2(%di), %ax
    movw %ax, FRAME_ES(%bp)
    jmp dos_return

// ES:DI = the vector table's entry for the frame's AL.
vector_entry:
    xorw %ax, %ax
    movw %ax, %es
    movb FRAME_AX(%bp), %al
    movw %ax, %di
    shlw $1, %di
    shlw $1, %di
    ret

// 30h: the version, 5.0 (AL major, AH minor), with no OEM number or serial
// number (BX = CX = 0).
get_version:
    movw $0x0005, FRAME_AX(%bp)
    movw $0, FRAME_BX(%bp)
    movw $0, FRAME_CX(%bp)
    jmp dos_return

// The program owns one memory block, from its segment prefix to the end of
// conventional memory, as a .COM program does under DOS; no other exists.

// 48h: allocates BX paragraphs: none are free (BX = 0, the largest free).
allocate_memory:
    movw $0, FRAME_BX(%bp)
    movw $ERROR_NOT_ENOUGH_MEMORY, %ax
    jmp dos_error

// 49h: frees the block at ES: the program's own may be given back.
free_memory:
    movw FRAME_ES(%bp), %ax
    cmpw program_segment, %ax
    je 1f
    movw $ERROR_INVALID_BLOCK, %ax
    jmp dos_error
1:
    jmp dos_return

// 4Ah: resizes the block at ES to BX paragraphs, at most to the end of
// conventional memory; a request beyond it is refused with the largest size
// in BX. Offset 2 of the segment prefix stays as it was, as under DOS.
resize_memory:
    movw FRAME_ES(%bp), %ax
    cmpw program_segment, %ax
    je 1f
    movw $ERROR_INVALID_BLOCK, %ax
    jmp dos_error
1:
    movw memory_top, %ax
    subw program_segment, %ax
    cmpw FRAME_BX(%bp), %ax
    jb 2f
    jmp dos_return
2:
    movw %ax, FRAME_BX(%bp)
    movw $ERROR_NOT_ENOUGH_MEMORY, %ax
    jmp dos_error

// The slot of the open file with the handle in the frame's BX, in DI. Carry
// set, with DOS's "invalid handle" in AX, for any other handle.
file_slot:
    movw FRAME_BX(%bp), %ax
    subw $FIRST_FILE_HANDLE, %ax
    jb 1f
    cmpw $FILE_SLOTS, %ax
    jae 1f
    movw $SLOT_BYTES, %di
    mulw %di
    movw %ax, %di
    addw $slots, %di
    cmpw $0, SLOT_OPEN(%di)
    je 1f
    clc
    ret
1:
    movw $ERROR_INVALID_HANDLE, %ax
    stc
    ret

// The file name at the frame's DS:DX as the directory writes it, into
// name: "crystal.fnt", "A:CRYSTAL.FNT" and "\crystal.fnt" all give
// "CRYSTAL FNT". Carry set for a name that no file of the root directory can
// have (a part too long, a folder).
dos_name:
    movw $name, %di
    movw $DIR_NAME_BYTES, %cx
1:
    movb $' ', (%di)
    incw %di
    loop 1b
    movw FRAME_DS(%bp), %es
    movw FRAME_DX(%bp), %si
    cmpb $':', %es:1(%si)       // a drive
    jne 2f
    addw $2, %si
2:
    movb %es:(%si), %al
    cmpb $'\\', %al
    je 3f
    cmpb $'/', %al
    jne 4f
3:
    incw %si
4:
    movw $name, %di             // the name: 8 characters at most
    movw $8, %cx
5:
    call name_character
    jc 9f
    jz 8f
    cmpb $'.', %al
    je 6f
    jcxz 9f
    movb %al, (%di)
    incw %di
    decw %cx
    jmp 5b
6:
    movw $name + 8, %di         // the extension: 3 at most
    movw $3, %cx
7:
    call name_character
    jc 9f
    jz 8f
    cmpb $'.', %al
    je 9f
    jcxz 9f
    movb %al, (%di)
    incw %di
    decw %cx
    jmp 7b
8:
    pushw %ds
    popw %es
    clc
    ret
9:
    pushw %ds
    popw %es
    stc
    ret

// The next character of a file name at ES:SI, in capitals, in AL. Zero flag
// set at the name's end; carry set for a folder's separator.
name_character:
    movb %es:(%si), %al
    incw %si
    cmpb $'\\', %al
    je 2f
    cmpb $'/', %al
    je 2f
    cmpb $'a', %al
    jb 1f
    cmpb $'z', %al
    ja 1f
    subb $'a' - 'A', %al
1:
    testb %al, %al              // clears the carry
    ret
2:
    stc
    ret

// Adds the byte in AL to the output. Carry set when it is full.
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

#include "bios_calls.inc"

    .data
program_name:
    .ascii "CREDITS COM"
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
no_program:
    .asciz "CREDITS.COM: not on this disk\r\n"
program_too_large:
    .asciz "CREDITS.COM: larger than a .COM program can be\r\n"
no_memory:
    .asciz "CREDITS.COM: not enough memory, it needs 64 KB above the loader\r\n"
disk_read_error:
    .asciz "disk read error\r\n"
damaged_fat:
    .asciz "the FAT is damaged: its chain of clusters is broken\r\n"
fat_read_error:
    .asciz "Disk read error: the FAT cannot be read\r\n"
bad_format:
    .asciz "The disk's parameter block is not that of a floppy this loader reads\r\n"
unknown_function:
    .asciz "int 21h function "
not_supported:
    .asciz "h: not supported\r\n"
press_to_run:
    .asciz "Press a key to run the credits again\r\n"
press_to_retry:
    .asciz "Press a key to try again\r\n"
cached_sector:
    .word 0xFFFF

    .bss
    .balign 2
bpb:
    .skip BPB_END
    .set sectors_per_track, bpb + BPB_SECTORS_PER_TRACK
    .set heads, bpb + BPB_HEADS
    .set boot_drive, bpb + BPB_DRIVE
sectors_per_cluster:
    .skip 2
root_start:
    .skip 2
root_sectors:
    .skip 2
data_start:
    .skip 2
last_cluster:                   // the highest cluster number of the disk
    .skip 2
memory_top:                     // the first paragraph past conventional memory
    .skip 2
output_length:
    .skip 2
exit_status:
    .skip 1
program_ran:                    // 0 when a fault kept the program from starting
    .skip 1
program_segment:                // the program's segment prefix
    .skip 2
name:
    .skip DIR_NAME_BYTES
    .balign 2
program_slot:
    .skip SLOT_BYTES
slots:
    .skip FILE_SLOTS * SLOT_BYTES
output:
    .skip OUTPUT_BYTES
    .balign 16
sector_buffer:
    .skip 512
fat_buffer:
    .skip FAT_SECTORS_MAX * 512
    .skip 1024
stack_top:
