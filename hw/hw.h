// The one interface through which the low-level modules touch the machine.
// Two backends implement it: hw/dos (real instructions, real mode, a .COM)
// and hw/pc (the emulated PC). Everything here is flat and small on purpose:
// each call is one bus access, one instruction or one BIOS/DOS service.
#ifndef HW_HW_H
#define HW_HW_H

#include <stdint.h>

namespace hw {

// Port I/O. A word out to an index port writes index (low byte) and data
// (high byte) as one access, as `out dx, ax` does.
uint8_t in_byte(uint16_t port);
void out_byte(uint16_t port, uint8_t value);
void out_word(uint16_t port, uint16_t value);

// The 64 KiB video window at segment A000h. Offsets wrap at 65536. Every
// read loads the VGA latches; block operations go byte by byte (copy) or word
// by word (fill) in ascending order, exactly as `rep movsb` / `rep stosw`.
uint8_t video_read(uint16_t offset);
void video_write(uint16_t offset, uint8_t value);
void video_write_word(uint16_t offset, uint16_t value);
void video_fill_words(uint16_t offset, uint16_t value, uint16_t count);
void video_copy_bytes(uint16_t destination, uint16_t source, uint16_t count);

// The processor's interrupt flag.
void disable_interrupts();
void enable_interrupts();

// Called in every busy-wait loop: a no-op on DOS, on the emulated PC it lets
// virtual time pass up to the next event.
void idle();

// Real-mode interrupt vector table: entry n as one 4-byte unit, segment in
// the high word and offset in the low word.
uint32_t get_vector(uint8_t number);
void set_vector(uint8_t number, uint32_t vector);

// Far address of an interrupt entry that saves every register, switches to a
// private stack, calls `handler` and returns with iret. The handler runs with
// interrupts disabled. Asking twice for the same handler gives the same entry.
uint32_t interrupt_entry(void (*handler)());

// Register images for BIOS calls.
struct registers {
    uint16_t ax, bx, cx, dx;
};

// Video BIOS, interrupt 10h: registers in, registers out.
void video_bios(registers& regs);

// Load FLAGS with `value` and return what reads back; the FLAGS in force
// before the call (the interrupt flag above all) are restored afterwards.
uint16_t load_flags(uint16_t value);

// DOS file services, interrupt 21h: the carry flag and AX (and DX for the
// seek) exactly as DOS returns them.
struct dos_result {
    bool carry;
    uint16_t ax;
    uint16_t dx;
};
dos_result dos_create(const char* path, uint16_t attributes);                       // AH=3Ch
dos_result dos_open(const char* path, uint8_t access);                              // AH=3Dh
dos_result dos_close(uint16_t handle);                                              // AH=3Eh
dos_result dos_read(uint16_t handle, void* buffer, uint16_t count);                 // AH=3Fh
dos_result dos_write(uint16_t handle, const void* buffer, uint16_t count);          // AH=40h
dos_result dos_seek(uint16_t handle, uint8_t origin, uint16_t high, uint16_t low);  // AH=42h

// The memory the program's heap may use: above the program's code, data and
// stack up to the end of the memory DOS gave it (hw/program_memory.h); on
// Linux the machine's heap, sized by the same rule from its options.
void heap_area(uint8_t** start, uint32_t* size);

// Standard output of the process (DOS text mode: "\n" is written as CR LF).
void console_write(const char* text);

// End the process with the exit status; the run-time library has already
// run its exit routines.
[[noreturn]] void end_process(uint8_t status);

}  // namespace hw

#endif
