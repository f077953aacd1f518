// The loader's disk and FAT: the disk's layout from the boot sector's
// parameter block, the FAT kept in memory, files found in the root
// directory, read through their chains of clusters (whole sectors straight
// to the destination, as many as follow on a track; parts of a sector
// through one sector's cache) and written, with both FAT copies and the
// directory entry brought up to date.

#include "boot.inc"

    .code16
    .arch i8086

    .set FAT_SECTORS_MAX, 9         // the FAT buffer: a 1.44 or 2.88 MB disk has 9
    .set FLOPPY_CYLINDERS_MAX, 84   // a few past the 80 of a 1.44 MB disk
    .set FAT12_LAST_CLUSTER_MAX, 0xFF6
    .set FAT_EPOCH, 0x0021          // 1 January 1980

    .text
    .globl copy_parameter_block
    .globl read_geometry
    .globl read_fat
    .globl forget_cache
    .globl open_in_slot
    .globl find_entry
    .globl create_in_slot
    .globl write_to_slot
    .globl size_slot
    .globl flush_slot
    .globl delete_file
    .globl read_from_slot
    .globl normalize_destination
    .globl read_sectors
    .globl print

// The boot sector's parameter block, still at 0000:7C00h, and the drive in
// DL that it came from.
copy_parameter_block:
    pushw %ds
    xorw %si, %si
    movw %si, %ds
    movw $BOOT_SECTOR_ADDRESS, %si
    movw $bpb, %di
    movw $BPB_END, %cx
    rep movsb
    popw %ds
    movb %dl, boot_drive
    ret

// The sector once cached may have changed with the disk.
forget_cache:
    movw $0xFFFF, cached_sector
    ret

// The disk's layout from the parameter block. Carry set, with the line in
// SI, for a block this loader cannot read or that does not add up: a
// geometry no floppy has, sectors that do not fill whole cylinders (a
// wrong sectors-per-track or heads would read everything from the wrong
// places), or more clusters than a FAT12 of its size holds.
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
    movw sectors_per_track, %ax
    testw %ax, %ax
    jz 1f
    cmpw $63, %ax
    ja 1f
    movw heads, %cx
    testw %cx, %cx
    jz 1f
    cmpw $2, %cx
    ja 1f
    mulw %cx                    // sectors a cylinder
    movw %ax, %cx
    movw bpb + BPB_TOTAL_SECTORS, %ax
    xorw %dx, %dx
    divw %cx
    testw %dx, %dx
    jnz 1f
    cmpw $FLOPPY_CYLINDERS_MAX, %ax
    ja 1f
    movw bpb + BPB_SECTORS_PER_FAT, %ax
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
    cmpw $FAT12_LAST_CLUSTER_MAX, %ax
    ja 1f
    movw %ax, %dx               // the FAT's bytes for clusters 0 to the last
    shrw $1, %dx
    addw %ax, %dx
    incw %dx
    movw bpb + BPB_SECTORS_PER_FAT, %ax
    movb $9, %cl
    shlw %cl, %ax
    cmpw %dx, %ax
    jb 1f
    clc
    ret
1:
    stc
    ret

// The first FAT into fat_buffer. Carry set, with the line in SI, when it
// cannot be read.
read_fat:
    movw bpb + BPB_RESERVED_SECTORS, %ax
    movw bpb + BPB_SECTORS_PER_FAT, %si
    movw $fat_buffer, %bx
1:                              // a track at a time
    pushw %ax
    movw %si, %cx
    call read_sectors           // below 64 KiB: no DMA boundary
    popw %dx
    jc 2f
    addw %ax, %dx
    subw %ax, %si
    movb $9, %cl
    shlw %cl, %ax
    addw %ax, %bx
    movw %dx, %ax
    testw %si, %si
    jnz 1b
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
    movw $1, %cx
    call read_sectors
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
    call entry_index
    movw %ax, SLOT_DIR_INDEX(%di)
    movb DIR_ATTRIBUTES(%bx), %al
    movb %al, SLOT_ATTRIBUTES(%di)
    movw $0, SLOT_MODE(%di)     // and not changed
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

// Finds the root directory's first entry from index DX on whose name
// matches the DIR_NAME_BYTES at SI ("?" matches any character) and whose
// attributes the search's in CL allow, as DOS's find first and next do:
// hidden, system and directory entries only when CL has their bits, the
// volume label only when CL asks for it alone. BX = the entry (in
// sector_buffer) and DX = the index after it, with the carry clear; carry
// set with DOS's "no more files" in AX when no entry is left, or its
// "read fault" when the disk cannot be read.
find_entry:
    pushw %di
