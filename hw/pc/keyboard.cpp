// The keyboard interface: see keyboard.h.
#include "hw/pc/keyboard.h"

namespace pc {

void keyboard_controller::map_ports(port_bus& bus, interrupt_controller& pic) {
    pic_ = &pic;
    bus.map(data_port, control_port, this, read_port, write_port);
}

uint8_t keyboard_controller::read_port(void* device, uint16_t port) {
    const keyboard_controller& keyboard = *static_cast<keyboard_controller*>(device);
    return port == data_port ? keyboard.data : keyboard.control;
}

// Port 60h takes no writes here.
void keyboard_controller::write_port(void* device, uint16_t port, uint8_t value) {
    if (port == control_port) static_cast<keyboard_controller*>(device)->write_control(value);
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
