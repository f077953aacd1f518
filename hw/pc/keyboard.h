// The keyboard interface of the PC, the way the XT wired it and programs
// still drive it: port 60h holds the last byte received from the keyboard
// (scan code set 1), and bit 7 of port 61h acknowledges it. The interface
// holds one byte at a time. Each byte presented raises IRQ1. Bytes that
// arrive while one is held wait in order; setting bit 7 of port 61h takes
// the held byte away, and the next waiting byte is presented as soon as the
// bit is clear again (the usual "set bit 7, then write the old value back"
// presents it at the second write). Nothing is lost while nobody
// acknowledges: the bytes simply wait. Port 61h's other bits (speaker,
// timer 2 gate) are kept as written and drive nothing.
#ifndef PC_KEYBOARD_H
#define PC_KEYBOARD_H

#include <cstdint>
#include <deque>

#include "hw/pc/bus.h"
#include "hw/pc/pic.h"

namespace pc {

struct keyboard_controller {
    static constexpr uint16_t data_port = 0x60;
    static constexpr uint16_t control_port = 0x61;
    static constexpr uint8_t acknowledge_bit = 0x80;  // port 61h D7
    static constexpr int irq = 1;

    uint8_t data = 0;             // port 60h: the byte presented last
    bool holding = false;         // `data` is presented and not yet acknowledged
    uint8_t control = 0;          // port 61h as last written
    std::deque<uint8_t> waiting;  // received, not yet presented

    void map_ports(port_bus& bus, interrupt_controller& pic);

    // A byte from the keyboard.
    void receive(uint8_t byte);

    void write_control(uint8_t value);

private:
    static uint8_t read_port(void* device, uint16_t port);
    static void write_port(void* device, uint16_t port, uint8_t value);
    void present_next();
    interrupt_controller* pic_ = nullptr;
};

}  // namespace pc

#endif
