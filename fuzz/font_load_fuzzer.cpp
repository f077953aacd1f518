// libFuzzer harness: the input as crystal.fnt, decoded by the font format's
// codec as font::load decodes it and checked as the credits check it (a
// height of 0 cannot be shown), its outcome compared with the plain reading
// of the format (tests/font/font_reference). A font that decodes must encode
// into bytes that decode into the same store. A difference aborts, so
// libFuzzer keeps the input.
//
// The store lies in memory kept from input to input (fresh blocks each time
// cost more than the decoding, since every new page faults in); the part
// not yet filled is poisoned, so the sanitizer sees a write past the glyph
// being filled as it would past a block of its size.
#include <sanitizer/asan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "font/font_codec.h"
#include "tests/font/font_reference.h"

namespace {

// The largest store: 95 glyphs of 255 x 255 bytes.
constexpr std::size_t largest_store = FONT_GLYPHS * 255 * 255;

// A block of `capacity` bytes of which the first `used` are open to use.
class scratch {
public:
    explicit scratch(std::size_t capacity) : bytes_(new uint8_t[capacity]), used_(capacity) { use(0); }
    uint8_t* use(std::size_t used) {
        // Only the change: the whole block's shadow each time would cost
        // more than the store.
        if (used > used_)
            ASAN_UNPOISON_MEMORY_REGION(bytes_ + used_, used - used_);
        else
            ASAN_POISON_MEMORY_REGION(bytes_ + used, used_ - used);
        used_ = used;
        return bytes_;
    }

private:
    uint8_t* bytes_;  // never freed: it serves every input
    std::size_t used_;
};

// The file's glyphs one after the other into `store` (its size in
// `store_size`). Each glyph's bytes are opened to use when the unpacker
// reaches it, so a write past the glyph being filled is one past the open
// part, and a damaged file opens no more than its packets fill.
font_fault decode(const uint8_t* file, std::size_t size, scratch& store, std::size_t& store_size) {
    if (size < FONT_HEADER_SIZE) return {FONT_ENDS_IN_HEADER, 0};
    const BYTE height = file[0];
    const BYTE* widths = file + 1;
    const BYTE* packed = file + FONT_HEADER_SIZE;
    const std::size_t packed_size = size - FONT_HEADER_SIZE;
    if (packed_size < least_packed_length(height, widths)) return {FONT_TOO_SHORT, 0};
    std::size_t ends[FONT_GLYPHS];  // where each glyph ends in the store
    store_size = 0;
    for (int i = 0; i < FONT_GLYPHS; ++i) ends[i] = store_size += glyph_size(widths[i], height);
    uint8_t* bytes = store.use(0);
    BYTE* glyphs[FONT_GLYPHS] = {};
    font_unpacker unpacker(height, widths, glyphs);
    for (std::size_t used = 0; used < packed_size && !unpacker.complete() && !unpacker.overrun();) {
        const WORD glyph = unpacker.glyph();
        glyphs[glyph] = bytes + ends[glyph] - glyph_size(widths[glyph], height);
        store.use(ends[glyph]);
        used += unpacker.unpack(packed + used, packed_size - used);
    }
    if (unpacker.complete()) store.use(store_size);  // glyphs of 0 bytes at the end
    return unpacker.fault();
}

// The longest packing of a store: a literal's control byte per 128 bytes
// and one per glyph more.
constexpr std::size_t longest_file(std::size_t store_size) {
    return FONT_HEADER_SIZE + store_size + store_size / 128 + FONT_GLYPHS;
}

// The file of the header and the store, packed glyph by glyph; its size.
std::size_t encode(const uint8_t* header, const uint8_t* store, std::size_t store_size, scratch& file) {
    uint8_t* out = file.use(longest_file(store_size));
    std::size_t size = FONT_HEADER_SIZE;
    __builtin_memcpy(out, header, FONT_HEADER_SIZE);
    for (int i = 0; i < FONT_GLYPHS; ++i) {
        const WORD glyph_bytes = glyph_size(header[1 + i], header[0]);
        for (WORD position = 0; position < glyph_bytes;) {
            const font_packet packet = next_packet(store, glyph_bytes, position);
            write_packet(packet, store + position, out + size);
            size += packet_length(packet);
            position = WORD(position + packet.wCount);
        }
        store += glyph_bytes;
    }
    file.use(size);
    return size;
}

}  // namespace

// Each input's blocks are freed when it ends. In the sanitizer's default
// quarantine of 256 MB every new block lands on pages never touched, whose
// faults cost more than the decoding; 16 MB still hold the blocks of the last
// few thousand inputs, so a use after free is caught as before.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace {

[[noreturn]] void differs(const char* what, const std::string& said, const std::string& expected) {
    std::fprintf(stderr, "font_load: %s\n  said:     %s\n  expected: %s\n", what, said.c_str(), expected.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static font_test::load_outcome expected;
    static scratch store(largest_store), file(longest_file(largest_store)), again(largest_store);
    font_test::reference_load(data, size, "", expected);
    std::size_t store_size = 0;
    font_fault fault = decode(data, size, store, store_size);
    if (fault.Kind == FONT_NO_FAULT && data[0] == 0) fault = {FONT_CANNOT_BE_SHOWN, 0};
    std::string refusal;
    if (fault.Kind != FONT_NO_FAULT) {
        char text[64];
        describe_font_fault(fault, text, sizeof text);
        refusal = std::string("Font file crystal.fnt ") + text + "\n\n";
    }
    if (refusal != expected.console)
        differs("the codec's verdict differs from the format's", refusal, expected.console);
    if (!refusal.empty()) return 0;
    const uint8_t* decoded = store.use(store_size);
    if (store_size != expected.glyphs.size() || __builtin_memcmp(decoded, expected.glyphs.data(), store_size) != 0)
        differs("the codec decoded another store", "", "");
    const std::size_t file_size = encode(data, decoded, store_size, file);
    std::size_t again_size = 0;
    if (decode(file.use(file_size), file_size, again, again_size).Kind != FONT_NO_FAULT || again_size != store_size ||
        __builtin_memcmp(again.use(again_size), decoded, store_size) != 0)
        differs("encoded and decoded again, the store differs", "", "");
    return 0;
}
