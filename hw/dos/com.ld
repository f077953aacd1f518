/* Layout of a tiny-model .COM program: one 64 KiB segment shared by code,
   data, heap and stack. DOS loads the file at offset 100h, after the PSP, and
   enters at its first byte: the .start.gate section of a program that has
   one (CREDITS: its 8086 machine check), else crt0's _start. The stack
   grows down from the top of the segment; the heap runs from the end of the
   BSS to the stack's reserve. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

__stack_top = 0xFFF0;       /* the stack's top when DOS gives the full segment */
__stack_reserve = 0x1000;   /* bytes kept for the stack below its top */

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.start.gate))    /* a program's 8086 entry, where it has one */
        KEEP(*(.start))
        *(.text.unlikely .text.unlikely.*)
        *(.text.startup .text.startup.*)
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .init_array : ALIGN(4) {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    rt_startup : ALIGN(4) {
        __start_rt_startup = .;
        KEEP(*(rt_startup))
        __stop_rt_startup = .;
    }
    rt_exit : ALIGN(4) {
        __start_rt_exit = .;
        KEEP(*(rt_exit))
        __stop_rt_exit = .;
    }
    .data : { *(.data .data.*) }
    .bss (NOLOAD) : ALIGN(4) {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    __heap_start = ALIGN(16);
    __heap_bytes = __stack_top - __stack_reserve - __heap_start;

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
    }
}

ASSERT(__heap_start + __stack_reserve < __stack_top, "the program does not fit in one 64 KiB segment")
