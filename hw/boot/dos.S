// The loader's DOS services: interrupt 21h for the program it runs (int 20h
// is loader.S's).

#include "boot.inc"

    .code16
    .arch i8086

    .set FILE_SLOTS, 4              // files open at once
    .set FIRST_FILE_HANDLE, 5       // 0 to 4 are DOS's standard handles
    .set CONSOLE_HANDLES, 3         // 0 to 2: input, output, error: the console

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
    .set MEMORY_BLOCKS, 8           // blocks the program may allocate
    .set FILE_NOT_WRITTEN, 0x0040   // 44h 00h for a file on drive A:
    .set ZERO, 0x40
    .set DEVICE_HANDLES, 5          // 3 and 4: the serial port and the printer
    .set CONSOLE_LINE_BYTES, 130    // a line read through handle 0: 128, then CR LF


    .text
    .globl int_21h
    .globl reset_services
    .globl from_bcd
    .globl close_files

// A new program: the files and memory blocks of a run before are gone, the
// console has no keys or line pending, the disk transfer area is at offset
// 80h of the segment prefix in AX, which owns all memory.
reset_services:
    movw %ax, dta + 2
    movw $0x80, dta
    movw memory_top, %ax
    movw %ax, program_end
    movw $services_state, %di
    movw $(services_state_end - services_state) / 2, %cx
    xorw %ax, %ax
    rep stosw
    ret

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
dispatch:                       // AH: the function
    movb %ah, %dl
    movw $services, %si
1:
    cmpw $services_end, %si
    jae unknown_service
    lodsb
    cmpb %dl, %al
    lodsw                       // keeps the flags
    jne 1b
    jmp *%ax
unknown_service:
    // A service this loader does not know: DOS's answer, and a line that
    // names it at the end.
    movw $unknown_function, %si
    call append_text
    movb FRAME_AX + 1(%bp), %al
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

// 19h: the current drive, A: (AL = 0).
current_drive:
    movb $0, FRAME_AX(%bp)
    jmp dos_return

// 0Eh: selects drive DL; there is one, A: (AL = 1, the drives there are).
select_drive:
    movb $1, FRAME_AX(%bp)
    jmp dos_return

// 51h and 62h: BX = the program's segment prefix.
get_psp:
    movw program_segment, %ax
    movw %ax, FRAME_BX(%bp)
    jmp dos_return

// 1Ah: the disk transfer area is DS:DX.
set_dta:
    movw FRAME_DX(%bp), %ax
    movw %ax, dta
    movw FRAME_DS(%bp), %ax
    movw %ax, dta + 2
    jmp dos_return

// 2Fh: ES:BX = the disk transfer area.
get_dta:
    movw dta, %ax
    movw %ax, FRAME_BX(%bp)
    movw dta + 2, %ax
    movw %ax, FRAME_ES(%bp)
    jmp dos_return

// 2Ah: the date from the BIOS's clock (int 1Ah): CX = the year, DH the
// month, DL the day, AL the day of the week (0: Sunday). A PC without a
// clock gives 1 January 1980, as DOS starts.
get_date:
    movb $0x04, %ah
    stc
    int $0x1A
    jnc 1f
    movw $0x1980, %cx
    movw $0x0101, %dx
1:
    movb %ch, %al
    call from_bcd
    movb $100, %ah
    mulb %ah
    movw %ax, %bx
    movb %cl, %al
    call from_bcd
    xorb %ah, %ah
    addw %ax, %bx               // the year
    movw %bx, FRAME_CX(%bp)
    movb %dh, %al
    call from_bcd
    movb %al, FRAME_DX + 1(%bp)
    movb %al, %dh
    movb %dl, %al
    call from_bcd
    movb %al, FRAME_DX(%bp)
    movb %al, %dl
    // The day of the week (Sakamoto's way): January and February count as
    // months of the year before.
    cmpb $3, %dh
    jae 2f
    decw %bx
