// The start of a boot sector: the BIOS jumps to 0000:7C00h; this runs it at
// 07C0:0000h with DS, ES and SS alike, as a .COM program runs in its
// segment, so that offsets equal the link's addresses (boot_sector.ld).
.macro BOOT_SECTOR_START.code16.section.boot, "ax".globl _start _start : cli ljmp $0x07C0, $1f 1 : movw % cs,
    % ax movw % ax, % ds movw % ax, % es movw % ax, % ss movl $0xFFF0, % esp cld.endm