1:
    cmpw bpb + BPB_ROOT_ENTRIES, %dx
    jae 8f
    movw %dx, %ax               // 16 entries a sector
    movw %dx, %bx
    pushw %cx
    movb $4, %cl
    shrw %cl, %ax
    andw $15, %bx
    incb %cl
    shlw %cl, %bx
    popw %cx
    addw root_start, %ax
    call read_cached
    jc 9f
    addw $sector_buffer, %bx
    incw %dx
    cmpb $DIR_END_MARK, (%bx)
    je 8f
    cmpb $DIR_DELETED_MARK, (%bx)
    je 1b
    movb DIR_ATTRIBUTES(%bx), %al
    cmpb $0x0F, %al             // a part of a long name
    je 1b
    testb $ATTR_VOLUME_LABEL, %al
    jz 2f
    cmpb $ATTR_VOLUME_LABEL, %cl
    jne 1b
    jmp 3f
2:
    cmpb $ATTR_VOLUME_LABEL, %cl
    je 1b
    movb %cl, %ah
    notb %ah
    andb %al, %ah
    testb $ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY, %ah
    jnz 1b
3:
    pushw %si
    pushw %bx
    movw $DIR_NAME_BYTES, %di
4:
    lodsb
    cmpb $'?', %al
    je 5f
    cmpb (%bx), %al
    jne 6f
5:
    incw %bx
    decw %di
    jnz 4b
6:
    popw %bx
    popw %si
    jnz 1b                      // a character differs
    clc
    popw %di
    ret
8:
    movw $ERROR_NO_MORE_FILES, %ax
    stc
    popw %di
    ret
9:
    movw $ERROR_READ_FAULT, %ax
    popw %di
    ret

// Carry set when the FAT does not hold the clusters of the file in the slot
// at DI: each of them must be a cluster of the disk, and the last one its
// size needs must end the chain. The walk is as long as the size says, so a
// chain that loops, ends early or runs into a free, reserved or bad cluster
// is found, and nothing can keep it going.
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
    cmpw $FAT12_FIRST_CLUSTER, %ax
    jb 3f
    cmpw last_cluster, %ax
    ja 3f
    call fat_entry
    loop 1b
    cmpw $FAT12_END_MIN, %ax
    jb 3f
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
    pushw %cx                   // the count, for the bytes read at the end
3:
    testw %cx, %cx
    jz 9f
    // The position's sector in the file, and the byte in that sector.
    movw SLOT_POSITION(%di), %ax
    movw SLOT_POSITION + 2(%di), %dx
    movw $512, %si
    divw %si                    // AX = sector, DX = byte
    movw %dx, %bp
    xorw %dx, %dx
    divw sectors_per_cluster    // AX = cluster index, DX = sector in it
    pushw %dx
    call slot_cluster           // AX = the cluster
    movw %ax, %si
    subw $FAT12_FIRST_CLUSTER, %ax
    mulw sectors_per_cluster
    popw %dx
    addw %dx, %ax
    addw data_start, %ax        // AX = the sector on the disk
    testw %bp, %bp
    jnz 6f
    cmpw $512, %cx
    jb 6f
    // Whole sectors straight to ES:BX, as many as follow each other on the
    // disk (read_sectors stops at the track's end).
    subw sectors_per_cluster, %dx
    negw %dx                    // DX = the sectors up to the cluster's end
    pushw %ax
    pushw %cx
    movb %ch, %cl
    shrb $1, %cl
    xorb %ch, %ch               // CX = the whole sectors asked for
4:
    cmpw %cx, %dx
    jae 5f
    movw %si, %ax               // the next cluster must follow this one
    call fat_entry
    incw %si
    cmpw %si, %ax
    jne 5f
    addw sectors_per_cluster, %dx
    jmp 4b
5:
    cmpw %dx, %cx
    jbe 5f
    movw %dx, %cx
5:
    popw %dx                    // the count left
    popw %ax                    // the sector
    pushw %dx
    pushw %ax
    call read_sectors
    popw %si
    popw %cx
    jc 8f
    testw %ax, %ax              // none before a DMA boundary: through the cache
    jnz 5f
    movw %si, %ax
    jmp 6f