2:
    movw %bx, %ax
    movb $2, %cl
    shrw %cl, %ax               // y / 4
    addw %bx, %ax
    pushw %ax
    movw %bx, %ax
    xorw %dx, %dx
    movw $100, %cx
    divw %cx                    // y / 100
    popw %dx
    subw %ax, %dx
    movb $2, %cl
    shrw %cl, %ax               // y / 400
    addw %ax, %dx
    movb FRAME_DX + 1(%bp), %bl
    xorb %bh, %bh
    addb month_offsets - 1(%bx), %dl
    adcb $0, %dh
    addb FRAME_DX(%bp), %dl
    adcb $0, %dh
    movw %dx, %ax
    xorw %dx, %dx
    movw $7, %cx
    divw %cx
    movb %dl, FRAME_AX(%bp)
    jmp dos_return

// 2Ch: the time from the BIOS's clock (int 1Ah): CH hours, CL minutes, DH
// seconds, DL hundredths (0: the clock counts whole seconds).
get_time:
    movb $0x02, %ah
    stc
    int $0x1A
    jnc 1f
    xorw %cx, %cx
    xorw %dx, %dx
1:
    movb %ch, %al
    call from_bcd
    movb %al, FRAME_CX + 1(%bp)
    movb %cl, %al
    call from_bcd
    movb %al, FRAME_CX(%bp)
    movb %dh, %al
    call from_bcd
    movb %al, FRAME_DX + 1(%bp)
    movb $0, FRAME_DX(%bp)
    jmp dos_return

// AL from binary-coded decimal to binary; AH is lost.
from_bcd:
    movb %al, %ah
    andb $0x0F, %al
    shrb $1, %ah
    shrb $1, %ah
    shrb $1, %ah
    shrb $1, %ah
    aad                         // AL = 10 AH + AL
    ret

// 44h 00h: the device information of handle BX in DX: the console for 0
// to 2, the serial port (3) and the printer (4) as character devices, and
// a file not yet written on drive A: for the others. The other 44h
// functions are not answered.
device_information:
    cmpb $0x00, FRAME_AX(%bp)
    jne unknown_service
    movw FRAME_BX(%bp), %bx
    cmpw $DEVICE_HANDLES, %bx
    jae 1f
    shlw $1, %bx
    movw device_words(%bx), %ax
    jmp 2f
1:
    call file_slot
    jc dos_error
    movw $FILE_NOT_WRITTEN, %ax
2:
    movw %ax, FRAME_DX(%bp)
    jmp dos_return

// 4Ch: the program ends with the status in AL.
end_program:
    movb FRAME_AX(%bp), %al
    jmp program_ended

// 09h: the text at DS:DX up to "$" to the console; AL = "$".
print_string:
    movw FRAME_DX(%bp), %si
    movw FRAME_DS(%bp), %es
1:
    movb %es:(%si), %al
    cmpb $'$', %al
    je return_al
    call append_byte
    incw %si
    jmp 1b

// 02h: the character in DL to the console; AL = DL.
write_character:
    movb FRAME_DX(%bp), %al
    call append_byte
return_al:
    movb %al, FRAME_AX(%bp)
    jmp dos_return

// 06h: with DL = FFh, a key if one was pressed (AL, the zero flag clear) or
// none (AL = 0, the zero flag set); any other DL to the console as 02h.
direct_console:
    movb FRAME_DX(%bp), %al
    cmpb $0xFF, %al
    jne write_character
    andw $~ZERO, FRAME_FLAGS(%bp)
    call key_ready
    jnz read_character
    orw $ZERO, FRAME_FLAGS(%bp)
    xorb %al, %al
    jmp return_al

// 01h: a key from the keyboard, echoed; 07h and 08h: without the echo. An
// extended key is 0, then its scan code at the next call.
read_echoed:
    call read_key
    testb %al, %al
    jz return_al
    call append_byte
    jmp return_al
read_character:
    call read_key
    jmp return_al

