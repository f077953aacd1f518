// The BIOS's IRQ0 and IRQ1 handlers: see bios.h.
#include "hw/pc/bios.h"

#include "hw/pc/machine.h"

namespace pc {

namespace {

constexpr uint8_t end_of_interrupt = 0x20;

}  // namespace

void bios_timer_interrupt(machine& m) {
    bios_data& bios = m.bios;
    if (++bios.timer_ticks >= bios_data::ticks_per_day) {
        bios.timer_ticks = 0;
        bios.midnight = true;
    }
    m.port_out(interrupt_controller::command_port, end_of_interrupt);
}

void bios_keyboard_interrupt(machine& m) {
    const uint8_t byte = m.port_in(keyboard_controller::data_port);
    const uint8_t control = m.port_in(keyboard_controller::control_port);
    m.port_out(keyboard_controller::control_port, control | keyboard_controller::acknowledge_bit);
    m.port_out(keyboard_controller::control_port, control);
    m.port_out(interrupt_controller::command_port, end_of_interrupt);
    if (m.bios.keyboard_buffer.size() < bios_data::keyboard_buffer_size) m.bios.keyboard_buffer.push_back(byte);
}

}  // namespace pc