5:
    movb %al, %ah               // the bytes: 512 a sector
    xorb %al, %al
    shlw $1, %ax
    jmp 7f
    // From the sector cached, up to the end of the sector or of the count.
6:
    call read_cached
    jc 8f
    movw $512, %ax
    subw %bp, %ax
    cmpw %cx, %ax
    jbe 4f
    movw %cx, %ax
4:
    pushw %cx
    pushw %di
    movw %ax, %cx
    movw %bx, %di
    leaw sector_buffer(%bp), %si
    rep movsb
    popw %di
    popw %cx
7:
    subw %ax, %cx
    addw %ax, SLOT_POSITION(%di)
    adcw $0, SLOT_POSITION + 2(%di)
    addw %ax, %bx
    call normalize_destination
    jmp 3b
8:
    popw %ax
    movw %di, %si
    addw $SLOT_NAME, %si
    movw $disk_read_error, %dx
    call append_fault
    movw $ERROR_READ_FAULT, %ax
    stc
    jmp 10f
9:
    popw %ax
    subw %cx, %ax               // CX is 0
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



// --- Writing -------------------------------------------------------------
// What a crash may leave: data goes to clusters the FAT on the disk still
// shows free, the FAT's two copies follow when the file is closed (the
// first, then the second), and the directory entry comes last; a new or
// emptied entry is written at once (an empty file), and a deleted one
// before its clusters are freed. A machine switched off at any moment
// leaves the other files as they were: at worst the file being written is
// lost, with clusters no file holds.

// The index in the root directory of the entry at BX in sector_buffer,
// the sector cached, in AX.
entry_index:
    pushw %bx
    pushw %cx
    movw cached_sector, %ax
    subw root_start, %ax
    movb $4, %cl
    shlw %cl, %ax
    subw $sector_buffer, %bx
    incb %cl
    shrw %cl, %bx
    addw %bx, %ax
    popw %cx
    popw %bx
    ret

// The entry with index AX into the sector cache: BX = the entry. Carry set
// with DOS's "read fault" in AX when it cannot be read.
read_entry:
    pushw %cx
    movw %ax, %bx
    movb $4, %cl
    shrw %cl, %ax
    andw $15, %bx
    incb %cl
    shlw %cl, %bx
    addw $sector_buffer, %bx
    addw root_start, %ax
    call read_cached
    popw %cx
    jnc 1f
    movw $ERROR_READ_FAULT, %ax
1:
    ret

// The sector cached back onto the disk. Carry set with DOS's error in AX:
// "write protect" for a disk that is, "write fault" for another failure
// (the cache is forgotten then).
write_cached:
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %es
    pushw %ds
    popw %es
    movw cached_sector, %ax
    movw $sector_buffer, %bx
    movw $1, %cx
    call write_sectors
    popw %es
    popw %dx
    popw %cx
    popw %bx
    jnc 1f
    movw $0xFFFF, cached_sector
    call write_error
1:
    ret

// The BIOS's last status as DOS's error in AX, with the carry set.
write_error:
    movw $ERROR_WRITE_FAULT, %ax
    cmpb $0x03, disk_status     // the disk is write-protected
    jne 1f
    movw $ERROR_WRITE_PROTECT, %ax
1:
    stc
    ret

// Sets the FAT's entry for cluster AX to DX, in memory.
set_fat_entry:
    pushw %bx
    pushw %cx
    pushw %dx
    movw %ax, %bx
    shrw $1, %bx
    addw %ax, %bx
    andw $0x0FFF, %dx
    testb $1, %al
    jz 1f
    movb $4, %cl
    shlw %cl, %dx
    andw $0x000F, fat_buffer(%bx)
    jmp 2f
1:
    andw $0xF000, fat_buffer(%bx)
2:
    orw %dx, fat_buffer(%bx)
    movb $1, fat_changed
    popw %dx
    popw %cx
    popw %bx
    ret

// A free cluster, marked as a chain's end, in AX. Carry set when the disk
// is full.
allocate_cluster:
    pushw %dx
    movw $FAT12_FIRST_CLUSTER, %dx
1:
    cmpw last_cluster, %dx
    ja 2f
    movw %dx, %ax
    call fat_entry
    testw %ax, %ax
    jz 3f
    incw %dx
    jmp 1b
2:
    popw %dx
    stc
    ret
3:
    movw %dx, %ax
    movw $FAT12_END, %dx
    call set_fat_entry
    popw %dx
    clc
    ret