// 0Bh: AL = FFh when a key waits, 0 when none does.
console_status:
    call key_ready
    movb $0, %al
    jz return_al
    movb $0xFF, %al
    jmp return_al

// 0Ch: forgets the keys pressed before, then runs input function AL (01h,
// 06h, 07h, 08h or 0Ah); AL = 0 for any other.
flush_then_read:
    movb $0, pending_scan_code
1:
    movb $1, %ah
    int $0x16
    jz 2f
    xorb %ah, %ah
    int $0x16
    jmp 1b
2:
    movb FRAME_AX(%bp), %al
    movw $flushed_inputs, %di
    movw $5, %cx
    repne scasb
    je 3f
    xorb %al, %al
    jmp return_al
3:
    movb %al, %ah
    jmp dispatch

// 0Ah: a line from the keyboard into the buffer at DS:DX (byte 0: its
// size), echoed and edited with Backspace; byte 1 = the characters, which
// end with a CR that is not counted.
read_line:
    movw FRAME_DS(%bp), %es
    movw FRAME_DX(%bp), %di
    movb %es:(%di), %cl
    xorb %ch, %ch
    jcxz 1f
    decw %cx                    // room for the CR
    addw $2, %di
    call edit_line
    movw FRAME_DX(%bp), %di
    movb %al, %es:1(%di)
1:
    jmp dos_return

// 3Ch: creates the file named at DS:DX in the root directory with the
// attributes in CX, or empties the one of that name; AX = its handle,
// open for reading and writing.
create_file:
    call free_slot
    jc dos_error
    call exact_name
    jc dos_error
    movb FRAME_CX(%bp), %cl
    call create_in_slot
    jc dos_error
    movw %bx, FRAME_AX(%bp)
    jmp dos_return

// 41h: deletes the file named at DS:DX from the root directory.
delete:
    call exact_name
    jc dos_error
    call delete_file
    jc dos_error
    jmp dos_return

// 3Dh: opens the file named at DS:DX for reading (AL = 0), writing (1) or
// both (2); AX = its handle. A read-only file opens for reading only.
open_file:
    call free_slot
    jc dos_error
    movb FRAME_AX(%bp), %cl
    andb $0x03, %cl
    cmpb $2, %cl
    movw $ERROR_INVALID_ACCESS, %ax
    ja dos_error
    call exact_name
    jc dos_error
    call open_in_slot
    jc dos_error
    movb %cl, SLOT_MODE(%di)
    testb %cl, %cl
    jz 1f
    testb $ATTR_READ_ONLY, SLOT_ATTRIBUTES(%di)
    jz 1f
    movw $0, SLOT_OPEN(%di)
    movw $ERROR_ACCESS_DENIED, %ax
    jmp dos_error
1:
    movw %bx, FRAME_AX(%bp)
    jmp dos_return

// A free file slot in DI and its handle in BX. Carry set with DOS's "too
// many open files" in AX when there is none.
free_slot:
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
    stc
2:
    ret

// The name at the frame's DS:DX, with no wildcard, in name and SI; DI and
// BX are kept. Carry set with DOS's "file not found" in AX for a name that
// no file of the root directory can have.
exact_name:
    pushw %di
    pushw %cx
    call dos_name
    jc 2f
    movw $name, %di
    movw $DIR_NAME_BYTES, %cx
    movb $'?', %al
    repne scasb
    clc
    jne 1f
2:
    movw $ERROR_FILE_NOT_FOUND, %ax
    stc
1:
    movw $name, %si
    popw %cx
    popw %di
    ret

// 3Eh: closes handle BX, with what was written to it onto the disk; the
// devices' handles stay as they are.
close_file:
    cmpw $DEVICE_HANDLES, FRAME_BX(%bp)
    jb 1f
    call file_slot
    jc dos_error
    movw $0, SLOT_OPEN(%di)
    call flush_slot
    jc dos_error
1:
    jmp dos_return

// At the program's end, as DOS does: every file it left open is closed, with
// what was written to it onto the disk.
close_files:
    movw $slots, %di
