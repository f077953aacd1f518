// The emulated VGA: its ports, the CPU's path to the planes through the
// latches and the Graphics Controller, the display timing, and scan-out of
// the 256-colour picture. The BIOS sets its modes (bios.cpp).
#include "hw/pc/vga.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// Character clocks of one line, and how many of them are displayed.
constexpr uint64_t character_clocks_per_line = 100;
constexpr uint64_t displayed_character_clocks = 80;

// Picture columns come from this many character clocks of four pixels.
constexpr unsigned fetches_per_row = picture::width / 4;

// Memory words hold plane p in byte p, so that consecutive words are the
// pixels in order.
constexpr bool little_endian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Bit p of a nibble becomes FFh in plane p: the multiplication puts bit p
// at bit 8p (the four shifted copies do not overlap), the mask keeps those
// bits, and times FFh fills their bytes.
constexpr uint32_t expand_nibble(uint8_t nibble) { return ((nibble & 0x0Fu) * 0x00204081u & 0x01010101u) * 0xFFu; }
static_assert(expand_nibble(0x1) == 0x000000FFu && expand_nibble(0xA) == 0xFF00FF00u && expand_nibble(0xF) == ~0u);

// The same byte in all four planes.
constexpr uint32_t replicate(uint8_t byte) { return byte * 0x01010101u; }

constexpr uint8_t rotate_right(uint8_t value, unsigned count) {
    return count == 0 ? value : static_cast<uint8_t>(value >> count | value << (8 - count));
}

// An index register (even port) and its data register (odd port).
template <typename Block>
uint8_t read_pair(const Block& block, uint16_t port) {
    return port & 1 ? block.get() : block.index;
}
template <typename Block>
void write_pair(Block& block, uint16_t port, uint8_t value) {
    if (port & 1)
        block.set(block.index, value);
    else
        block.index = value;
}
// A word out to the index port: the index, then the data.
template <typename Block>
void write_pair_word(Block& block, uint16_t value) {
    const uint8_t index = static_cast<uint8_t>(value);
    block.index = index;
    block.set(index, static_cast<uint8_t>(value >> 8));
}

// The four plane bytes a CPU write of `data` produces in write modes 0-3
// (rotate, set/reset, function, bit mask; Map Mask not yet applied).
uint32_t write_planes(uint32_t latch, uint8_t data, const vga_graphics& gc) {
    switch (gc.write_mode()) {
    case 0: {
        const uint32_t rotated = replicate(rotate_right(data, gc.rotate_count()));
        const uint32_t source = (rotated & ~gc.enable_set_reset32) | (gc.set_reset32 & gc.enable_set_reset32);
        return gc.with_latches(source, gc.bit_mask32, latch);
    }
    case 1: return latch;
    case 2: return gc.with_latches(expand_nibble(data & 0x0F), gc.bit_mask32, latch);
    default:
        return gc.with_latches(gc.set_reset32, gc.bit_mask32 & replicate(rotate_right(data, gc.rotate_count())), latch);
    }
}

// The byte a CPU read returns from freshly loaded latches: read mode 0 gives
// `plane`'s byte, read mode 1 the colour compare.
uint8_t read_result(uint32_t latch, uint8_t plane, const vga_graphics& gc) {
    if (gc.read_mode() == 0) return static_cast<uint8_t>(latch >> (8 * plane));
    const uint32_t differ = (latch ^ gc.colour_compare32) & gc.colour_dont_care32;
    const uint32_t folded = differ | differ >> 16;
    return static_cast<uint8_t>(~(folded | folded >> 8));
}

// The CRTC's mapping from address counter to plane address, decoded once:
// rotate left by 0 (byte), 1 (word) or 2 (double word), the bits rotated
// out coming back at the bottom (word mode: MA13 or MA15), then bits 13
// and 14 replaced by row scan bits 0 and 1 unless Mode Control bits 0, 1.
struct address_mapping {
    unsigned shift;
    unsigned low_source;
    uint32_t low_mask;
    uint32_t keep;