// Frees the chain that starts at cluster AX, in memory: as far as it holds
// clusters of the disk, and no further than the disk has clusters.
free_chain:
    pushw %cx
    pushw %dx
    movw last_cluster, %cx
1:
    cmpw $FAT12_FIRST_CLUSTER, %ax
    jb 2f
    cmpw last_cluster, %ax
    ja 2f
    pushw %ax
    call fat_entry
    popw %dx
    xchgw %ax, %dx
    pushw %dx
    xorw %dx, %dx
    call set_fat_entry
    popw %ax
    loop 1b
2:
    popw %dx
    popw %cx
    ret

// The FAT from memory onto the disk, when it has changed: the first copy,
// then the others. Carry set with DOS's error in AX when it cannot be.
flush_fat:
    cmpb $0, fat_changed
    je 9f
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %si
    pushw %di
    movw bpb + BPB_RESERVED_SECTORS, %ax
    movb bpb + BPB_FATS, %cl
    xorb %ch, %ch
    movw %cx, %di               // the copies
1:
    pushw %ax
    movw bpb + BPB_SECTORS_PER_FAT, %si
    movw $fat_buffer, %bx
2:                              // a track at a time
    pushw %ax
    movw %si, %cx
    call write_sectors
    popw %dx
    jc 8f
    addw %ax, %dx
    subw %ax, %si
    movb $9, %cl
    shlw %cl, %ax
    addw %ax, %bx
    movw %dx, %ax
    testw %si, %si
    jnz 2b
    popw %ax
    addw bpb + BPB_SECTORS_PER_FAT, %ax
    decw %di
    jnz 1b
    movb $0, fat_changed
    clc
    jmp 7f
8:
    popw %ax
    call write_error
7:
    popw %di
    popw %si
    popw %dx
    popw %cx
    popw %bx
    ret
9:
    clc
    ret

// Stamps the entry at BX with the BIOS clock's date and time (int 1Ah),
// or 1 January 1980 without a clock.
stamp_entry:
    pushw %ax
    pushw %cx
    pushw %dx
    movw $FAT_EPOCH, DIR_DATE(%bx)
    movw $0, DIR_TIME(%bx)
    movb $0x04, %ah
    stc
    int $0x1A
    jc 1f
    movb %cl, %al               // the year: 1980 to 2079
    call from_bcd
    cmpb $0x20, %ch
    je 2f
    subb $80, %al
    jmp 3f
2:
    addb $20, %al
3:
    xorb %ah, %ah
    movb $9, %cl
    shlw %cl, %ax
    movw %ax, DIR_DATE(%bx)
    movb %dh, %al               // the month
    call from_bcd
    xorb %ah, %ah
    movb $5, %cl
    shlw %cl, %ax
    orw %ax, DIR_DATE(%bx)
    movb %dl, %al               // the day
    call from_bcd
    xorb %ah, %ah
    orw %ax, DIR_DATE(%bx)
    movb $0x02, %ah
    stc
    int $0x1A
    jc 1f
    pushw %cx                   // CH hours, CL minutes
    movb %dh, %al               // the seconds, in twos
    call from_bcd
    shrb $1, %al
    xorb %ah, %ah
    movw %ax, DIR_TIME(%bx)
    popw %dx
    movb %dl, %al
    call from_bcd
    xorb %ah, %ah
    movb $5, %cl
    shlw %cl, %ax
    orw %ax, DIR_TIME(%bx)
    movb %dh, %al
    call from_bcd
    xorb %ah, %ah
    movb $11, %cl
    shlw %cl, %ax
    orw %ax, DIR_TIME(%bx)
1:
    popw %dx
    popw %cx
    popw %ax
    ret

// Creates the file named by the DIR_NAME_BYTES at SI in the root
// directory, or empties the one of that name, with the attributes in CL,
// and opens it in the slot at DI for reading and writing. Carry set with
// DOS's error in AX: "access denied" for a read-only file, a directory or
// a full root directory; the disk's errors.
create_in_slot:
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %si
    andb $ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE, %cl
    orb $ATTR_ARCHIVE, %cl
    pushw %cx
    movb $ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY, %cl
    xorw %dx, %dx
    call find_entry
    popw %cx
    jnc 3f
    cmpw $ERROR_NO_MORE_FILES, %ax
    jne 9f
    xorw %dx, %dx               // a free entry
