// A .COM program that writes files through the floppy's loader, run as
// CREDITS.COM by qemu_writes_test.sh, which then reads the disk with
// fsck.fat and mtools. Each step checks DOS's answer; the first that is not
// DOS's ends the program with its number as the exit status and a line
// "step N: AX=xxxx" (hexadecimal). In order:
//   1  NEW.TXT created, 1000 then 600 bytes of "0123456789..." written,
//      closed; then read back and compared
//   2  EMPTY.TXT created and closed: 0 bytes
//   3  DATA.TXT opened for writing (3D01h), a seek to 990, "ABCDEFGHIJ
//      KLMNOPQRST" written over its end (1010 bytes), closed
//   4  GONE.TXT deleted; deleted again: "file not found" (02h)
//   5  SPARSE.TXT created, a seek to 5000 past its end, "Z" written: 5001
//   6  BIG.TXT created again over its 3000 bytes: "short" written
//   7  DATA.TXT opened for reading (3D00h): a write is "access denied"
//   8  NEW.TXT opened, a seek to 700, 0 bytes written: it ends there;
//      EMPTY.TXT opened for writing, a seek to 2000, 0 bytes written: it
//      grows to 2000 bytes
//   9  files F000.TXT, F001.TXT, ... created until the root directory is
//      full: "access denied" (05h), and "files: N" on the console
// On a disk with FILLER.BIN, which leaves less than 4096 bytes free, only:
//   10 FULL.TXT created, 4096 bytes written: "written: xxxx" (hexadecimal),
//      fewer than asked for and no error
// It ends with status 0.

    .code16
    .arch i8086
    .text
    .globl _start
_start:
    movw $0x3D00, %ax           // the disk with the filler?
    movw $filler_name, %dx
    int $0x21
    jc 1f
    jmp full_disk
1:
    call step                   // 1
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $new_name, %dx
    int $0x21
    jc fail
    movw %ax, %bx
    movb $0x40, %ah
    movw $1000, %cx
    movw $pattern, %dx
    call write_all
    movb $0x40, %ah
    movw $600, %cx
    movw $pattern + 1000, %dx
    call write_all
    call close
    movw $0x3D00, %ax
    movw $new_name, %dx
    int $0x21
    jc fail
    movw %ax, %bx
    movb $0x3F, %ah
    movw $2000, %cx
    movw $buffer, %dx
    int $0x21
    jc fail
    cmpw $1600, %ax
    jne fail
    movw $pattern, %si
    movw $buffer, %di
    movw $1600, %cx
    repe cmpsb
    jne fail
    call close

    call step                   // 2
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $empty_name, %dx
    int $0x21
    jc fail
    movw %ax, %bx
    call close

    call step                   // 3
    movw $0x3D01, %ax
    movw $data_name, %dx
    int $0x21
    jc fail
    movw %ax, %bx
    movw $0x4200, %ax
    xorw %cx, %cx
    movw $990, %dx
    int $0x21
    jc fail
    movb $0x40, %ah
    movw $20, %cx
    movw $letters, %dx
    call write_all
    call close

    call step                   // 4
    movb $0x41, %ah
    movw $gone_name, %dx
    int $0x21
    jc fail
    movb $0x41, %ah
    movw $gone_name, %dx
    int $0x21
    jnc fail
    cmpw $0x02, %ax
    jne fail

    call step                   // 5
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $sparse_name, %dx
    int $0x21
    jc fail
    movw %ax, %bx
    movw $0x4200, %ax
    xorw %cx, %cx
    movw $5000, %dx
    int $0x21
    jc fail
    movb $0x40, %ah
    movw $1, %cx
    movw $letter_z, %dx
    call write_all
    call close

    call step                   // 6
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $big_name, %dx
    int $0x21
    jc fail
    movw %ax, %bx
    movb $0x40, %ah
    movw $5, %cx
    movw $short_text, %dx
    call write_all
    call close

    call step                   // 7
    movw $0x3D00, %ax
    movw $data_name, %dx
    int $0x21
    jc fail
    movw %ax, %bx
    movb $0x40, %ah
    movw $1, %cx
    movw $letters, %dx
    int $0x21
    jnc fail
    cmpw $0x05, %ax
    jne fail
    call close

    call step                   // 8
    movw $new_name, %dx
    movw $700, %cx
    call size_file
    movw $empty_name, %dx
    movw $2000, %cx
    call size_file

    call step                   // 9
    xorw %bp, %bp               // the files created
