// The keyboard interface: see keyboard.h.
#include "hw/pc/keyboard.h"

namespace pc {

void keyboard_controller::map_ports(port_bus& bus, interrupt_controller& pic) {
    pic_ = &pic;
    bus.map(
        data_port, data_port, [this](uint16_t) { return data; }, nullptr);
    bus.map(
        control_port, control_port, [this](uint16_t) { return control; },
        [this](uint16_t, uint8_t value) { write_control(value); });
}

void keyboard_controller::receive(uint8_t byte) {
    waiting.push_back(byte);
    present_next();
}

void keyboard_controller::write_control(uint8_t value) {
    control = value;
    if (value & acknowledge_bit)
        holding = false;
    else
        present_next();
}

void keyboard_controller::present_next() {
    if (holding || (control & acknowledge_bit) || waiting.empty()) return;
    data = waiting.front();
    waiting.pop_front();
    holding = true;
    if (pic_) pic_->raise(irq);
}

}  // namespace pc
