// The loader's DOS services: interrupt 21h and 20h for the program it runs.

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


    .text
    .globl int_21h
    .globl close_all_files

// Every file of a run before is closed.
close_all_files:
    movw $slots, %di
    movw $FILE_SLOTS * SLOT_BYTES / 2, %cx
    xorw %ax, %ax
    rep stosw
    ret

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
    testb %ah, %ah              // the end, as int 20h
    je int_20h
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

    .data
unknown_function:
    .asciz "int 21h function "
not_supported:
    .asciz "h: not supported\r\n"

    .bss
    .balign 2
name:
    .skip DIR_NAME_BYTES
    .balign 2
slots:
    .skip FILE_SLOTS * SLOT_BYTES
