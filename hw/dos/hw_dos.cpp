// hw.h on a real PC in real mode: a .COM program whose CS, DS, ES and SS all
// hold the one segment of the program. Pointers are 32-bit offsets from it:
// code, data and stack lie in its first 64 KiB, the heap may reach beyond
// (hw/dos/segment_limits.S). Every call is a few inline instructions. The
// compiler never touches FS and GS: FS holds the video segment (A000h) from
// the start-up on, loaded again after every DOS and BIOS call and in every
// interrupt entry, so that a window access is one instruction; GS reaches
// the interrupt vector table (0000h), loaded where it is used. ES is put
// back wherever a string instruction needs it to point elsewhere, since the
// compiler's own string instructions expect ES = DS.
#include "hw/hw.h"
#include "hw/program_memory.h"

// Set by crt0.S and segment_limits.S.
extern "C" uint32_t hw_dos_block_bytes;
extern "C" uint8_t hw_dos_limits_raised;
extern "C" uint32_t hw_dos_raise_segment_limits();
// Where the heap starts: above the built-in text and the stack, which crt0.S
// finds at run time (hw/dos/com.ld).
extern "C" uint32_t hw_dos_heap_start;
uint32_t hw_dos_heap_start;

namespace {

const uint16_t VIDEO_SEGMENT = 0xA000;

}  // namespace

// FS = the video segment. Called by crt0.S at the start, by the interrupt
// entries (interrupt_entry.S) and after every DOS and BIOS call.
extern "C" void hw_dos_load_video_segment() { asm volatile("movw %w0, %%fs" : : "r"(VIDEO_SEGMENT)); }