1:
    cmpw $0, SLOT_OPEN(%di)
    je 2f
    movw $0, SLOT_OPEN(%di)
    call flush_slot
2:
    addw $SLOT_BYTES, %di
    cmpw $slots + FILE_SLOTS * SLOT_BYTES, %di
    jb 1b
    ret

// 3Fh: reads CX bytes from handle BX to DS:DX. Handles 0 to 2 read the
// console as DOS does: a line from the keyboard, edited as with 0Ah and
// ending in CR LF, handed out over as many calls as the program makes;
// handles 3 and 4 read nothing.
read_file:
    movw FRAME_BX(%bp), %bx
    cmpw $DEVICE_HANDLES, %bx
    jae 5f
    xorw %ax, %ax
    cmpw $CONSOLE_HANDLES, %bx
    jae 4f
    cmpw $0, console_line_left
    jne 1f
    movw $console_line, %di     // a new line
    movw $CONSOLE_LINE_BYTES - 2, %cx
    call edit_line
    movw %ax, %bx
    movw $0x0A0D, console_line(%bx)
    addw $2, %ax
    movw %ax, console_line_left
    movw $console_line, console_line_next
    movb $'\n', %al
    call append_byte
1:
    movw FRAME_CX(%bp), %cx
    cmpw console_line_left, %cx
    jbe 2f
    movw console_line_left, %cx
2:
    subw %cx, console_line_left
    movw FRAME_DS(%bp), %es
    movw FRAME_DX(%bp), %di
    movw console_line_next, %si
    movw %cx, %ax
    rep movsb
    movw %si, console_line_next
4:
    movw %ax, FRAME_AX(%bp)
    jmp dos_return
5:
    call file_slot
    jc dos_error
    movw $ERROR_ACCESS_DENIED, %ax
    cmpb $1, SLOT_MODE(%di)     // open for writing only
    je dos_error
    movw FRAME_CX(%bp), %cx
    movw FRAME_DX(%bp), %bx
    movw FRAME_DS(%bp), %es
    call read_from_slot
    jc dos_error
    movw %ax, FRAME_AX(%bp)
    jmp dos_return

// 40h: writes CX bytes from DS:DX to handle BX: to the console for
// handles 0 to 2; handles 3 and 4 (the serial port and the printer, which
// this loader does not drive) take them as the NUL device does; to a file
// open for writing, at its position (AX = the bytes written, fewer when the
// disk is full); CX = 0 makes the file end at the position.
write_file:
    movw FRAME_BX(%bp), %bx
    movw FRAME_CX(%bp), %cx
    cmpw $DEVICE_HANDLES, %bx
    jae 2f
    movw %cx, FRAME_AX(%bp)     // a device takes every byte
    cmpw $CONSOLE_HANDLES, %bx
    jae 9f
    movw FRAME_DX(%bp), %si
    movw FRAME_DS(%bp), %es
    jcxz 9f
1:
    movb %es:(%si), %al
    call append_byte
    incw %si
    loop 1b
9:
    jmp dos_return
2:
    call file_slot
    jc dos_error
    movw $ERROR_ACCESS_DENIED, %ax
    cmpb $0, SLOT_MODE(%di)     // open for reading only
    je dos_error
    movw $0, FRAME_AX(%bp)
    jcxz 3f
    movw FRAME_DX(%bp), %bx
    movw FRAME_DS(%bp), %es
    call write_to_slot
    jc dos_error
    movw %ax, FRAME_AX(%bp)
    jmp dos_return
3:
    call size_slot              // 0 bytes: the file ends at the position
    movw $ERROR_WRITE_FAULT, %ax    // (DOS's answer for a full disk here)
    jc dos_error
    jmp dos_return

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

// Memory as DOS gives it to a .COM program: its own block, from its
// segment prefix to the end of conventional memory at the start, and, once
// 4Ah has made that smaller, blocks of what lies above (MEMORY_BLOCKS at
// most), each where the first gap large enough begins.

