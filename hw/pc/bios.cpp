// The BIOS: see bios.h.
//
// The register values are the standard VGA BIOS parameter tables. The
// default colours are those a VGA BIOS loads: for mode 13h the 16 CGA
// colours, 16 greys and the 216-entry hue table (24 hues at three
// saturations and three intensities), entries 248-255 left as they are; for
// mode 03h the 64 colours of the rgbRGB scheme. They agree entry for entry
// with the tables of DOSBox's int 10h, against which the DOS program is
// compared.
#include "hw/pc/bios.h"

#include <algorithm>
#include <vector>

namespace pc {

namespace {

struct mode_registers {
    uint8_t misc_output;
    uint8_t sequencer[seq_reg::count];
    uint8_t crtc[crtc_reg::count];
    uint8_t graphics[gc_reg::count];
    uint8_t attribute[ac_reg::count];
};

// 320x200, 256 colours, chained: 400 lines of 80 double-word fetches, each
// row shown twice.
constexpr mode_registers mode_13h = {
    0x63,
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
     0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00},
};

// 80x25 colour text, 9-dot characters of 16 lines, buffer at B800h.
constexpr mode_registers mode_03h = {
    0x67,
    {0x03, 0x00, 0x03, 0x00, 0x02},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
     0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},
};

constexpr uint8_t cga_colours[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F},
};

constexpr uint8_t grey_ramp[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                   0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};

// The five component levels of each ring of 24 hues: intensity 3Fh, 1Ch and
// 10h, each at high, medium and low saturation, in table order.
constexpr uint8_t hue_levels[9][5] = {
    {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
};

// The level red, green and blue take at each hue of a ring: blue, through
// magenta, red, yellow, green and cyan, back towards blue.
constexpr uint8_t hue_ring[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};

// The 16-colour modes' 64 colours: palette register bits 0-2 are blue, green
// and red at 2Ah, bits 3-5 add 15h to blue, green and red.
void load_text_colours(vga_dac& dac) {
    dac.set_write_index(0);
    for (unsigned i = 0; i < 64; ++i) {
        dac.write_data(static_cast<uint8_t>((i & 4 ? 0x2A : 0) + (i & 32 ? 0x15 : 0)));
        dac.write_data(static_cast<uint8_t>((i & 2 ? 0x2A : 0) + (i & 16 ? 0x15 : 0)));
        dac.write_data(static_cast<uint8_t>((i & 1 ? 0x2A : 0) + (i & 8 ? 0x15 : 0)));
    }
}

void load_256_colours(vga_dac& dac) {
    dac.set_write_index(0);
    for (const auto& colour : cga_colours)
        for (uint8_t component : colour) dac.write_data(component);
    for (uint8_t grey : grey_ramp)
        for (int component = 0; component < 3; ++component) dac.write_data(grey);
    for (const auto& levels : hue_levels)
        for (const auto& hue : hue_ring)
            for (uint8_t level : hue) dac.write_data(levels[level]);
}

}  // namespace

void power_on_video(vga& card) { set_video_mode(card, 0x03); }

void video_bios(hw::registers& regs, vga& card, video_adapter adapter) {
    const uint8_t ah = regs.ax >> 8;
    const uint8_t al = regs.ax & 0xFF;
    const uint8_t bl = regs.bx & 0xFF;
    if (ah == 0x00) {
        set_video_mode(card, al);
    } else if (regs.ax == 0x1007 && adapter == video_adapter::vga && bl <= last_palette_register) {
        regs.bx = static_cast<uint16_t>(read_palette_register(card, bl) << 8 | bl);
    }
}

void set_video_mode(vga& card, uint8_t mode) {
    const uint8_t number = mode & 0x7F;
    const bool clear = !(mode & 0x80);
    if (number != 0x13 && number != 0x03) return;
    const mode_registers& table = number == 0x13 ? mode_13h : mode_03h;

    card.misc_output = table.misc_output;
    for (uint8_t i = 0; i < seq_reg::count; ++i) card.sequencer.set(i, table.sequencer[i]);
    vga_crtc& crtc = card.crtc;
    crtc.set(crtc_reg::vertical_retrace_end, static_cast<uint8_t>(crtc.reg[crtc_reg::vertical_retrace_end] & 0x7F));
    for (uint8_t i = 0; i < crtc_reg::count; ++i) crtc.set(i, table.crtc[i]);
    for (uint8_t i = 0; i < gc_reg::count; ++i) card.graphics.set(i, table.graphics[i]);

    vga_attribute& attribute = card.attribute;
    attribute.data_next = false;
    for (uint8_t i = 0; i < ac_reg::count; ++i) {
        attribute.write(i);
        attribute.write(table.attribute[i]);
    }
    attribute.write(ac_reg::palette_address_source);
    attribute.data_next = false;

    card.dac.pel_mask = 0xFF;
    if (number == 0x13)
        load_256_colours(card.dac);
    else
        load_text_colours(card.dac);

    if (!clear) return;
    card.memory_changed();
    std::vector<uint32_t>& memory = card.memory;
    if (number == 0x13) {
        std::fill(memory.begin(), memory.end(), 0u);
    } else {
        // 0720h words through the odd/even window: blanks on grey.
        for (uint32_t address = 0; address < 0x8000; address += 2)
            memory[address] = (memory[address] & 0xFFFF0000u) | 0x0720u;
    }
}

uint8_t read_palette_register(const vga& card, uint8_t index) {
    return index < ac_reg::count ? card.attribute.reg[index] : 0;
}

}  // namespace pc
