// The hardware interface (hw/hw.h) on the emulated PC: every call forwards to
// the machine bound to it (hw_pc.h). Every call first checks for power-off, so
// a program that runs past power_off_ns ends at its next call with status 3.
#include "hw/pc/hw_pc.h"

#include <cstring>
#include <stdexcept>

#include "hw/hw.h"
#include "hw/pc/machine.h"

namespace {

pc::machine* driven = nullptr;

[[noreturn, gnu::noinline, gnu::cold]] void no_machine() {
    throw std::logic_error("hw: no emulated machine is current");
}

// The machine, for an access (which checks the power itself).
inline pc::machine& accessing() {
    pc::machine* m = driven;
    if (!m) no_machine();
    return *m;
}

// The machine, checked for power-off (see machine::check_power).
inline pc::machine& running() {
    pc::machine& m = accessing();
    m.check_power();
    return m;
}

}  // namespace

namespace pc {

hw_binding::hw_binding(machine& m) : previous_(driven) { driven = &m; }

hw_binding::~hw_binding() { driven = previous_; }

machine* hw_machine() { return driven; }

}  // namespace pc

namespace hw {

uint8_t in_byte(uint16_t port) { return accessing().program_port_in(port); }

void out_byte(uint16_t port, uint8_t value) { accessing().program_port_out(port, value); }

void out_word(uint16_t port, uint16_t value) { accessing().program_port_out_word(port, value); }

uint8_t video_read(uint16_t offset) { return accessing().program_video_read(offset); }

void video_write(uint16_t offset, uint8_t value) { accessing().program_video_write(offset, value); }

void video_write_word(uint16_t offset, uint16_t value) { accessing().program_video_write_word(offset, value); }

void video_fill_words(uint16_t offset, uint16_t value, uint16_t count) {
    accessing().program_video_fill_words(offset, value, count);
}

void video_copy_bytes(uint16_t destination, uint16_t source, uint16_t count) {
    accessing().program_video_copy_bytes(destination, source, count);
}

void disable_interrupts() { running().disable_interrupts(); }

void enable_interrupts() { running().enable_interrupts(); }

void idle() { running().idle(); }

uint32_t get_vector(uint8_t number) { return running().vectors.entry[number]; }

void set_vector(uint8_t number, uint32_t vector) { running().vectors.entry[number] = vector; }

uint32_t interrupt_entry(void (*handler)()) { return running().interrupt_entry(handler); }

void video_bios(registers& regs) { running().video_bios_call(regs); }

uint16_t load_flags(uint16_t value) { return running().cpu.load_flags(value); }

dos_result dos_create(const char* path, uint16_t attributes) { return running().dos.create(path, attributes); }

dos_result dos_open(const char* path, uint8_t access) { return running().dos.open(path, access); }

dos_result dos_close(uint16_t handle) { return running().dos.close(handle); }

dos_result dos_read(uint16_t handle, void* buffer, uint16_t count) { return running().dos.read(handle, buffer, count); }

dos_result dos_write(uint16_t handle, const void* buffer, uint16_t count) {
    return running().dos.write(handle, buffer, count);
}

dos_result dos_seek(uint16_t handle, uint8_t origin, uint16_t high, uint16_t low) {
    return running().dos.seek(handle, origin, high, low);
}

void heap_area(uint8_t** start, uint32_t* size) {
    pc::machine& m = running();
    *start = m.heap.data.get();
    *size = static_cast<uint32_t>(m.heap.size);
}

void console_write(const char* text) { running().console_write(text, std::strlen(text)); }

void end_process(uint8_t status) {
    running();
    throw pc::program_end{status};
}

}  // namespace hw