// 48h: allocates BX paragraphs: AX = the block's segment, or DOS's "not
// enough memory" with the largest free in BX.
allocate_memory:
    movw FRAME_BX(%bp), %dx
    xorw %bx, %bx               // the largest gap yet
    movw program_end, %ax       // a gap may start after any block
    movw $-4, %si               // -4: after the program's block, then each other
1:
    call memory_in_use
    jnc 2f
    call memory_above           // CX = the gap's end
    subw %ax, %cx
    cmpw %cx, %dx
    jbe 6f
    cmpw %cx, %bx
    jae 2f
    movw %cx, %bx
2:
    addw $4, %si
    cmpw $MEMORY_BLOCKS * 4, %si
    jae 3f
    movw memory_blocks(%si), %ax
    testw %ax, %ax
    jz 2b
    addw memory_blocks + 2(%si), %ax
    jmp 1b
3:
    movw %bx, FRAME_BX(%bp)
    movw $ERROR_NOT_ENOUGH_MEMORY, %ax
    jmp dos_error
6:
    movw $memory_blocks, %di    // a free entry of the table
7:
    cmpw $0, (%di)
    je 8f
    addw $4, %di
    cmpw $memory_blocks + MEMORY_BLOCKS * 4, %di
    jb 7b
    movw %bx, FRAME_BX(%bp)
    movw $ERROR_NOT_ENOUGH_MEMORY, %ax
    jmp dos_error
8:
    movw %ax, (%di)
    movw %dx, 2(%di)
    movw %ax, FRAME_AX(%bp)
    jmp dos_return

// Carry clear when paragraph AX lies in a block (the program's or one of
// the table's) or past the end of memory; CX is lost.
memory_in_use:
    pushw %di
    cmpw memory_top, %ax
    jae 3f
    cmpw program_end, %ax
    jb 3f
    movw $memory_blocks, %di
1:
    movw (%di), %cx
    jcxz 2f
    cmpw %cx, %ax
    jb 2f
    addw 2(%di), %cx
    cmpw %cx, %ax
    jb 3f
2:
    addw $4, %di
    cmpw $memory_blocks + MEMORY_BLOCKS * 4, %di
    jb 1b
    stc
    popw %di
    ret
3:
    clc
    popw %di
    ret

// CX = where the next block at or above paragraph AX begins, or the end of
// memory.
memory_above:
    pushw %di
    movw memory_top, %cx
    movw $memory_blocks, %di
1:
    cmpw $0, (%di)
    je 2f
    cmpw (%di), %ax
    ja 2f
    cmpw (%di), %cx
    jbe 2f
    movw (%di), %cx
2:
    addw $4, %di
    cmpw $memory_blocks + MEMORY_BLOCKS * 4, %di
    jb 1b
    popw %di
    ret

// The table's entry of the block at ES in DI, with the carry clear; carry
// set with DOS's "invalid block" in AX for the program's own block or a
// segment that begins none.
memory_block:
    movw FRAME_ES(%bp), %ax
    movw $memory_blocks, %di
1:
    cmpw (%di), %ax
    je 2f
    addw $4, %di
    cmpw $memory_blocks + MEMORY_BLOCKS * 4, %di
    jb 1b
    movw $ERROR_INVALID_BLOCK, %ax
    stc
2:
    ret

// 49h: frees the block at ES; the program's own may be given back, and
// stays where it is.
free_memory:
    movw FRAME_ES(%bp), %ax
    cmpw program_segment, %ax
    je 1f
    call memory_block
    jc dos_error
    movw $0, (%di)
1:
    jmp dos_return

// 4Ah: resizes the block at ES to BX paragraphs, at most up to the next
// block or the end of memory; a request beyond that is refused with the
// largest size in BX. Offset 2 of the segment prefix stays as it was, as
// under DOS.
resize_memory:
    movw FRAME_ES(%bp), %ax
    cmpw program_segment, %ax
    movw $program_end - 2, %di  // the program's end, as the table's size
    je 1f
    call memory_block
    jc dos_error
    movw FRAME_ES(%bp), %ax
    incw %ax                    // the next block above this one
    call memory_above
    decw %ax
    jmp 2f
