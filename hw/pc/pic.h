// The 8259A programmable interrupt controller of the PC (master only, ports
// 20h/21h), as far as a PC's BIOS and programs drive it: the initialisation
// words, the mask (OCW1), end of interrupt (OCW2) and the IRR/ISR read
// select (OCW3). Fully nested mode with fixed priority, IRQ0 highest; the
// priority rotation commands, special mask mode and poll mode are not
// modelled. Requests are edges (every PC source is edge-triggered): a
// request sets its IRR bit, which stays set, masked or not, until the
// processor acknowledges it. Reference: Intel 8259A data sheet.
#ifndef PC_PIC_H
#define PC_PIC_H

#include <cstdint>

#include "hw/pc/bus.h"

namespace pc {

struct interrupt_controller {
    static constexpr uint16_t command_port = 0x20;
    static constexpr uint16_t data_port = 0x21;

    uint8_t irr = 0;             // interrupt request register: bit n = IRQn requested
    uint8_t isr = 0;             // in-service register: bit n = IRQn's handler is running
    uint8_t imr = 0xB8;          // mask register, as an AT BIOS leaves it: IRQ0, 1, 2, 6 open
    uint8_t vector_base = 0x08;  // ICW2: IRQn is interrupt vector_base + n
    bool auto_eoi = false;       // ICW4 bit 1: acknowledge does not set ISR
    bool read_isr = false;       // OCW3: port 20h reads ISR (true) or IRR (false)

    // Where the initialisation sequence stands: ICW1 starts it, ICW2 to
    // ICW4 follow on port 21h as ICW1 asked for them.
    enum class init_step : uint8_t { done, icw2, icw3, icw4 };
    init_step step = init_step::done;
    bool single = false;      // ICW1 bit 1: no cascade, so no ICW3
    bool needs_icw4 = false;  // ICW1 bit 0

    // Registers ports 20h and 21h. A request, and a command or a mask that
    // may let one through, asks `clock` for the machine's attention.
    void map_ports(port_bus& bus, virtual_clock& clock);

    // A rising edge on input `irq` (0..7).
    void raise(int irq);

    // True when an unmasked request outranks every interrupt in service, so
    // the processor would be interrupted (if its interrupt flag allows).
    bool pending() const;

    // The processor's acknowledge cycle for the request pending() saw:
    // moves it from IRR to ISR and returns its interrupt vector number.
    uint8_t acknowledge();

    void write_command(uint8_t value);
    void write_data(uint8_t value);
    uint8_t read_command() const;

private:
    static uint8_t read_port(void* device, uint16_t port);
    static void write_port(void* device, uint16_t port, uint8_t value);
    void ask_attention() {
        if (clock_) clock_->interrupt_request();
    }
    virtual_clock* clock_ = nullptr;
};

}  // namespace pc

#endif
