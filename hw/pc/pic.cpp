// The 8259A interrupt controller: see pic.h.
#include "hw/pc/pic.h"

namespace pc {

namespace {

// Lowest set bit number (the highest priority), or 8 for none.
int highest_priority(uint8_t bits) {
    for (int n = 0; n < 8; ++n)
        if (bits & (1u << n)) return n;
    return 8;
}

}  // namespace

void interrupt_controller::map_ports(port_bus& bus, virtual_clock& clock) {
    clock_ = &clock;
    bus.map(command_port, data_port, this, read_port, write_port);
}

uint8_t interrupt_controller::read_port(void* device, uint16_t port) {
    const interrupt_controller& pic = *static_cast<interrupt_controller*>(device);
    return port == command_port ? pic.read_command() : pic.imr;
}

void interrupt_controller::write_port(void* device, uint16_t port, uint8_t value) {
    interrupt_controller& pic = *static_cast<interrupt_controller*>(device);
    if (port == command_port)
        pic.write_command(value);
    else
        pic.write_data(value);
}

void interrupt_controller::raise(int irq) {
    irr |= static_cast<uint8_t>(1u << irq);
    ask_attention();
}

bool interrupt_controller::pending() const {
    const uint8_t requests = irr & ~imr;
    if (!requests) return false;
    return highest_priority(requests) < highest_priority(isr);
}

uint8_t interrupt_controller::acknowledge() {
    const int irq = highest_priority(irr & ~imr);
    const uint8_t bit = static_cast<uint8_t>(1u << irq);
    irr &= ~bit;
    if (!auto_eoi) isr |= bit;
    return static_cast<uint8_t>(vector_base + irq);
}

void interrupt_controller::write_command(uint8_t value) {
    ask_attention();
    if (value & 0x10) {
        // ICW1: D0 = ICW4 needed, D1 = single. Initialisation resets the
        // edge detection (pending requests are forgotten), the mask and the
        // in-service state, and selects IRR for reading.
        needs_icw4 = value & 0x01;
        single = value & 0x02;
        irr = isr = imr = 0;
        auto_eoi = false;
        read_isr = false;
        step = init_step::icw2;
        return;
    }
    if (value & 0x08) {
        // OCW3: D1 = act on D0, D0 = read ISR (1) or IRR (0).
        if (value & 0x02) read_isr = value & 0x01;
        return;
    }
    // OCW2: D7..D5 = command, D2..D0 = level for the specific ones.
    switch (value >> 5) {
    case 1:  // non-specific EOI
    case 5:  // rotate on non-specific EOI: the EOI without the rotation
        isr &= static_cast<uint8_t>(~(1u << highest_priority(isr)));
        break;
    case 3:  // specific EOI
    case 7:  // rotate on specific EOI: the EOI without the rotation
        isr &= static_cast<uint8_t>(~(1u << (value & 7)));
        break;
    default:  // priority and automatic-rotation settings: not modelled
        break;
    }
}

void interrupt_controller::write_data(uint8_t value) {
    ask_attention();
    switch (step) {
    case init_step::icw2:
        vector_base = value & 0xF8;
        step = single ? (needs_icw4 ? init_step::icw4 : init_step::done) : init_step::icw3;
        break;
    case init_step::icw3:  // the cascade wiring: nothing is cascaded here
        step = needs_icw4 ? init_step::icw4 : init_step::done;
        break;
    case init_step::icw4:  // D1 = automatic EOI
        auto_eoi = value & 0x02;
        step = init_step::done;
        break;
    case init_step::done:  // OCW1
        imr = value;
        break;
    }
}

uint8_t interrupt_controller::read_command() const { return read_isr ? isr : irr; }

}  // namespace pc
