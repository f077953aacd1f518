/* Layout of a .COM program: the PSP, then code, data, BSS, the program's
   built-in text and the stack in the first 64 KiB of its segment, then the
   heap up to the end of the memory DOS gave it (hw/dos/hw_dos.cpp,
   heap_area). DOS loads the file at offset 100h, after the PSP, and enters
   at its first byte: the .start.gate section of a program that has one
   (CREDITS: its 8086 machine check), else crt0's _start.
   The text, NUL-terminated, is the last thing in the file, at the fixed
   offset __text_start, so that it can be replaced without linking: nothing
   the linker places depends on its length. The BSS lies below it and is
   therefore part of the file, as zeros. The linked program holds the empty
   text, one NUL; a program with a text of its own drops that NUL and
   appends its text (cmake/dos.cmake). crt0 finds the text's end at run
   time and puts the stack, __stack_bytes, above it, 16-byte aligned; the
   heap starts where the stack's top is. */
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
    .bss : ALIGN(4) {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    .built_in_text : {
        __text_start = .;
        BYTE(0)
    }
    /* Where the heap starts with the empty text. */
    __heap_start = ALIGN(__text_start + 1, 16) + __stack_bytes;

    /* Not loaded: where the video window's 16-bit string instructions lie
       (hw/dos/hw_dos.cpp), for the tests. */
    window_string_ops 0 (INFO) : { KEEP(*(window_string_ops)) }

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
    }
}

ASSERT(__heap_start < 0x10000, "code, data and stack do not fit in the first 64 KiB of the segment")