namespace {

// A string instruction in the video window addresses through SI and DI alone
// on purpose: it wraps at 64 KiB as the window does. Everywhere else they
// take 32-bit addresses (hw/dos/memory.cpp) to reach the heap past 64 KiB;
// these few are listed by address in the section window_string_ops, which is
// not loaded, so that a test can tell them from a mistake.
#define WINDOW_STRING_OP(instruction) \
    ".pushsection window_string_ops, \"\", @progbits\n\t.long 1f\n\t.popsection\n1:\t" instruction "\n\t"

// Writes `count` words at `offset` in the window; DI wraps at 65536 as in
// any real-mode string store. A word must not straddle offset FFFFh.
void store_words(uint16_t offset, uint16_t value, uint16_t count) {
    uint32_t di = offset;
    uint32_t cx = count;
    // clang-format off
    asm volatile("pushw %%es\n\t"
                 "movw %w[segment], %%es\n\t"
                 WINDOW_STRING_OP("rep stosw")
                 "popw %%es"
                 : "+D"(di), "+c"(cx)
                 : "a"(value), [segment] "r"(VIDEO_SEGMENT)
                 : "memory");
    // clang-format on
}

uint32_t address_of(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

// A DOS or BIOS call may have loaded 64 KiB segment limits again, and FS
// is not promised to survive it.
void restore_segments() {
    if (hw_dos_limits_raised) hw_dos_raise_segment_limits();
    hw_dos_load_video_segment();
}

uint16_t program_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// Interrupt 21h with the four general registers and DS; returns carry and
// AX, DX.
hw::dos_result dos_call(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, uint16_t ds) {
    bool carry;
    asm volatile(
        "pushw %%ds\n\t"
        "movw %w[ds], %%ds\n\t"
        "int $0x21\n\t"
        "popw %%ds"
        : "=@ccc"(carry), "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
        : [ds] "r"(ds)
        : "memory");
    restore_segments();
    hw::dos_result result;
    result.carry = carry;
    result.ax = ax;
    result.dx = dx;
    return result;
}

hw::dos_result dos_call(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    return dos_call(ax, bx, cx, dx, program_segment());
}

// Interrupt 21h with a pointer in DS:DX. The pointer is a 32-bit offset from
// the program's segment and may lie past 64 KiB: DOS gets the segment that
// holds it and an offset below 16.
hw::dos_result dos_call_at(uint16_t ax, uint16_t bx, uint16_t cx, const void* pointer) {
    uint32_t address = address_of(pointer);
    return dos_call(ax, bx, cx, static_cast<uint16_t>(address & 0xF),
                    static_cast<uint16_t>(program_segment() + (address >> 4)));
}

}  // namespace

// Set by interrupt_entry.S: entry offsets (0-terminated) and the handler each
// entry calls.
extern "C" const uint32_t hw_dos_entry_offsets[];
extern "C" void (*hw_dos_entry_handlers[])();

namespace hw {

uint8_t in_byte(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void out_byte(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

void out_word(uint16_t port, uint16_t value) { asm volatile("outw %0, %w1" : : "a"(value), "Nd"(port)); }

uint8_t video_read(uint16_t offset) {
    uint8_t value;
    asm volatile("movb %%fs:(%1), %0" : "=q"(value) : "r"(static_cast<uint32_t>(offset)));
    return value;
}

void video_write(uint16_t offset, uint8_t value) {
    asm volatile("movb %0, %%fs:(%1)" : : "q"(value), "r"(static_cast<uint32_t>(offset)));
}

void video_write_word(uint16_t offset, uint16_t value) {
    // A word at FFFFh would run past the segment's end, which faults in real
    // mode; as two bytes it wraps to offset 0 like the rest of the window.
    if (offset == 0xFFFF) {
        video_write(0xFFFF, static_cast<uint8_t>(value));
        video_write(0, static_cast<uint8_t>(value >> 8));
        return;
    }
    asm volatile("movw %w0, %%fs:(%1)" : : "r"(value), "r"(static_cast<uint32_t>(offset)));
}

void video_fill_words(uint16_t offset, uint16_t value, uint16_t count) {
    while (count != 0) {
        if (offset == 0xFFFF) {
            video_write_word(offset, value);
            offset = 1;
            --count;
            continue;
        }
        // From an odd offset the run stops before the word at FFFFh; from an
        // even one no word can straddle the end and DI simply wraps.
        uint16_t run = count;
        if ((offset & 1) != 0 && run > (0xFFFF - offset) / 2) run = static_cast<uint16_t>((0xFFFF - offset) / 2);
        store_words(offset, value, run);
        offset = static_cast<uint16_t>(offset + 2 * run);
        count = static_cast<uint16_t>(count - run);
    }
}

void video_copy_bytes(uint16_t destination, uint16_t source, uint16_t count) {
    uint32_t di = destination;
    uint32_t si = source;
    uint32_t cx = count;
    // clang-format off
    asm volatile("pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "movw %w[segment], %%ds\n\t"
                 "movw %w[segment], %%es\n\t"
                 WINDOW_STRING_OP("rep movsb")
                 "popw %%es\n\t"
                 "popw %%ds"
                 : "+D"(di), "+S"(si), "+c"(cx)
                 : [segment] "r"(VIDEO_SEGMENT)
                 : "memory");
    // clang-format on
}

void disable_interrupts() { asm volatile("cli" : : : "memory"); }

void enable_interrupts() { asm volatile("sti" : : : "memory"); }

void idle() {}

uint32_t get_vector(uint8_t number) {
    uint32_t vector;
    asm volatile(
        "movw %w2, %%gs\n\t"
        "movl %%gs:(%1), %0"
        : "=r"(vector)
        : "r"(4 * static_cast<uint32_t>(number)), "r"(static_cast<uint16_t>(0))
        : "memory");
    return vector;
}

void set_vector(uint8_t number, uint32_t vector) {
    asm volatile(
        "movw %w2, %%gs\n\t"
        "movl %0, %%gs:(%1)"
        :
        : "r"(vector), "r"(4 * static_cast<uint32_t>(number)), "r"(static_cast<uint16_t>(0))
        : "memory");
}

uint32_t interrupt_entry(void (*handler)()) {
    // Both failures are faults of the program, not of the machine: it says
    // so and ends with status 255 rather than jump through a bad entry.
    if (handler == nullptr) {
        console_write("interrupt_entry: no handler given\n");
        end_process(255);
    }
    uint16_t segment = program_segment();
    int free_slot = -1;
    for (int slot = 0; hw_dos_entry_offsets[slot] != 0; ++slot) {
        if (hw_dos_entry_handlers[slot] == handler)
            return static_cast<uint32_t>(segment) << 16 | hw_dos_entry_offsets[slot];
        if (hw_dos_entry_handlers[slot] == nullptr && free_slot < 0) free_slot = slot;
    }
    if (free_slot < 0) {
        console_write("interrupt_entry: every interrupt entry is in use\n");
        end_process(255);
    }
    hw_dos_entry_handlers[free_slot] = handler;
    return static_cast<uint32_t>(segment) << 16 | hw_dos_entry_offsets[free_slot];
}

void video_bios(registers& regs) {
    // Some video BIOSes destroy BP, SI and DI; keep them all.
    asm volatile(
        "pushl %%ebp\n\t"
        "int $0x10\n\t"
        "popl %%ebp"
        : "+a"(regs.ax), "+b"(regs.bx), "+c"(regs.cx), "+d"(regs.dx)
        :
        : "esi", "edi", "cc", "memory");
    restore_segments();
}

uint16_t load_flags(uint16_t value) {
    uint16_t result;
    asm volatile(
        "pushfw\n\t"
        "pushw %w1\n\t"
        "popfw\n\t"
        "pushfw\n\t"
        "popw %w0\n\t"
        "popfw"
        : "=r"(result)
        : "r"(value)
        : "cc", "memory");
    return result;
}

dos_result dos_create(const char* path, uint16_t attributes) { return dos_call_at(0x3C00, 0, attributes, path); }

dos_result dos_open(const char* path, uint8_t access) {
    return dos_call_at(static_cast<uint16_t>(0x3D00 | access), 0, 0, path);
}

dos_result dos_close(uint16_t handle) { return dos_call(0x3E00, handle, 0, 0); }

dos_result dos_read(uint16_t handle, void* buffer, uint16_t count) {
    return dos_call_at(0x3F00, handle, count, buffer);
}

dos_result dos_write(uint16_t handle, const void* buffer, uint16_t count) {
    return dos_call_at(0x4000, handle, count, buffer);
}

dos_result dos_seek(uint16_t handle, uint8_t origin, uint16_t high, uint16_t low) {
    return dos_call(static_cast<uint16_t>(0x4200 | origin), handle, high, low);
}

void heap_area(uint8_t** start, uint32_t* size) {
    // crt0.S has checked that the block holds more than code, data and stack.
    *start = reinterpret_cast<uint8_t*>(hw_dos_heap_start);
    *size = program_heap_bytes(hw_dos_block_bytes, hw_dos_heap_start, hw_dos_limits_raised != 0);
}

void console_write(const char* text) {
    const uint16_t STANDARD_OUTPUT = 1;
    static const char CR_LF[2] = {'\r', '\n'};
    while (*text != '\0') {
        const char* end = text;
        while (*end != '\0' && *end != '\n') ++end;
        if (end != text) dos_write(STANDARD_OUTPUT, text, static_cast<uint16_t>(end - text));
        if (*end == '\n') {
            dos_write(STANDARD_OUTPUT, CR_LF, 2);
            ++end;
        }
        text = end;
    }
}

void end_process(uint8_t status) {
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | status)) : "memory");
    for (;;) {
    }
}

}  // namespace hw
