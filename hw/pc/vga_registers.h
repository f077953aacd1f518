// The register map of the emulated VGA: every port, every index, and the
// bits the model acts on, as the IBM VGA defines them (IBM VGA technical
// reference; FreeVGA register pages).
#ifndef PC_VGA_REGISTERS_H
#define PC_VGA_REGISTERS_H

#include <cstdint>

namespace pc {

namespace vga_port {
constexpr uint16_t attribute_index = 0x3C0;  // write: index or data by the flip-flop; read: index
constexpr uint16_t attribute_read = 0x3C1;   // read: data of the indexed register
constexpr uint16_t misc_output_write = 0x3C2;
constexpr uint16_t sequencer_index = 0x3C4;
constexpr uint16_t sequencer_data = 0x3C5;
constexpr uint16_t dac_pel_mask = 0x3C6;
constexpr uint16_t dac_read_index = 0x3C7;   // write: read index; read: DAC state (0 write, 3 read)
constexpr uint16_t dac_write_index = 0x3C8;  // write and read: write index
constexpr uint16_t dac_data = 0x3C9;
constexpr uint16_t misc_output_read = 0x3CC;
constexpr uint16_t graphics_index = 0x3CE;
constexpr uint16_t graphics_data = 0x3CF;
constexpr uint16_t crtc_index_mono = 0x3B4;  // CRTC and Input Status 1 while Misc Output bit 0 is 0
constexpr uint16_t crtc_data_mono = 0x3B5;
constexpr uint16_t input_status_1_mono = 0x3BA;
constexpr uint16_t crtc_index = 0x3D4;  // ... and here while it is 1
constexpr uint16_t crtc_data = 0x3D5;
constexpr uint16_t input_status_1 = 0x3DA;
}  // namespace vga_port

// Sequencer, index port 3C4h.
namespace seq_reg {
constexpr uint8_t reset = 0x00;
constexpr uint8_t clocking_mode = 0x01;  // bit 5: screen off
constexpr uint8_t map_mask = 0x02;       // bits 0-3: planes written by the CPU
constexpr uint8_t character_map = 0x03;
constexpr uint8_t memory_mode = 0x04;  // bit 3: Chain 4; bit 2: Odd/Even Disable; bit 1: Extended Memory
constexpr int count = 5;
}  // namespace seq_reg

// Graphics Controller, index port 3CEh.
namespace gc_reg {
constexpr uint8_t set_reset = 0x00;         // bits 0-3
constexpr uint8_t enable_set_reset = 0x01;  // bits 0-3
constexpr uint8_t colour_compare = 0x02;    // bits 0-3
constexpr uint8_t data_rotate = 0x03;       // bits 0-2: rotate count; bits 3-4: 0 none, 1 AND, 2 OR, 3 XOR
constexpr uint8_t read_map_select = 0x04;   // bits 0-1
constexpr uint8_t mode = 0x05;              // bits 0-1: write mode; bit 3: read mode; bit 4: host odd/even;
                                            // bit 5: shift interleave; bit 6: 256-colour shift
constexpr uint8_t miscellaneous = 0x06;     // bit 0: graphics; bit 1: chain odd/even; bits 2-3: memory map
constexpr uint8_t colour_dont_care = 0x07;  // bits 0-3
constexpr uint8_t bit_mask = 0x08;
constexpr int count = 9;
}  // namespace gc_reg

// CRT Controller, index port 3D4h (3B4h in the monochrome decode).
namespace crtc_reg {
constexpr uint8_t horizontal_total = 0x00;
constexpr uint8_t horizontal_display_end = 0x01;
constexpr uint8_t overflow = 0x07;           // bit 4: line compare bit 8
constexpr uint8_t preset_row_scan = 0x08;    // bits 0-4: first row scan; bits 5-6: byte panning
constexpr uint8_t maximum_scan_line = 0x09;  // bits 0-4: scan lines per row - 1; bit 6: line compare bit 9;
                                             // bit 7: scan doubling
constexpr uint8_t start_address_high = 0x0C;
constexpr uint8_t start_address_low = 0x0D;
constexpr uint8_t vertical_retrace_end = 0x11;  // bit 7: registers 00h-07h write-protected
constexpr uint8_t offset = 0x13;                // row distance in units of two address-counter steps
constexpr uint8_t underline_location = 0x14;    // bit 6: double-word addressing
constexpr uint8_t mode_control = 0x17;          // bit 0: MA13 (else row scan bit 0); bit 1: MA14 (else row scan
                                                // bit 1); bit 5: MA15 (else MA13) into bit 0 in word mode;
                                                // bit 6: byte addressing (else word)
constexpr uint8_t line_compare = 0x18;
constexpr int count = 0x19;
}  // namespace crtc_reg

// Attribute Controller, port 3C0h. The index byte's bit 5 is the palette
// address source: 0 lets the CPU load the palette and blanks the picture.
namespace ac_reg {
constexpr uint8_t palette_first = 0x00;  // 00h-0Fh: 6-bit palette registers
constexpr uint8_t palette_count = 16;
constexpr uint8_t mode_control = 0x10;  // bit 0: graphics; bit 5: pixel panning reset at line compare;
                                        // bit 6: 8-bit colour; bit 7: colour select drives P5-P4
constexpr uint8_t overscan = 0x11;
constexpr uint8_t colour_plane_enable = 0x12;  // bits 0-3
constexpr uint8_t horizontal_panning = 0x13;   // bits 0-3
constexpr uint8_t colour_select = 0x14;        // bits 0-3
constexpr uint8_t palette_address_source = 0x20;
constexpr int count = 0x15;
}  // namespace ac_reg

}  // namespace pc

#endif