    explicit address_mapping(const uint8_t* reg) {
        const uint8_t control = reg[crtc_reg::mode_control];
        if (reg[crtc_reg::underline_location] & 0x40) {
            shift = 2, low_source = 14, low_mask = 0x3;
        } else if (control & 0x40) {
            shift = 0, low_source = 0, low_mask = 0x0;
        } else {
            shift = 1, low_source = control & 0x20 ? 15 : 13, low_mask = 0x1;
        }
        keep = 0xFFFF & ~(control & 0x01 ? 0u : 0x2000u) & ~(control & 0x02 ? 0u : 0x4000u);
    }
    uint32_t row_bits(uint8_t row_scan) const { return (row_scan & 3u) << 13 & ~keep; }
    // Byte mode without substitutions: the address counter is the plane address.
    bool identity() const { return shift == 0 && keep == 0xFFFF; }
    uint16_t operator()(uint16_t ma, uint32_t row_bits) const {
        return static_cast<uint16_t>(((static_cast<uint32_t>(ma) << shift | (ma >> low_source & low_mask)) & keep) |
                                     row_bits);
    }
};

}  // namespace

uint64_t vga_timing::line_start_ns(uint64_t line) { return ticks_to_ns(line, line_hz); }

uint64_t vga_timing::line_at(uint64_t t_ns) { return ns_to_ticks(t_ns, line_hz); }

uint64_t vga_timing::vsync_start_ns(uint64_t frame) {
    return line_start_ns(frame * lines_per_frame + vsync_first_line);
}

uint64_t vga_timing::vsync_end_ns(uint64_t frame) {
    return line_start_ns(frame * lines_per_frame + vsync_last_line + 1);
}

vga_timing::status_line vga_timing::status_at(uint64_t t_ns) {
    const uint64_t line = line_at(t_ns);
    const uint64_t in_frame = line % lines_per_frame;
    status_line s;
    s.start_ns = line_start_ns(line);
    s.end_ns = line_start_ns(line + 1);
    s.retrace_bit = in_frame >= vsync_first_line && in_frame <= vsync_last_line ? 0x08 : 0x00;
    // Disabled once (t - start) * 100 >= length * 80, in whole nanoseconds.
    const uint64_t displayed_ns =
        ((s.end_ns - s.start_ns) * displayed_character_clocks + character_clocks_per_line - 1) /
        character_clocks_per_line;
    s.disabled_from_ns = in_frame >= displayed_lines ? s.start_ns : s.start_ns + displayed_ns;
    return s;
}

// The derived state comes from `value`, not from reg[] read back just
// after the store: that read would wait for the store's address.
void vga_sequencer::set(uint8_t register_index, uint8_t value) {
    if (register_index >= seq_reg::count) return;
    reg[register_index] = value;
    if (register_index == seq_reg::map_mask) {
        map_mask32 = expand_nibble(value);
    } else if (register_index == seq_reg::memory_mode) {
        planar_writes = (value & 0x0C) == 0x04;  // Chain 4 off, odd/even disabled
    }
}

void vga_graphics::set(uint8_t register_index, uint8_t value) {
    if (register_index >= gc_reg::count) return;
    reg[register_index] = value;
    switch (register_index) {
    case gc_reg::set_reset: set_reset32 = expand_nibble(value); break;
    case gc_reg::enable_set_reset: enable_set_reset32 = expand_nibble(value); break;
    case gc_reg::colour_compare: colour_compare32 = expand_nibble(value); break;
    case gc_reg::colour_dont_care: colour_dont_care32 = expand_nibble(value); break;
    case gc_reg::bit_mask: bit_mask32 = replicate(value); break;
    case gc_reg::read_map_select: read_shift = static_cast<uint8_t>(8 * (value & 0x03)); break;
    case gc_reg::miscellaneous: window = (value & 0x0C) <= 0x04; break;  // memory map 0 or 1
    default: break;
    }
    switch (register_index) {
    case gc_reg::enable_set_reset:
    case gc_reg::data_rotate:
    case gc_reg::mode:
    case gc_reg::miscellaneous:
        plain_writes = window && write_mode() == 0 && rotate_count() == 0 && enable_set_reset32 == 0;
        plain_reads = window && read_mode() == 0 && !odd_even_reads();
        break;
    default: break;
    }
}

void vga_crtc::set(uint8_t register_index, uint8_t value) {
    if (register_index >= crtc_reg::count) return;
    if (write_protected() && register_index <= crtc_reg::overflow) {
        if (register_index == crtc_reg::overflow)
            reg[register_index] = static_cast<uint8_t>((reg[register_index] & ~0x10) | (value & 0x10));
        return;
    }
    reg[register_index] = value;
}

uint16_t vga_crtc::display_address(uint16_t ma, uint8_t row_scan) const {
    const address_mapping mapping(reg);
    return mapping(ma, mapping.row_bits(row_scan));
}

void vga_attribute::write(uint8_t value) {
    if (!data_next) {
        index = value & 0x3F;
        data_next = true;
        return;
    }
    data_next = false;
    const uint8_t target = index & 0x1F;
    if (target < ac_reg::palette_count) {
        if (!palette_source()) reg[target] = value & 0x3F;
    } else if (target == ac_reg::horizontal_panning) {
        reg[target] = value & 0x0F;
    } else if (target < ac_reg::count) {
        reg[target] = value;
    }
}

void vga_dac::set_read_index(uint8_t value) {
    read_index = value;
    write_index = static_cast<uint8_t>(value + 1);
    cycle = 0;
    reading = true;
}

void vga_dac::set_write_index(uint8_t value) {
    write_index = value;
    read_index = static_cast<uint8_t>(value - 1);
    cycle = 0;
    reading = false;
}

uint8_t vga_dac::read_data() {
    const uint8_t value = colour[read_index][cycle];
    if (++cycle == 3) {
        cycle = 0;
        ++read_index;
    }
    return value;
}

void vga_dac::write_data(uint8_t value) {
    pending[cycle] = value & 0x3F;
    if (++cycle == 3) {
        std::memcpy(colour[write_index], pending, 3);
        cycle = 0;
        ++write_index;
    }
}

vga::vga() : memory(plane_size, 0) {}

// Every port the VGA answers, with its reader and writer (null: the port
// reads FFh, or takes no writes). An index register and its data register
// are one mapping, which takes a word out as index and data at once. The
// CRTC and Input Status 1 answer at 3Bxh or 3Dxh as Misc Output bit 0
// selects; elsewhere they float.
// clang-format off
const vga::port_handler vga::port_handlers_[] = {
    {vga_port::attribute_index, vga_port::attribute_index,
     [](void* d, uint16_t) { return of(d).attribute.index; },
     write_attribute, nullptr},
    {vga_port::attribute_read, vga_port::attribute_read,
     [](void* d, uint16_t) { return of(d).attribute.read_data(); }, nullptr, nullptr},
    {vga_port::misc_output_write, vga_port::misc_output_write,
     nullptr, [](void* d, uint16_t, uint8_t v) { of(d).misc_output = v; }, nullptr},
    {vga_port::sequencer_index, vga_port::sequencer_data,
     [](void* d, uint16_t p) { return read_pair(of(d).sequencer, p); },
     write_sequencer, write_sequencer_word},
    {vga_port::dac_pel_mask, vga_port::dac_pel_mask,
     [](void* d, uint16_t) { return of(d).dac.pel_mask; },
     write_pel_mask, nullptr},
    {vga_port::dac_read_index, vga_port::dac_read_index,
     [](void* d, uint16_t) -> uint8_t { return of(d).dac.reading ? 0x03 : 0x00; },
     [](void* d, uint16_t, uint8_t v) { of(d).dac.set_read_index(v); }, nullptr},
    {vga_port::dac_write_index, vga_port::dac_write_index,
     [](void* d, uint16_t) { return of(d).dac.write_index; },
     [](void* d, uint16_t, uint8_t v) { of(d).dac.set_write_index(v); }, nullptr},
    {vga_port::dac_data, vga_port::dac_data,
     [](void* d, uint16_t) { return of(d).dac.read_data(); },
     write_dac_data, nullptr},
    {vga_port::misc_output_read, vga_port::misc_output_read,
     [](void* d, uint16_t) { return of(d).misc_output; }, nullptr, nullptr},
    {vga_port::graphics_index, vga_port::graphics_data,
     [](void* d, uint16_t p) { return read_pair(of(d).graphics, p); },
     [](void* d, uint16_t p, uint8_t v) { write_pair(of(d).graphics, p, v); },
     [](void* d, uint16_t, uint16_t v) { write_pair_word(of(d).graphics, v); }},
    {vga_port::crtc_index, vga_port::crtc_data, read_crtc, write_crtc, write_crtc_word},
    {vga_port::crtc_index_mono, vga_port::crtc_data_mono, read_crtc, write_crtc, write_crtc_word},
    {vga_port::input_status_1, vga_port::input_status_1, read_input_status_1, nullptr, nullptr},
    {vga_port::input_status_1_mono, vga_port::input_status_1_mono, read_input_status_1, nullptr, nullptr},
};
// clang-format on

void vga::map_ports(port_bus& bus, const virtual_clock& clock) {
    clock_ = &clock;
    for (const port_handler& p : port_handlers_) bus.map(p.first, p.last, this, p.read, p.write, p.write_word);
}

uint8_t vga::read_port(uint16_t port) {
    for (const port_handler& p : port_handlers_) {
        if (p.first <= port && port <= p.last) return p.read ? p.read(this, port) : 0xFF;
    }
    return 0xFF;
}

void vga::write_port(uint16_t port, uint8_t value) {
    for (const port_handler& p : port_handlers_) {
        if (p.first <= port && port <= p.last && p.write) p.write(this, port, value);
    }
}

bool vga::crtc_decoded(uint16_t port) const {
    const bool colour_decode = misc_output & 0x01;
    return (port & 0xFFF0) == 0x3D0 ? colour_decode : !colour_decode;
}

uint8_t vga::read_crtc(void* device, uint16_t port) {
    vga& card = of(device);
    return card.crtc_decoded(port) ? read_pair(card.crtc, port) : 0xFF;
}

namespace {

// The CRTC registers that set which video memory each line reads.
bool steers_scan_out(uint8_t index) {
    switch (index) {
    case crtc_reg::overflow:
    case crtc_reg::maximum_scan_line:
    case crtc_reg::offset:
    case crtc_reg::underline_location:
    case crtc_reg::mode_control:
    case crtc_reg::line_compare: return true;
    default: return false;
    }
}

}  // namespace

void vga::before_crtc_write(uint8_t index) {
    if (!steers_scan_out(index)) return;
    touch();
    watch_everything();
}

void vga::write_crtc(void* device, uint16_t port, uint8_t value) {
    vga& card = of(device);
    if (!card.crtc_decoded(port)) return;
    if (port & 1) card.before_crtc_write(card.crtc.index);
    write_pair(card.crtc, port, value);
}

void vga::write_crtc_word(void* device, uint16_t port, uint16_t value) {
    vga& card = of(device);
    if (!card.crtc_decoded(port)) return;
    card.before_crtc_write(static_cast<uint8_t>(value));
    write_pair_word(card.crtc, value);
}

// Of the Sequencer only Clocking Mode (screen off) reaches the picture.
void vga::write_sequencer(void* device, uint16_t port, uint8_t value) {
    vga& card = of(device);
    if (port & 1 && card.sequencer.index == seq_reg::clocking_mode) card.touch();
    write_pair(card.sequencer, port, value);
}

void vga::write_sequencer_word(void* device, uint16_t, uint16_t value) {
    vga& card = of(device);
    if (static_cast<uint8_t>(value) == seq_reg::clocking_mode) card.touch();
    write_pair_word(card.sequencer, value);
}

// An index write too: its palette address source blanks the picture.
void vga::write_attribute(void* device, uint16_t, uint8_t value) {
    vga& card = of(device);
    card.touch();
    card.attribute.write(value);
    card.attribute_map_valid_ = false;
}

void vga::write_pel_mask(void* device, uint16_t, uint8_t value) {
    vga& card = of(device);
    card.touch();
    card.dac.pel_mask = value;
    card.colours_changed();
}

// The entry changes with its blue byte.
void vga::write_dac_data(void* device, uint16_t, uint8_t value) {
    vga& card = of(device);
    const bool stores = card.dac.cycle == 2;
    const uint8_t entry = card.dac.write_index;
    if (stores) card.touch();
    card.dac.write_data(value);
    if (stores) card.colours_changed(entry);
}

// Bit 3 vertical retrace, bit 0 display disabled; the read puts the
// Attribute Controller's flip-flop in the index state.
uint8_t vga::read_input_status_1(void* device, uint16_t port) {
    vga& card = of(device);
    if (!card.crtc_decoded(port)) return 0xFF;
    card.attribute.data_next = false;
    const uint64_t now_ns = card.clock_->now_ns;
    vga_timing::status_line& line = card.status_line_;
    if (now_ns < line.start_ns || now_ns >= line.end_ns) line = vga_timing::status_at(now_ns);
    return line.at(now_ns);
}

uint8_t vga::read_memory_in_general(uint16_t offset) {
    if (!graphics.window) return 0xFF;
    uint16_t address = offset;
    uint8_t plane = graphics.read_map();
    if (sequencer.chain4()) {
        plane = offset & 0x03;
        address = offset & 0xFFFC;
    } else if (graphics.odd_even_reads()) {
        plane = static_cast<uint8_t>((plane & 0x02) | (offset & 0x01));
        address = offset & 0xFFFE;
    }
    latch = memory[address];
    return read_result(latch, plane, graphics);
}

void vga::write_memory_in_general(uint16_t offset, uint8_t value) {
    if (!graphics.window) return;
    uint16_t address = offset;
    uint32_t enabled = sequencer.map_mask32;
    if (sequencer.chain4()) {
        enabled &= expand_nibble(static_cast<uint8_t>(1u << (offset & 0x03)));
        address = offset & 0xFFFC;
    } else if (sequencer.odd_even_writes()) {
        enabled &= expand_nibble(offset & 0x01 ? 0x0A : 0x05);
        address = offset & 0xFFFE;
    }
    store(address, enabled, write_planes(latch, value, graphics));
}

void vga::latch_start() {
    display_start = crtc.start_address();
    latched_preset_ = crtc.reg[crtc_reg::preset_row_scan];
}

void vga::vertical_sync(picture& out) {
    latch_start();
    stop_drawing();
    shown_colours(out.dac);
    out.colour_changes.clear();
    scan_out(out);
    kept_valid_ = false;
}

static_assert(sizeof(picture::dac) == sizeof(vga_dac::colour), "a picture's colours are the DAC's table");

bool vga::vertical_sync_kept(picture& out) {
    latch_start();
    stop_drawing();
    return scan_kept(out);
}

bool vga::scan_kept(picture& out) {
    bool changed = !out.colour_changes.empty();
    out.colour_changes.clear();
    if (dac.pel_mask == 0xFF) {
        // Every index shows its own entry: the table compares at once.
        if (std::memcmp(out.dac, dac.colour, sizeof out.dac) != 0) {
            std::memcpy(out.dac, dac.colour, sizeof out.dac);
            changed = true;
        }
    } else {
        for (unsigned i = 0; i < 256; ++i) {
            const uint8_t* colour = dac.colour[i & dac.pel_mask];
            if (std::memcmp(out.dac + 3 * i, colour, 3) != 0) {
                std::memcpy(out.dac + 3 * i, colour, 3);
                changed = true;
            }
        }
    }
    const scan_registers registers = current_scan_registers();
    bool rescan = !kept_valid_ || std::memcmp(&registers, &kept_registers_, sizeof registers) != 0;
    for (unsigned b = 0; b < block_count && !rescan; ++b) rescan = written_[b] & scanned_[b];
    std::memset(written_, 0, sizeof written_);
    if (rescan) {
        scan_out(out);
        kept_registers_ = registers;
        kept_valid_ = true;
    }
    return changed || rescan;
}

void vga::vertical_sync_unseen() {
    latch_start();
    stop_drawing();
    kept_valid_ = false;
}

void vga::begin_drawing(uint64_t frame, picture& out) {
    latch_start();
    drawing_ = true;
    drawn_picture_ = &out;
    drawn_ = 0;
    drawn_in_parts_ = false;
    frame_first_line_ = (frame + 1) * vga_timing::lines_per_frame;
    frame_first_ns_ = vga_timing::line_start_ns(frame_first_line_);
    mark_watched();
}

bool vga::finish_drawing() {
    if (!drawing_) return true;
    picture& out = *drawn_picture_;
    bool changed = true;
    if (drawn_in_parts_) {
        scan_to(beam_end);
        changed = std::memcmp(previous_pixels_.data(), out.pixels, sizeof out.pixels) != 0 ||
                  std::memcmp(previous_dac_, out.dac, sizeof previous_dac_) != 0 ||
                  !same_changes(previous_changes_, out.colour_changes);
        // The next picture is compared with nothing: it is scanned in full.
        kept_valid_ = false;
        std::memset(written_, 0, sizeof written_);
    } else {
        changed = scan_kept(out);
    }
    stop_drawing();
    return changed;
}

bool vga::same_changes(const std::vector<picture::colour_change>& a, const std::vector<picture::colour_change>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].position != b[i].position || a[i].index != b[i].index || std::memcmp(a[i].colour, b[i].colour, 3) != 0)
            return false;
    }
    return true;
}

void vga::stop_drawing() {
    if (!drawing_) return;
    // A picture left half drawn is no base for the next one.
    if (drawn_in_parts_) kept_valid_ = false;
    drawing_ = false;
    drawn_picture_ = nullptr;
    frame_first_ns_ = UINT64_MAX;
    std::memset(watched_, 0, sizeof watched_);
}

uint32_t vga::beam_position(uint64_t t_ns) const {
    if (t_ns <= frame_first_ns_) return 0;
    const uint64_t line = vga_timing::line_at(t_ns);
    if (line >= frame_first_line_ + vga_timing::displayed_lines) return beam_end;
    const uint64_t start_ns = vga_timing::line_start_ns(line);
    const uint64_t length_ns = vga_timing::line_start_ns(line + 1) - start_ns;
    // A line's 320 pixels take its first 80 of 100 character clocks: pixel
    // x begins at x / 400 of the line. Those begun before t are scanned.
    const uint64_t begun = ((t_ns - start_ns) * 400 + length_ns - 1) / length_ns;
    return static_cast<uint32_t>((line - frame_first_line_) * picture::width +
                                 std::min<uint64_t>(begun, picture::width));
}

void vga::catch_up() {
    const uint32_t target = beam_position(clock_->now_ns);
    if (target > drawn_) scan_to(target);
}

void vga::scan_to(uint32_t target) {
    picture& out = *drawn_picture_;
    if (!drawn_in_parts_) {
        // The first change while the frame is displayed: from here on the
        // picture is scanned as the beam goes, in the colours it began with.
        // The previous picture is kept to tell whether this one differs.
        drawn_in_parts_ = true;
        previous_pixels_.assign(out.pixels, out.pixels + sizeof out.pixels);
        std::memcpy(previous_dac_, out.dac, sizeof previous_dac_);
        previous_changes_ = out.colour_changes;
        shown_colours(out.dac);
        std::memcpy(frame_colours_, out.dac, sizeof frame_colours_);
        out.colour_changes.clear();
        std::memset(scanned_, 0, sizeof scanned_);
        row_ = first_row();
    }
    if (!attribute_map_valid_) update_attribute_map();
    while (drawn_ < target) {
        const unsigned line = drawn_ / picture::width;
        const unsigned x0 = drawn_ % picture::width;
        const unsigned x1 = target / picture::width == line ? target % picture::width : picture::width;
        scan_line(out, line, x0, x1, row_);
        drawn_ = line * picture::width + x1;
        if (x1 == picture::width) next_line(row_, line);
    }
}

void vga::touch_memory(uint16_t address) {
    if (address >= watched_first_ && address <= watched_last_) touch();
}

// The DAC, or the pel mask, changed: while the frame is displayed the
// indices whose colour now differs show the new one from the beam on.
void vga::colours_changed(int entry) {
    if (!drawing_ || !drawn_in_parts_ || drawn_ >= beam_end) return;
    const unsigned line = drawn_ / picture::width;
    const uint32_t position =
        line % 2 ? (line + 1) / 2 * picture::width : line / 2 * picture::width + drawn_ % picture::width;
    if (position >= picture::width * picture::height) return;
    std::vector<picture::colour_change>& changes = drawn_picture_->colour_changes;
    // Without a pel mask one entry changes one index.
    const bool one = entry >= 0 && dac.pel_mask == 0xFF;
    for (unsigned i = one ? static_cast<unsigned>(entry) : 0; i < (one ? entry + 1u : 256u); ++i) {
        const uint8_t* colour = dac.colour[i & dac.pel_mask];
        uint8_t* shown = frame_colours_ + 3 * i;
        if (std::memcmp(shown, colour, 3) == 0) continue;
        std::memcpy(shown, colour, 3);
        changes.push_back({position, static_cast<uint8_t>(i), {colour[0], colour[1], colour[2]}});
    }
}

void vga::shown_colours(uint8_t* table) const {
    for (unsigned i = 0; i < 256; ++i) std::memcpy(table + 3 * i, dac.colour[i & dac.pel_mask], 3);
}

// The blocks of video memory the frame reads with the registers as they
// are; a register change while it is displayed watches them all. Worked
// out again only when the registers the scan-out reads have changed.
void vga::mark_watched() {
    const scan_registers registers = current_scan_registers();
    if (!watch_valid_ || std::memcmp(&registers, &watch_registers_, sizeof registers) != 0) {
        watch_registers_ = registers;
        watch_valid_ = true;
        work_out_watched();
    }
    std::memcpy(watched_, watch_blocks_, sizeof watched_);
    watched_first_ = watch_first_;
    watched_last_ = watch_last_;
}

// Byte mode without substitutions (the unchained modes) reads one run of
// addresses a row; other mappings scatter, and are all watched.
void vga::work_out_watched() {
    const address_mapping address(crtc.reg);
    if (!address.identity()) {
        std::memset(watch_blocks_, 1, sizeof watch_blocks_);
        watch_first_ = 0;
        watch_last_ = 0xFFFF;
        return;
    }
    std::memset(watch_blocks_, 0, sizeof watch_blocks_);
    row_state row = first_row();
    bool contiguous = true;
    uint32_t first = UINT32_MAX, last = 0;
    for (unsigned line = 0; line < vga_timing::displayed_lines; ++line) {
        if (line % 2 == 0) {
            const uint32_t end = uint32_t{row.row_start} + fetches_per_row;
            if (end >= plane_size) contiguous = false;
            first = std::min<uint32_t>(first, row.row_start);
            last = std::max(last, end);
            watch_blocks_[row.row_start >> block_shift] = 1;
            watch_blocks_[(end & 0xFFFF) >> block_shift] = 1;
        }
        next_line(row, line);
    }
    watch_first_ = contiguous ? static_cast<uint16_t>(first) : 0;
    watch_last_ = contiguous ? static_cast<uint16_t>(last) : 0xFFFF;
}

void vga::watch_everything() {
    if (!drawing_) return;
    std::memset(watched_, 1, sizeof watched_);
    watched_first_ = 0;
    watched_last_ = 0xFFFF;
}

vga::scan_registers vga::current_scan_registers() const {
    scan_registers r;
    std::memcpy(r.crtc, crtc.reg, sizeof r.crtc);
    // The start address and preset row scan count as latched: a program
    // writes the next frame's while this one is drawn.
    r.crtc[crtc_reg::start_address_high] = 0;
    r.crtc[crtc_reg::start_address_low] = 0;
    r.crtc[crtc_reg::preset_row_scan] = 0;
    std::memcpy(r.attribute, attribute.reg, sizeof r.attribute);
    r.attribute_index = attribute.index & ac_reg::palette_address_source;
    r.clocking_mode = sequencer.reg[seq_reg::clocking_mode];
    r.start_low = static_cast<uint8_t>(display_start);
    r.start_high = static_cast<uint8_t>(display_start >> 8);
    r.preset = latched_preset_;
    return r;
}

// `count` plane addresses from `first` on, wrapping at the end of the
// planes, as pixel bytes (little-endian hosts only).
void vga::fetch_consecutive(uint16_t first, unsigned count, uint8_t* pixels) {
    const unsigned before_end = std::min(count, plane_size - first);
    std::memcpy(pixels, &memory[first], before_end * 4);
    for (unsigned b = first >> block_shift; b <= (first + before_end - 1) >> block_shift; ++b) scanned_[b] = 1;
    if (before_end == count) return;
    std::memcpy(pixels + before_end * 4, &memory[0], (count - before_end) * 4);
    for (unsigned b = 0; b <= (count - before_end - 1) >> block_shift; ++b) scanned_[b] = 1;
}

// A pixel's two nibbles each go through the palette registers (their low
// four bits), after the colour plane enable.
void vga::update_attribute_map() {
    const uint8_t planes = attribute.reg[ac_reg::colour_plane_enable] & 0x0F;
    attribute_identity_ = true;
    for (unsigned p = 0; p < 256; ++p) {
        attribute_map_[p] =
            static_cast<uint8_t>((attribute.reg[(p >> 4) & planes] & 0x0F) << 4 | (attribute.reg[p & planes] & 0x0F));
        attribute_identity_ = attribute_identity_ && attribute_map_[p] == p;
    }
    attribute_map_valid_ = true;
}

vga::row_state vga::first_row() const {
    row_state row;
    row.row_start = static_cast<uint16_t>(display_start + ((latched_preset_ >> 5) & 0x03));
    row.row_scan = latched_preset_ & 0x1F;
    return row;
}

// The end of displayed line `line`: the row address and row scan line of
// the next, by the registers as they are now.
void vga::next_line(row_state& row, unsigned line) const {
    if (line == crtc.line_compare()) {
        row.row_start = 0;
        row.row_scan = 0;
        row.repeated = false;
        row.panning_reset = attribute.reg[ac_reg::mode_control] & 0x20;
        return;
    }
    if (crtc.reg[crtc_reg::maximum_scan_line] & 0x80) {
        row.repeated = !row.repeated;
        if (row.repeated) return;
    }
    if (row.row_scan == (crtc.reg[crtc_reg::maximum_scan_line] & 0x1F)) {
        row.row_scan = 0;
        row.row_start = static_cast<uint16_t>(row.row_start + crtc.reg[crtc_reg::offset] * 2);
    } else {
        row.row_scan = static_cast<uint8_t>((row.row_scan + 1) & 0x1F);
    }
}

void vga::scan_out(picture& out) {
    std::memset(scanned_, 0, sizeof scanned_);
    update_attribute_map();
    row_state row = first_row();
    for (unsigned line = 0; line < vga_timing::displayed_lines; ++line) {
        scan_line(out, line, 0, picture::width, row);
        next_line(row, line);
    }
}

// The picture shows the even lines; an odd line repeats its row in the
// 320x200 mode and is not scanned.
void vga::scan_line(picture& out, unsigned line, unsigned x0, unsigned x1, const row_state& row) {
    if (line % 2) return;
    uint8_t* pixels = out.pixels + line / 2 * picture::width;
    const uint8_t mode = attribute.reg[ac_reg::mode_control];
    const bool graphics_8_bit = (mode & 0x41) == 0x41;
    if (!graphics_8_bit || !attribute.palette_source() || sequencer.screen_off()) {
        std::memset(pixels + x0, 0, x1 - x0);
        return;
    }
    const unsigned panning = row.panning_reset ? 0 : (attribute.reg[ac_reg::horizontal_panning] & 0x07) >> 1;
    const address_mapping address(crtc.reg);
    const bool unchanged = attribute_identity_;
    if (x0 != 0 || x1 != picture::width) {
        // Part of a line, pixel by pixel.
        const uint32_t row_bits = address.row_bits(row.row_scan);
        for (unsigned x = x0; x < x1; ++x) {
            const unsigned at_pixel = x + panning;
            const uint16_t at = address(static_cast<uint16_t>(row.row_start + at_pixel / 4), row_bits);
            scanned_[at >> block_shift] = 1;
            const uint8_t byte = static_cast<uint8_t>(memory[at] >> (8 * (at_pixel % 4)));
            pixels[x] = attribute_map_[byte];
        }
        return;
    }
    uint8_t fetched[(fetches_per_row + 1) * 4];
    const bool consecutive = little_endian && address.identity();
    if (consecutive && unchanged && panning == 0) {
        // The pixels are the planes' bytes in order: straight into the row.
        fetch_consecutive(row.row_start, fetches_per_row, pixels);
        return;
    }
    if (consecutive) {
        fetch_consecutive(row.row_start, fetches_per_row + 1, fetched);
    } else {
        const uint32_t row_bits = address.row_bits(row.row_scan);
        for (unsigned c = 0; c <= fetches_per_row; ++c) {
            const uint16_t at = address(static_cast<uint16_t>(row.row_start + c), row_bits);
            scanned_[at >> block_shift] = 1;
            const uint32_t planes_at = memory[at];
            fetched[4 * c + 0] = static_cast<uint8_t>(planes_at);
            fetched[4 * c + 1] = static_cast<uint8_t>(planes_at >> 8);
            fetched[4 * c + 2] = static_cast<uint8_t>(planes_at >> 16);
            fetched[4 * c + 3] = static_cast<uint8_t>(planes_at >> 24);
        }
    }
    if (unchanged)
        std::memcpy(pixels, fetched + panning, picture::width);
    else
        for (unsigned x = 0; x < picture::width; ++x) pixels[x] = attribute_map_[fetched[x + panning]];
}

}  // namespace pc