2:
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $numbered_name, %dx
    int $0x21
    jc 4f
    movw %ax, %bx
    call close
    incw %bp
    movw $numbered_name + 3, %si    // the next number
3:
    incb (%si)
    cmpb $'9', (%si)
    jbe 2b
    movb $'0', (%si)
    decw %si
    jmp 3b
4:
    cmpw $0x05, %ax
    jne fail
    movb $0x09, %ah
    movw $files_text, %dx
    int $0x21
    movw %bp, %ax
    call hex_line
    movw $0x4C00, %ax
    int $0x21

full_disk:
    movw %ax, %bx
    call close
    movb $10, step_number
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $full_name, %dx
    int $0x21
    jc fail
    movw %ax, %bx
    movb $0x40, %ah
    movw $4096, %cx
    movw $buffer, %dx
    int $0x21
    jc fail
    pushw %ax
    call close
    movb $0x09, %ah
    movw $written_text, %dx
    int $0x21
    popw %ax
    call hex_line
    movw $0x4C00, %ax
    int $0x21

// Opens the file named at DX for writing, seeks to CX and writes 0 bytes
// there, then closes it.
size_file:
    pushw %cx
    movw $0x3D01, %ax
    int $0x21
    popw %dx
    jc fail
    movw %ax, %bx
    movw $0x4200, %ax
    xorw %cx, %cx
    int $0x21
    jc fail
    movb $0x40, %ah
    xorw %cx, %cx
    int $0x21
    jc fail
    testw %ax, %ax
    jnz fail
    jmp close

// The next step.
step:
    incb step_number
    ret

// 40h in AH: all CX bytes must be written.
write_all:
    pushw %cx
    int $0x21
    popw %cx
    jc fail
    cmpw %cx, %ax
    jne fail
    ret

// Closes handle BX.
close:
    movb $0x3E, %ah
    int $0x21
    jc fail
    ret

// "step N: AX=xxxx", and the end with status N.
fail:
    pushw %ax
    movb $0x09, %ah
    movw $step_text, %dx
    int $0x21
    movb step_number, %al
    aam                         // AH = tens, AL = units
    pushw %ax
    movb %ah, %dl
    addb $'0', %dl
    movb $0x02, %ah
    cmpb $'0', %dl
    je 1f
    int $0x21
1:
    popw %dx
    addb $'0', %dl
    movb $0x02, %ah
    int $0x21
    movb $0x09, %ah
    movw $ax_text, %dx
    int $0x21
    popw %ax
    call hex_line
    movb $0x4C, %ah
    movb step_number, %al
    int $0x21

// AX in four hexadecimal digits and a line end, with 02h.
hex_line:
    movw $4, %cx
1:
    pushw %cx
    movb $4, %cl
    rolw %cl, %ax
    popw %cx
    pushw %ax
    andb $0x0F, %al
    addb $'0', %al
    cmpb $'9', %al
    jbe 2f
    addb $'A' - '0' - 10, %al
2:
    movb %al, %dl
    movb $0x02, %ah
    int $0x21
    popw %ax
    loop 1b
    movb $0x09, %ah
    movw $line_end, %dx
    int $0x21
    ret

    .data
filler_name:
    .asciz "FILLER.BIN"
new_name:
    .asciz "NEW.TXT"
empty_name:
    .asciz "EMPTY.TXT"
data_name:
    .asciz "DATA.TXT"
gone_name:
    .asciz "GONE.TXT"
sparse_name:
    .asciz "SPARSE.TXT"
big_name:
    .asciz "BIG.TXT"
full_name:
    .asciz "FULL.TXT"
numbered_name:
    .asciz "F000.TXT"
letters:
    .ascii "ABCDEFGHIJKLMNOPQRST"
letter_z:
    .ascii "Z"
short_text:
    .ascii "short"
step_text:
    .ascii "step $"
ax_text:
    .ascii ": AX=$"
files_text:
    .ascii "files: $"
written_text:
    .ascii "written: $"
line_end:
    .ascii "\r\n$"
step_number:
    .byte 0
pattern:
    .rept 160
    .ascii "0123456789"
    .endr
buffer:
    .skip 4096