1:
    incw %ax
    call memory_above
    decw %ax
2:
    subw %ax, %cx               // CX = the largest size
    movw FRAME_BX(%bp), %dx
    cmpw %dx, %cx
    jb 3f
    cmpw $program_end - 2, %di
    jne 4f
    addw %ax, %dx               // the program's block: its end
4:
    movw %dx, 2(%di)
    jmp dos_return
3:
    movw %cx, FRAME_BX(%bp)
    movw $ERROR_NOT_ENOUGH_MEMORY, %ax
    jmp dos_error

// Waits for a key and gives its character in AL: 0 for an extended key
// (a function or cursor key), whose scan code the next call gives.
read_key:
    movb pending_scan_code, %al
    testb %al, %al
    jz 1f
    movb $0, pending_scan_code
    ret
1:
    xorb %ah, %ah
    int $0x16
    testb %al, %al
    jnz 3f
    movb %ah, pending_scan_code
3:
    ret

// The zero flag clear when a key is waiting.
key_ready:
    cmpb $0, pending_scan_code
    jne 1f
    movb $1, %ah
    int $0x16
1:
    ret

// A line from the keyboard into ES:DI, at most CX characters, echoed;
// Backspace takes the last one back, a key past the end beeps, Enter ends
// it with a CR after them (not counted). AX = the characters.
edit_line:
    pushw %bx
    xorw %bx, %bx
1:
    call read_key
    testb %al, %al
    jnz 2f
    call read_key               // an extended key: not part of a line
    jmp 1b
2:
    cmpb $'\r', %al
    je 5f
    cmpb $'\b', %al
    jne 3f
    testw %bx, %bx
    jz 1b
    decw %bx
    movw $erase, %si
    call append_text
    jmp 1b
3:
    cmpw %cx, %bx
    jb 4f
    movb $7, %al                // full: the bell
    call append_byte
    jmp 1b
4:
    movb %al, %es:(%bx, %di)
    incw %bx
    call append_byte
    jmp 1b
5:
    movb %al, %es:(%bx, %di)
    call append_byte
    movw %bx, %ax
    popw %bx
    ret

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
    cmpb $'*', %al
    jne 10f
    call fill_wildcard
    jmp 5b
10:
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
    cmpb $'*', %al
    jne 11f
    call fill_wildcard
    jmp 7b
11:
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

// "*" in a name: the CX characters left of its part at DI match any.
fill_wildcard:
    movb $'?', %al
1:
    jcxz 2f
    movb %al, (%di)
    incw %di
    decw %cx
    jmp 1b
2:
    ret

// 4Eh: finds the first file of the root directory whose name matches the
// one at DS:DX ("?" and "*" match any character) with the attributes CX
// allows, and describes it in the disk transfer area; 4Fh finds the next
// one. The area's first 21 bytes keep the search: the name (1 to 11), the
// attributes (12), the next entry's index (13).
find_first:
    call dos_name
    movw $ERROR_PATH_NOT_FOUND, %ax
    jc dos_error
    les dta, %di
    movb $1, %es:(%di)          // drive A:
    incw %di
    movw $name, %si
    movw $DIR_NAME_BYTES, %cx
    rep movsb
    movb FRAME_CX(%bp), %al
    movb %al, %es:(%di)
    movw $0, %es:1(%di)