1:
    movw %dx, %ax
    cmpw bpb + BPB_ROOT_ENTRIES, %ax
    jae 8f
    call read_entry
    jc 9f
    incw %dx
    cmpb $DIR_END_MARK, (%bx)
    je 2f
    cmpb $DIR_DELETED_MARK, (%bx)
    jne 1b
2:
    pushw %di
    pushw %cx
    pushw %si
    pushw %es
    pushw %ds
    popw %es
    movw %bx, %di
    movw $DIR_NAME_BYTES, %cx
    rep movsb
    xorb %al, %al
    movw $DIR_ENTRY_BYTES - DIR_NAME_BYTES, %cx
    rep stosb
    popw %es
    popw %si
    popw %cx
    popw %di
    xorw %dx, %dx
    jmp 4f
3:                              // the file exists: emptied
    movw $ERROR_ACCESS_DENIED, %ax
    testb $ATTR_READ_ONLY | ATTR_DIRECTORY, DIR_ATTRIBUTES(%bx)
    jnz 9f
    movw DIR_FIRST_CLUSTER(%bx), %dx    // freed once the entry is written
    movw $0, DIR_FIRST_CLUSTER(%bx)
    movw $0, DIR_SIZE(%bx)
    movw $0, DIR_SIZE + 2(%bx)
4:
    movb %cl, DIR_ATTRIBUTES(%bx)
    call stamp_entry
    call entry_index
    movw %ax, SLOT_DIR_INDEX(%di)
    call write_cached
    jc 9f
    movw %dx, %ax               // 0 for a new file: nothing to free
    call free_chain
    movb %cl, SLOT_ATTRIBUTES(%di)
    xorw %ax, %ax
    movw %ax, SLOT_FIRST_CLUSTER(%di)
    movw %ax, SLOT_CLUSTER(%di)
    movw %ax, SLOT_CLUSTER_INDEX(%di)
    movw %ax, SLOT_SIZE(%di)
    movw %ax, SLOT_SIZE + 2(%di)
    movw %ax, SLOT_POSITION(%di)
    movw %ax, SLOT_POSITION + 2(%di)
    movb $2, SLOT_MODE(%di)
    movb $1, SLOT_CHANGED(%di)  // the FAT, when the file held clusters
    pushw %di
    movw %bx, %si
    addw $SLOT_NAME, %di
    movw $DIR_NAME_BYTES, %cx
    rep movsb
    popw %di
    movw $1, SLOT_OPEN(%di)
    clc
    jmp 10f
8:
    movw $ERROR_ACCESS_DENIED, %ax
9:
    stc
10:
    popw %si
    popw %dx
    popw %cx
    popw %bx
    ret

// Deletes the file named by the DIR_NAME_BYTES at SI from the root
// directory: its entry first, then its clusters. Carry set with DOS's error
// in AX: "file not found", "access denied" for a read-only file, the
// disk's errors.
delete_file:
    pushw %bx
    pushw %cx
    pushw %dx
    xorb %cl, %cl
    xorw %dx, %dx
    call find_entry
    jnc 1f
    cmpw $ERROR_NO_MORE_FILES, %ax
    jne 9f
    movw $ERROR_FILE_NOT_FOUND, %ax
    jmp 9f
1:
    movw $ERROR_ACCESS_DENIED, %ax
    testb $ATTR_READ_ONLY, DIR_ATTRIBUTES(%bx)
    jnz 9f
    movb $DIR_DELETED_MARK, (%bx)
    pushw DIR_FIRST_CLUSTER(%bx)
    call write_cached
    popw %dx
    jc 9f
    movw %dx, %ax
    call free_chain
    call flush_fat
    jc 9f
    clc
    jmp 10f
9:
    stc
10:
    popw %dx
    popw %cx
    popw %bx
    ret

// The FAT and the directory entry of the file in the slot at DI onto the
// disk, when they have changed. Carry set with DOS's error in AX.
flush_slot:
    cmpb $0, SLOT_CHANGED(%di)
    je 9f
    pushw %bx
    call flush_fat
    jc 8f
    movw SLOT_DIR_INDEX(%di), %ax
    call read_entry
    jc 8f
    movw SLOT_FIRST_CLUSTER(%di), %ax
    movw %ax, DIR_FIRST_CLUSTER(%bx)
    movw SLOT_SIZE(%di), %ax
    movw %ax, DIR_SIZE(%bx)
    movw SLOT_SIZE + 2(%di), %ax
    movw %ax, DIR_SIZE + 2(%bx)
    call stamp_entry
    call write_cached
    jc 8f
    movb $0, SLOT_CHANGED(%di)
