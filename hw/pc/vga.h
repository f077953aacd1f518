// The VGA of the emulated PC, modelled at the register level after the IBM
// VGA (IBM VGA technical reference; FreeVGA): 256 KiB in four planes with
// their latches, Sequencer, Graphics Controller, CRT Controller, Attribute
// Controller, DAC, Misc Output and Input Status 1. The registers a mode
// set loads come from the BIOS (bios.h).
//
// Choices where the VGA leaves room, and limits:
// - Chain 4 (Sequencer Memory Mode bit 3): CPU offset A reaches plane A AND 3
//   at plane address A AND FFFCh, so four consecutive offsets share one plane
//   address and mode 13h uses every fourth byte of each plane. In double-word
//   scan-out the address counter is rotated left by two (MA14, MA15 into
//   bits 0, 1), which reads exactly those bytes back.
// - Odd/even (Memory Mode bit 2 clear for writes, Graphics Mode bit 4 set for
//   reads): A0 selects the even (0, 2) or odd (1, 3) planes and the plane
//   address is A AND FFFEh. The Misc Output page bit is not modelled.
// - Registers hold the byte last written (the palette registers keep six
//   bits, Horizontal Pixel Panning four); accessors use only the defined
//   bits. An index past the end of a block reads 0 and takes no writes.
// - The CPU sees only the window at A000h; it is decoded while the Graphics
//   Controller memory map is 0 or 1. Otherwise (text mode's B800h map) reads
//   return FFh without touching the latches and writes are lost.
// - Display timing is fixed: the 400-line timing of modes 13h and 03h
//   (vga_timing), whatever the CRTC timing registers hold.
// - Scan-out gives a 320x200 picture only in the 256-colour mode (Attribute
//   Mode Control bits 0 and 6): 80 character clocks of four pixels per line,
//   the first 400 scan lines, every second one shown. It honours the start
//   address (latched at vertical sync), byte and pixel panning, the offset,
//   maximum scan line and scan doubling, line compare, byte/word/double-word
//   addressing with the MA13/MA14 substitutions, the palette registers
//   (each nibble of a pixel goes through them, as on the IBM VGA), the colour
//   plane enable and the pel mask. Count-by-two and count-by-four are not
//   modelled. In a text mode, a 16-colour mode, or while the picture is
//   blanked (Attribute index bit 5 clear, or Sequencer screen off) every
//   pixel is colour 0.
#ifndef PC_VGA_H
#define PC_VGA_H

#include <cstdint>
#include <vector>

#include "hw/pc/bus.h"
#include "hw/pc/machine_types.h"
#include "hw/pc/vga_registers.h"

namespace pc {

// Display timing of the 320x200 256-colour mode (400 scan lines): 31.469 kHz
// lines, 449 lines a frame (70.086 Hz), vertical sync on lines 412-413. Line
// n starts at ceil(n * 1e9 / 31469) ns, in exact integer arithmetic; line 0
// (time 0) is the first displayed line of frame 0.
struct vga_timing {
    static constexpr uint64_t line_hz = 31469;
    static constexpr uint32_t lines_per_frame = 449;
    static constexpr uint32_t vsync_first_line = 412;
    static constexpr uint32_t vsync_last_line = 413;
    static constexpr uint32_t displayed_lines = 400;
    // Start of line n counted from power-on.
    static uint64_t line_start_ns(uint64_t line);
    // The line that is being scanned at time t.
    static uint64_t line_at(uint64_t t_ns);
    // Start of vertical sync of frame k (k = 0 is the first after power-on).
    static uint64_t vsync_start_ns(uint64_t frame);
    // End of that vertical sync (start of line 414).
    static uint64_t vsync_end_ns(uint64_t frame);
    // Input Status 1 through one scan line [start_ns, end_ns): bit 3 while
    // the line is in vertical sync, bit 0 (display disabled) from
    // disabled_from_ns on: the whole line outside the 400 displayed ones,
    // else the last 20 of its 100 character clocks (80 are displayed).
    struct status_line {
        uint64_t start_ns = 1, end_ns = 0;  // as made: holds no time
        uint64_t disabled_from_ns = 0;
        uint8_t retrace_bit = 0;
        uint8_t at(uint64_t t_ns) const { return retrace_bit | (t_ns >= disabled_from_ns ? 0x01 : 0x00); }
    };
    // The line that is being scanned at time t.
    static status_line status_at(uint64_t t_ns);
};

// Sequencer, index 3C4h, data 3C5h.
struct vga_sequencer {
    uint8_t index = 0;
    uint8_t reg[seq_reg::count] = {};
    uint32_t map_mask32 = 0;     // the Map Mask, plane p in bits 8p..8p+7
    bool planar_writes = false;  // neither Chain 4 nor odd/even: offset = plane address

    uint8_t map_mask() const { return reg[seq_reg::map_mask] & 0x0F; }
    // The indexed register as the data port reads it (0 past the end).
    uint8_t get() const { return index < seq_reg::count ? reg[index] : 0; }
    bool chain4() const { return reg[seq_reg::memory_mode] & 0x08; }
    bool odd_even_writes() const { return !(reg[seq_reg::memory_mode] & 0x04); }
    bool screen_off() const { return reg[seq_reg::clocking_mode] & 0x20; }
    // Stores a register (index 00h-04h) and what derives from it.
    void set(uint8_t register_index, uint8_t value);
};

// Graphics Controller, index 3CEh, data 3CFh. The registers that act on all
// four planes also live expanded to 32 bits (plane p in bits 8p..8p+7),
// recomputed by set(), which is the only way to change a register.
struct vga_graphics {
    uint8_t index = 0;
    uint8_t reg[gc_reg::count] = {};
    uint32_t set_reset32 = 0;
    uint32_t enable_set_reset32 = 0;
    uint32_t colour_compare32 = 0;
    uint32_t colour_dont_care32 = 0;
    uint32_t bit_mask32 = 0;
    bool window = false;  // the memory map decodes the CPU's window at A000h
    // The kinds of access the program makes, taken the short way: a write
    // in the window in write mode 0 with no rotation and no set/reset (the
    // byte goes to all four planes as it is), and a read in the window in
    // read mode 0 without odd/even (the Read Map's byte, at this shift).
    bool plain_writes = false;
    bool plain_reads = false;
    uint8_t read_shift = 0;

    uint8_t get() const { return index < gc_reg::count ? reg[index] : 0; }
    uint8_t write_mode() const { return reg[gc_reg::mode] & 0x03; }
    uint8_t read_mode() const { return (reg[gc_reg::mode] >> 3) & 0x01; }
    bool odd_even_reads() const { return reg[gc_reg::mode] & 0x10; }
    uint8_t rotate_count() const { return reg[gc_reg::data_rotate] & 0x07; }
    uint8_t function() const { return (reg[gc_reg::data_rotate] >> 3) & 0x03; }
    uint8_t read_map() const { return reg[gc_reg::read_map_select] & 0x03; }
    uint8_t memory_map() const { return (reg[gc_reg::miscellaneous] >> 2) & 0x03; }
    void set(uint8_t register_index, uint8_t value);

    // The function (AND, OR, XOR with the latches) and the bit mask,
    // applied to the four plane bytes a write brings.
    uint32_t with_latches(uint32_t source, uint32_t mask, uint32_t latch) const {
        switch (function()) {
        case 1: source &= latch; break;
        case 2: source |= latch; break;
        case 3: source ^= latch; break;
        default: break;
        }
        return (source & mask) | (latch & ~mask);
    }
};

// CRT Controller, index 3D4h, data 3D5h (3B4h/3B5h in the monochrome decode).
struct vga_crtc {
    uint8_t index = 0;
    uint8_t reg[crtc_reg::count] = {};

    uint8_t get() const { return index < crtc_reg::count ? reg[index] : 0; }
    uint16_t start_address() const {
        return static_cast<uint16_t>(reg[crtc_reg::start_address_high] << 8 | reg[crtc_reg::start_address_low]);
    }
    uint16_t line_compare() const {
        return static_cast<uint16_t>(reg[crtc_reg::line_compare] | (reg[crtc_reg::overflow] & 0x10) << 4 |
                                     (reg[crtc_reg::maximum_scan_line] & 0x40) << 3);
    }
    bool write_protected() const { return reg[crtc_reg::vertical_retrace_end] & 0x80; }
    // Stores a register; while protected, 00h-06h keep their value and 07h
    // takes only bit 4 (line compare bit 8).
    void set(uint8_t register_index, uint8_t value);
    // The plane address the display fetches for address counter `ma` on row
    // scan line `row_scan`: byte, word or double-word mapping, then the
    // MA13/MA14 substitutions of Mode Control bits 0 and 1.
    uint16_t display_address(uint16_t ma, uint8_t row_scan) const;
};

// Attribute Controller at 3C0h (index and data through one flip-flop) and
// 3C1h (read data). Reading Input Status 1 puts the flip-flop in the index
// state.
struct vga_attribute {
    uint8_t index = 0;       // bits 0-4 register, bit 5 palette address source
    bool data_next = false;  // the flip-flop: the next 3C0h write is data
    uint8_t reg[ac_reg::count] = {};

    bool palette_source() const { return index & ac_reg::palette_address_source; }
    // One write to 3C0h. Palette registers take data only while the palette
    // address source is 0.
    void write(uint8_t value);
    uint8_t read_data() const { return (index & 0x1F) < ac_reg::count ? reg[index & 0x1F] : 0; }
};

// The DAC: 256 colours of three 6-bit components, reached through a read
// index (3C7h), a write index (3C8h) and three-byte cycles on 3C9h that
// advance the index after the blue byte. Setting one index moves the other
// as the single address register of the VGA's DAC does: 3C7h <- n makes the
// write index n+1, 3C8h <- n makes the read index n-1.
struct vga_dac {
    uint8_t colour[256][3] = {};  // r, g, b, each 0-63
    uint8_t pel_mask = 0xFF;      // ANDed with every index the display sends
    uint8_t read_index = 0;
    uint8_t write_index = 0;
    uint8_t cycle = 0;        // 0 red, 1 green, 2 blue: the next data access
    bool reading = false;     // 3C7h was written last (DAC state 3)
    uint8_t pending[3] = {};  // the bytes of the write cycle under way

    void set_read_index(uint8_t value);
    void set_write_index(uint8_t value);
    uint8_t read_data();
    // The entry is stored when its blue byte arrives.
    void write_data(uint8_t value);
};

struct vga {
    static constexpr uint32_t plane_size = 65536;

    // Power-on: every register 0 and video memory clear, until the BIOS
    // sets a mode.
    vga();

    // Four planes of 64 KiB, the four bytes of one plane address in one word:
    // plane p in bits 8p..8p+7.
    std::vector<uint32_t> memory;
    uint32_t latch = 0;       // same layout, loaded by every CPU read
    uint8_t misc_output = 0;  // bit 0: CRTC at 3Dxh (else 3Bxh)
    vga_sequencer sequencer;
    vga_graphics graphics;
    vga_crtc crtc;
    vga_attribute attribute;
    vga_dac dac;
    uint16_t display_start = 0;  // CRTC start address as latched at the last vertical sync

    // Registers ports 3C0h-3CFh, 3B4h/3B5h, 3BAh, 3D4h/3D5h and 3DAh (Input
    // Status 1 reads `clock`).
    void map_ports(port_bus& bus, const virtual_clock& clock);
    // One port access as the bus delivers it, for a caller that stands
    // between the bus and the card; a port the VGA does not answer reads FFh.
    uint8_t read_port(uint16_t port);
    void write_port(uint16_t port, uint8_t value);

    // CPU access to the window at A000h (offset within the 64 KiB window).
    uint8_t read_memory(uint16_t offset) { return plain_reads() ? read_plain(offset) : read_memory_in_general(offset); }
    void write_memory(uint16_t offset, uint8_t value) {
        if (plain_writes())
            write_plain(offset, value);
        else
            write_memory_in_general(offset, value);
    }
    // The program's kinds of access, short, inline where the machine makes
    // them: a read in read mode 0 without Chain 4 or odd/even, a write in
    // write mode 0 with the byte to all planes and neither Chain 4 nor
    // odd/even. The others go the general way in vga.cpp.
    bool plain_reads() const { return graphics.plain_reads && !sequencer.chain4(); }
    uint8_t read_plain(uint16_t offset) {
        latch = memory[offset];
        return static_cast<uint8_t>(latch >> graphics.read_shift);
    }
    bool plain_writes() const { return graphics.plain_writes && sequencer.planar_writes; }
    void write_plain(uint16_t offset, uint8_t value) {
        store(offset, sequencer.map_mask32, graphics.with_latches(value * 0x01010101u, graphics.bit_mask32, latch));
    }

    // Start of vertical sync: latch the CRTC start address, then scan out the
    // whole picture at once with the registers, DAC and memory as they are
    // now: out.dac[i] is the colour shown for index i, the DAC entry (i AND
    // pel mask). Leaves time_ns and number to the caller.
    void vertical_sync(picture& out);
    // The same for a caller that keeps one picture from sync to sync: `out`
    // holds what the previous call gave it, and its pixels are scanned out
    // again only when a register the scan-out reads, or video memory that it
    // read, has changed since (memory changes are seen through write_memory()
    // and memory_changed()). Returns false when pixels and colours are
    // exactly those of the previous call.
    bool vertical_sync_kept(picture& out);
    // Start of vertical sync that nobody looks at: latches the start address
    // only, and the next vertical_sync_kept() scans out in full.
    void vertical_sync_unseen();
    // Video memory was changed other than through write_memory() (a BIOS
    // mode set clearing it): the next vertical_sync_kept() scans out in full.
    void memory_changed() { kept_valid_ = false; }

    // The picture drawn by the beam (the machine's way; needs map_ports()).
    // At the start of vertical sync of frame `frame` the start address is
    // latched and the frame that follows (frame + 1) begins: its 400
    // displayed lines are scanned into `out` as the beam reaches them. A
    // change to anything the scan-out reads (see touch()) while they are
    // displayed first scans the picture up to the beam, so the change shows
    // from the beam's line and pixel on. When nothing changes while they are
    // displayed the picture is scanned in one go by finish_drawing(), and
    // only as far as it differs from the previous one. `out` must stay
    // until finish_drawing().
    void begin_drawing(uint64_t frame, picture& out);
    // The end of the frame's last displayed line: scans what is left.
    // Returns false when pixels and colours are exactly those of the
    // previous picture drawn.
    bool finish_drawing();
    // Stops drawing: nobody looks (the next picture drawn is scanned in full).
    void stop_drawing();
    // Something the scan-out reads is about to change: the picture being
    // drawn is scanned up to the beam first.
    void touch() {
        if (drawing_ && clock_->now_ns > frame_first_ns_ && drawn_ < beam_end) catch_up();
    }

    uint8_t plane_byte(int plane, uint16_t address) const {
        return static_cast<uint8_t>(memory[address] >> (8 * plane));
    }

private:
    struct port_handler {
        uint16_t first, last;
        port_bus::reader read;
        port_bus::writer write;
        port_bus::word_writer write_word;
    };
    static const port_handler port_handlers_[];
    static vga& of(void* device) { return *static_cast<vga*>(device); }
    static uint8_t read_crtc(void* device, uint16_t port);
    static void write_crtc(void* device, uint16_t port, uint8_t value);
    static void write_crtc_word(void* device, uint16_t port, uint16_t value);
    static uint8_t read_input_status_1(void* device, uint16_t port);
    static void write_sequencer(void* device, uint16_t port, uint8_t value);
    static void write_sequencer_word(void* device, uint16_t port, uint16_t value);
    static void write_attribute(void* device, uint16_t port, uint8_t value);
    static void write_pel_mask(void* device, uint16_t port, uint8_t value);
    static void write_dac_data(void* device, uint16_t port, uint8_t value);
    void before_crtc_write(uint8_t index);

    // Video memory in blocks of 256 plane addresses, for telling whether a
    // write can have changed the displayed picture.
    static constexpr unsigned block_shift = 8;
    static constexpr unsigned block_count = plane_size >> block_shift;
    // Everything besides video memory that scan_out() reads.
    struct scan_registers {
        uint8_t crtc[crtc_reg::count];
        uint8_t attribute[ac_reg::count];
        uint8_t attribute_index;
        uint8_t clocking_mode;
        uint8_t start_low, start_high;
        uint8_t preset;
    };

    bool crtc_decoded(uint16_t port) const;
    uint8_t read_memory_in_general(uint16_t offset);
    void write_memory_in_general(uint16_t offset, uint8_t value);
    // A CPU write's planes into plane address `address`, those `enabled` only.
    void store(uint16_t address, uint32_t enabled, uint32_t planes) {
        if (__builtin_expect(watched_[address >> block_shift], 0)) touch_memory(address);
        uint32_t& cell = memory[address];
        cell = (cell & ~enabled) | (planes & enabled);
        written_[address >> block_shift] = 1;
    }
    scan_registers current_scan_registers() const;
    void scan_out(picture& out);
    void fetch_consecutive(uint16_t first, unsigned count, uint8_t* pixels);

    // The beam's place in a frame: pixel x of displayed line n is position
    // n * 320 + x; beam_end once the 400 lines are scanned.
    static constexpr uint32_t beam_end = vga_timing::displayed_lines * picture::width;
    // Where the scan of one line stands: its row address and row scan line.
    struct row_state {
        uint16_t row_start = 0;
        uint8_t row_scan = 0;
        bool repeated = false;
        bool panning_reset = false;  // past line compare with Mode Control bit 5: no pixel panning
    };
    row_state first_row() const;
    void next_line(row_state& row, unsigned line) const;
    // Scans pixels [x0, x1) of displayed line `line` into `out`.
    void scan_line(picture& out, unsigned line, unsigned x0, unsigned x1, const row_state& row);
    // The scan-out's mapping of a pixel's byte through the palette registers.
    void update_attribute_map();
    uint32_t beam_position(uint64_t t_ns) const;
    void catch_up();
    void scan_to(uint32_t position);
    void touch_memory(uint16_t address);
    // `entry`: the DAC entry that changed; -1: the pel mask.
    void colours_changed(int entry = -1);
    void mark_watched();
    void work_out_watched();
    void watch_everything();
    bool scan_kept(picture& out);
    // The colours index i shows: DAC entry (i AND pel mask).
    void shown_colours(uint8_t* dac_table) const;
    // What vertical sync latches: the start address and the Preset Row Scan.
    void latch_start();

    uint8_t latched_preset_ = 0;  // Preset Row Scan (byte panning, first row scan) as latched at vertical sync
    bool drawing_ = false;        // a picture is being drawn by the beam
    picture* drawn_picture_ = nullptr;
    uint64_t frame_first_line_ = 0;  // the drawn frame's line 0, counted from power-on
    uint64_t frame_first_ns_ = UINT64_MAX;
    uint32_t drawn_ = 0;                                  // pixels before this beam position are scanned
    bool drawn_in_parts_ = false;                         // scanning began while the frame was displayed
    row_state row_;                                       // the line at drawn_
    uint8_t watched_[block_count] = {};                   // blocks the drawn frame reads, while it is drawn
    uint16_t watched_first_ = 0, watched_last_ = 0xFFFF;  // the plane addresses it reads at most
    uint8_t watch_blocks_[block_count] = {};              // watched_ as the registers in watch_registers_ give it
    uint16_t watch_first_ = 0, watch_last_ = 0xFFFF;
    scan_registers watch_registers_ = {};
    bool watch_valid_ = false;
    uint8_t attribute_map_[256] = {};
    bool attribute_identity_ = true;
    bool attribute_map_valid_ = false;
    uint8_t frame_colours_[256 * 3] = {};  // the colours shown at drawn_
    // The previous picture, kept while one is drawn in parts.
    std::vector<uint8_t> previous_pixels_;
    uint8_t previous_dac_[256 * 3] = {};
    std::vector<picture::colour_change> previous_changes_;
    static bool same_changes(const std::vector<picture::colour_change>& a,
                             const std::vector<picture::colour_change>& b);

    uint8_t written_[block_count] = {};   // blocks written since the last picture was scanned
    uint8_t scanned_[block_count] = {};   // blocks the last scan-out read
    scan_registers kept_registers_ = {};  // what the last scan_kept() scanned out with
    bool kept_valid_ = false;             // false: the next vertical_sync_kept() scans out in full
    const virtual_clock* clock_ = nullptr;
    vga_timing::status_line status_line_;  // the line Input Status 1 was read in last
};

}  // namespace pc

#endif