find_next:
    les dta, %di
    pushw %es:12(%di)           // the search, into the loader's memory
    pushw %es:13(%di)
    pushw %ds
    pushw %es
    popw %ds
    leaw 1(%di), %si
    popw %es
    pushw %es
    movw $name, %di
    movw $DIR_NAME_BYTES, %cx
    rep movsb
    popw %ds
    popw %dx                    // the next index
    popw %cx                    // the attributes
    movw $name, %si
    call find_entry
    jc dos_error
    les dta, %di
    movw %dx, %es:13(%di)
    movb DIR_ATTRIBUTES(%bx), %al
    movb %al, %es:21(%di)
    movw DIR_TIME(%bx), %ax
    movw %ax, %es:22(%di)
    movw DIR_DATE(%bx), %ax
    movw %ax, %es:24(%di)
    movw DIR_SIZE(%bx), %ax
    movw %ax, %es:26(%di)
    movw DIR_SIZE + 2(%bx), %ax
    movw %ax, %es:28(%di)
    addw $30, %di               // the name as "NAME.EXT", ending in 0
    movw %bx, %si
    movw $8, %cx
1:
    lodsb
    cmpb $' ', %al
    je 2f
    stosb
2:
    loop 1b
    cmpb $' ', (%si)
    je 4f
    movb $'.', %al
    stosb
    movw $3, %cx
3:
    lodsb
    cmpb $' ', %al
    je 4f
    stosb
    loop 3b
4:
    xorb %al, %al
    stosb
    jmp dos_return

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

    .data
    // The services by function number, and where each is answered.
services:
    .byte 0x00
    .word int_20h
    .byte 0x01
    .word read_echoed
    .byte 0x02
    .word write_character
    .byte 0x06
    .word direct_console
    .byte 0x07
    .word read_character
    .byte 0x08
    .word read_character
    .byte 0x09
    .word print_string
    .byte 0x0A
    .word read_line
    .byte 0x0B
    .word console_status
    .byte 0x0C
    .word flush_then_read
    .byte 0x25
    .word set_vector
    .byte 0x30
    .word get_version
    .byte 0x35
    .word get_vector
    .byte 0x3C
    .word create_file
    .byte 0x3D
    .word open_file
    .byte 0x3E
    .word close_file
    .byte 0x3F
    .word read_file
    .byte 0x40
    .word write_file
    .byte 0x42
    .word seek_file
    .byte 0x48
    .word allocate_memory
    .byte 0x49
    .word free_memory
    .byte 0x4A
    .word resize_memory
    .byte 0x4C
    .word end_program
    .byte 0x0E
    .word select_drive
    .byte 0x19
    .word current_drive
    .byte 0x1A
    .word set_dta
    .byte 0x2A
    .word get_date
    .byte 0x2C
    .word get_time
    .byte 0x2F
    .word get_dta
    .byte 0x44
    .word device_information
    .byte 0x51
    .word get_psp
    .byte 0x62
    .word get_psp
    .byte 0x41
    .word delete
    .byte 0x4E
    .word find_first
    .byte 0x4F
    .word find_next
services_end:
device_words:                   // 44h 00h for handles 0 to 4
    .word 0x80D3, 0x80D3, 0x80D3, 0x80C0, 0xA8C0
month_offsets:                  // for the day of the week, by month
    .byte 0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4
flushed_inputs:                 // what 0Ch runs after the flush
    .byte 0x01, 0x06, 0x07, 0x08, 0x0A
erase:
    .asciz "\b \b"
unknown_function:
    .asciz "int 21h function "
not_supported:
    .asciz "h: not supported\r\n"

    .bss
    .balign 2
program_end:                    // the first paragraph past the program's block
    .skip 2
dta:                            // the disk transfer area: offset, segment
    .skip 4
services_state:                 // cleared for each program
memory_blocks:                  // each: segment (0: a free entry), paragraphs
    .skip MEMORY_BLOCKS * 4
console_line_left:              // what a read of handle 0 has still to give
    .skip 2
console_line_next:
    .skip 2
console_line:
    .skip CONSOLE_LINE_BYTES
pending_scan_code:              // of an extended key, for the next read
    .skip 1
name:
    .skip DIR_NAME_BYTES
    .balign 2
slots:
    .skip FILE_SLOTS * SLOT_BYTES
    .balign 2
services_state_end:
