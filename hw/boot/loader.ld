/* The loader: code and data from offset 0 of its segment (the boot sector
   loads the file there, boot.inc), then the BSS, which it clears itself, and
   the program's segment right above (__bss_end). */
OUTPUT_FORMAT("binary")
SECTIONS
{
    . = 0;
    .text : { *(.text) }
    .data : { *(.data) }
    .bss (NOLOAD) : ALIGN(16) {
        __bss_start = .;
        *(.bss)
        __bss_end = .;
    }
    /DISCARD/ : { *(.note.GNU-stack) }
}
