/* Layout of a .COM program: the PSP, then code, data, BSS and the stack in
   the first 64 KiB of its segment, then the heap up to the end of the memory
   DOS gave it (hw/dos/hw_dos.cpp, heap_area). DOS loads the file at offset
   100h, after the PSP, and enters at its first byte: the .start.gate section
   of a program that has one (CREDITS: its 8086 machine check), else crt0's
   _start. The stack grows down from __stack_top towards the BSS; the heap
   starts at __stack_top. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

__stack_bytes = 0x1000;     /* the stack, between the BSS and the heap */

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
    __stack_top = ALIGN(16) + __stack_bytes;
    __heap_start = __stack_top;

    /* Not loaded: where the video window's 16-bit string instructions lie
       (hw/dos/hw_dos.cpp), for the tests. */
    window_string_ops 0 (INFO) : { KEEP(*(window_string_ops)) }

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
    }
}

ASSERT(__heap_start < 0x10000, "code, data and stack do not fit in the first 64 KiB of the segment")
