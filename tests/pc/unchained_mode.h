// The program's mode set on the emulated VGA, driven through its ports as
// the program drives them: BIOS mode 13h, all colours black, unchained by
// read-modify-write of exactly the bits it changes, Map Mask 0Fh, memory
// cleared, the picture blanked, start address 0, the picture shown again.
#ifndef TESTS_PC_UNCHAINED_MODE_H
#define TESTS_PC_UNCHAINED_MODE_H

#include <cstdint>

#include "hw/pc/bios.h"
#include "hw/pc/vga.h"

namespace pc_test {

inline void set_unchained_mode(pc::port_bus& bus, pc::vga& card) {
    using namespace pc::vga_port;
    auto modify = [&bus](uint16_t index_port, uint8_t index, uint8_t clear, uint8_t set) {
        bus.out(index_port, index);
        const uint8_t value = static_cast<uint8_t>((bus.in(static_cast<uint16_t>(index_port + 1)) & ~clear) | set);
        bus.out_word(index_port, static_cast<uint16_t>(value << 8 | index));
    };
    pc::set_video_mode(card, 0x13);
    bus.out(dac_write_index, 0);
    for (int i = 0; i < 768; ++i) bus.out(dac_data, 0);
    modify(sequencer_index, pc::seq_reg::memory_mode, 0x08, 0x04);
    modify(graphics_index, pc::gc_reg::mode, 0x10, 0x00);
    modify(graphics_index, pc::gc_reg::miscellaneous, 0x02, 0x00);
    modify(crtc_index, pc::crtc_reg::underline_location, 0x40, 0x00);
    modify(crtc_index, pc::crtc_reg::mode_control, 0x00, 0x40);
    bus.out_word(sequencer_index, 0x0F00 | pc::seq_reg::map_mask);
    for (uint32_t offset = 0; offset < 0x10000; offset += 2) {
        card.write_memory(static_cast<uint16_t>(offset), 0);
        card.write_memory(static_cast<uint16_t>(offset + 1), 0);
    }
    bus.in(input_status_1);
    bus.out(attribute_index, pc::ac_reg::mode_control);
    bus.out(attribute_index, 0x61);
    bus.out_word(crtc_index, pc::crtc_reg::start_address_high);
    bus.out_word(crtc_index, pc::crtc_reg::start_address_low);
    bus.in(input_status_1);
    bus.out(attribute_index, pc::ac_reg::palette_address_source | pc::ac_reg::horizontal_panning);
    bus.out(attribute_index, 0x00);
}

}  // namespace pc_test

#endif
