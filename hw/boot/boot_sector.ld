/* A boot sector: 510 bytes of code and data from offset 0 (the BIOS loads
   it at 0000:7C00h, the code runs it at 07C0:0000h), the boot signature,
   and BSS in the memory that follows. */
OUTPUT_FORMAT("binary")
SECTIONS
{
    . = 0;
    .text : { *(.boot) *(.text) }
    .data : { *(.data) }
    .signature 510 : { BYTE(0x55) BYTE(0xAA) }
    .bss 512 (NOLOAD) : { *(.bss) }
    /DISCARD/ : { *(.note.GNU-stack) }
}
ASSERT(SIZEOF(.text) + SIZEOF(.data) <= 510, "the boot sector's code and data exceed 510 bytes")