8:
    popw %bx
    ret
9:
    clc
    ret

// The cluster with index AX of the file in the slot at DI, as
// slot_cluster, where the clusters past the chain's end are added as they
// are needed. Carry set when the disk is full.
slot_write_cluster:
    pushw %cx
    pushw %dx
    movw %ax, %cx
    cmpw $0, SLOT_FIRST_CLUSTER(%di)
    jne 1f
    call allocate_cluster
    jc 9f
    movw %ax, SLOT_FIRST_CLUSTER(%di)
    movw %ax, SLOT_CLUSTER(%di)
    movw $0, SLOT_CLUSTER_INDEX(%di)
1:
    cmpw SLOT_CLUSTER_INDEX(%di), %cx
    jae 2f
    movw $0, SLOT_CLUSTER_INDEX(%di)
    movw SLOT_FIRST_CLUSTER(%di), %ax
    movw %ax, SLOT_CLUSTER(%di)
2:
    cmpw SLOT_CLUSTER_INDEX(%di), %cx
    je 8f
    movw SLOT_CLUSTER(%di), %ax
    call fat_entry
    cmpw $FAT12_END_MIN, %ax
    jb 3f
    call allocate_cluster
    jc 9f
    movw %ax, %dx
    movw SLOT_CLUSTER(%di), %ax
    call set_fat_entry
    movw %dx, %ax
3:
    movw %ax, SLOT_CLUSTER(%di)
    incw SLOT_CLUSTER_INDEX(%di)
    jmp 2b
8:
    movw SLOT_CLUSTER(%di), %ax
    clc
9:
    popw %dx
    popw %cx
    ret

// Writes CX bytes from ES:BX to the file in the slot at DI, from its
// position on, a sector at a time through the sector cache; the file grows
// as needed. AX = the bytes written: fewer when the disk is full. Carry set
// with DOS's error in AX when the disk cannot be written.
write_to_slot:
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %si
    pushw %bp
    call normalize_destination
    pushw %cx                   // the count, for the bytes written at the end
1:
    testw %cx, %cx
    jz 9f
    movw SLOT_POSITION(%di), %ax
    movw SLOT_POSITION + 2(%di), %dx
    movw $512, %si
    divw %si                    // AX = sector, DX = byte
    movw %dx, %bp
    xorw %dx, %dx
    divw sectors_per_cluster
    pushw %dx
    call slot_write_cluster
    popw %dx
    jc 9f                       // the disk is full
    movb $1, SLOT_CHANGED(%di)
    subw $FAT12_FIRST_CLUSTER, %ax
    pushw %dx
    mulw sectors_per_cluster
    popw %dx
    addw %dx, %ax
    addw data_start, %ax        // AX = the sector on the disk
    movw $512, %si              // the bytes into this sector
    subw %bp, %si
    cmpw %cx, %si
    jbe 2f
    movw %cx, %si
2:
    cmpw $512, %si              // a whole sector: nothing to keep
    je 4f
    // What the sector holds already, when the file reaches into it.
    pushw %ax
    movw SLOT_POSITION(%di), %ax
    movw SLOT_POSITION + 2(%di), %dx
    subw %bp, %ax
    sbbw $0, %dx
    cmpw SLOT_SIZE + 2(%di), %dx
    jb 3f
    ja 5f
    cmpw SLOT_SIZE(%di), %ax
    jb 3f
5:
    popw %ax
    call zero_cached
    jmp 6f
3:
    popw %ax
    call read_cached
    jnc 6f
    popw %ax                    // the count
    movw $ERROR_READ_FAULT, %ax
    stc
    jmp 10f
4:
    call zero_cached
6:
    pushw %cx                   // the bytes into the sector
    pushw %di
    pushw %si
    pushw %ds
    movw %es, %dx
    pushw %ds
    popw %es
    leaw sector_buffer(%bp), %di
    movw %si, %cx
    movw %bx, %si
    movw %dx, %ds
    rep movsb
    popw %ds
    movw %dx, %es
    popw %si
    popw %di
    popw %cx
    call write_cached
    jnc 8f
    popw %dx                    // the count
    stc
    jmp 10f
8:
    subw %si, %cx
    addw %si, %bx
    call normalize_destination
    addw %si, SLOT_POSITION(%di)
    adcw $0, SLOT_POSITION + 2(%di)
    movw SLOT_POSITION(%di), %ax
    movw SLOT_POSITION + 2(%di), %dx
    cmpw SLOT_SIZE + 2(%di), %dx
    jb 1b
    ja 11f
    cmpw SLOT_SIZE(%di), %ax
    jbe 1b
11:
    movw %ax, SLOT_SIZE(%di)
    movw %dx, SLOT_SIZE + 2(%di)
    jmp 1b
9:
    popw %ax
    subw %cx, %ax
    clc
10:
    popw %bp
    popw %si
    popw %dx
    popw %cx
    popw %bx
    ret

// Makes the file in the slot at DI end at its position, as a write of 0
// bytes does under DOS: the clusters past it are freed, or added (their
// bytes as the disk has them). Carry set when the disk is full.
size_slot:
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    movw SLOT_POSITION(%di), %ax
    movw SLOT_POSITION + 2(%di), %dx
    movb $1, SLOT_CHANGED(%di)
    cmpw SLOT_SIZE + 2(%di), %dx
    jne 1f
    cmpw SLOT_SIZE(%di), %ax
1:
    ja 6f                       // past the end: longer
    // Shorter (or as long): the clusters the position needs stay.
    movw %ax, SLOT_SIZE(%di)
    movw %dx, SLOT_SIZE + 2(%di)
    call clusters_for
    movw %ax, %cx
    jcxz 3f
    decw %ax                    // the last cluster kept: the chain ends there
    call slot_cluster
    movw %ax, %bx
    call fat_entry
    xchgw %ax, %bx
    movw $FAT12_END, %dx
    call set_fat_entry
    movw %bx, %ax
    jmp 4f
3:
    movw SLOT_FIRST_CLUSTER(%di), %ax
    movw $0, SLOT_FIRST_CLUSTER(%di)
4:
    cmpw $FAT12_END_MIN, %ax
    jae 5f
    call free_chain
5:
    movw $0, SLOT_CLUSTER_INDEX(%di)    // walks start again from the first
    movw SLOT_FIRST_CLUSTER(%di), %ax
    movw %ax, SLOT_CLUSTER(%di)
    clc
    jmp 9f
6:
    // Longer: the clusters up to the position's last byte.
    call clusters_for           // the index of that byte's cluster, plus 1
    decw %ax
    call slot_write_cluster
    jc 9f
    movw SLOT_POSITION(%di), %ax
    movw %ax, SLOT_SIZE(%di)
    movw SLOT_POSITION + 2(%di), %ax
    movw %ax, SLOT_SIZE + 2(%di)
    clc
9:
    popw %dx
    popw %cx
    popw %bx
    popw %ax
    ret

// AX = the clusters DX:AX bytes take (less than 8 MB).
clusters_for:
    pushw %cx
    addw $511, %ax
    adcw $0, %dx
    movw $512, %cx
    divw %cx                    // sectors
    addw sectors_per_cluster, %ax
    decw %ax
    xorw %dx, %dx
    divw sectors_per_cluster
    popw %cx
    ret

// Sector AX as the cache's, all zeros, before bytes are written into it.
zero_cached:
    pushw %cx
    pushw %di
    pushw %es
    pushw %ds
    popw %es
    movw %ax, cached_sector
    movw $sector_buffer, %di
    movw $256, %cx
    pushw %ax
    xorw %ax, %ax
    rep stosw
    popw %ax
    popw %es
    popw %di
    popw %cx
    ret

#include "bios_calls.inc"

    .data
cached_sector:
    .word 0xFFFF
disk_function:                  // int 13h's: 02h read, 03h write
    .byte 0x02
disk_status:
    .byte 0
disk_read_error:
    .asciz "disk read error\r\n"
damaged_fat:
    .asciz "the FAT is damaged: its chain of clusters is broken\r\n"
fat_read_error:
    .asciz "Disk read error: the FAT cannot be read\r\n"
bad_format:
    .asciz "The disk's parameter block is not that of a floppy this loader reads\r\n"

    .bss
    .balign 2
fat_changed:                    // 1 when the FAT in memory is newer than the disk's
    .skip 1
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
    .balign 16
sector_buffer:
    .skip 512
fat_buffer:
    .skip FAT_SECTORS_MAX * 512
