#include "host/gif_lzw.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr int bits_per_pixel = 8;
constexpr int clear_code = 1 << bits_per_pixel;
constexpr int end_code = clear_code + 1;
constexpr int first_free_code = end_code + 1;

// How many bytes from `from` on, at most `limit`, equal `byte`: eight at
// a time, the first that differs found in the word that holds it.
int same_bytes(const uint8_t* from, int limit, uint8_t byte) {
    constexpr bool little_endian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    const uint64_t eight = byte * 0x0101010101010101u;
    int n = 0;
    for (; n + 8 <= limit; n += 8) {
        uint64_t word;
        std::memcpy(&word, from + n, 8);
        if (const uint64_t differ = word ^ eight)
            return n + (little_endian ? __builtin_ctzll(differ) : __builtin_clzll(differ)) / 8;
    }
    while (n < limit && from[n] == byte) ++n;
    return n;
}

// The codes, least significant bit first, into a buffer with room for every
// code of the picture and eight bytes more: the whole word is stored each
// time, and as many bytes as are complete are kept, without a branch on how
// many. Kept in the coding loop's own variables, which the compiler can
// hold in registers.
struct code_writer {
    uint8_t* out;
    uint64_t bits = 0;
    int count = 0;
    int width = bits_per_pixel + 1;
    int ceiling = 1 << width;

    // The width grows after the code that is written when the next code
    // to be assigned no longer fits.
    void put(int code, int next_code) {
        bits |= static_cast<uint64_t>(code) << count;
        count += width;
        uint64_t bytes = bits;  // its low byte first
        if (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__) bytes = __builtin_bswap64(bytes);
        std::memcpy(out, &bytes, 8);
        out += count >> 3;
        bits >>= count & ~7;
        count &= 7;
        if (next_code >= ceiling) ceiling = 1 << ++width;
    }

    void restart() {
        width = bits_per_pixel + 1;
        ceiling = 1 << width;
    }

    // The end of the data, with the last bits.
    uint8_t* finish() {
        if (count > 0) *out++ = static_cast<uint8_t>(bits);
        return out;
    }
};

}  // namespace

gif_lzw_encoder::table::table() : next_code(first_free_code) {
    std::fill(std::begin(slots), std::end(slots), empty_slot);
    std::fill(std::begin(slot_of), std::end(slot_of), 0);
    for (int byte = 0; byte < clear_code; ++byte) {
        codes[byte].run_byte = static_cast<uint16_t>(byte);
        codes[byte].run_length = 1;
        runs[byte].assign(1, static_cast<uint16_t>(byte));
    }
}

void gif_lzw_encoder::table::clear() {
    for (int code = first_free_code; code < next_code; ++code) {
        slots[slot_of[code]] = empty_slot;
        codes[code].last_extension = no_extension;
    }
    for (int byte = 0; byte < clear_code; ++byte) {
        codes[byte].last_extension = no_extension;
        runs[byte].resize(1);
    }
    next_code = first_free_code;
}

uint32_t gif_lzw_encoder::table::find_slot(uint32_t key) const {
    constexpr uint32_t mask = (1u << slot_bits) - 1;
    uint32_t slot = (key * 2654435761u) >> (32 - slot_bits);
    while (slots[slot] != empty_slot && slots[slot] >> 12 != key) slot = (slot + 1) & mask;
    return slot;
}

gif_lzw_encoder::gif_lzw_encoder() : table_(std::make_unique<table>()) {}

gif_lzw_encoder::~gif_lzw_encoder() = default;

void gif_lzw_encoder::encode(const uint8_t* pixels, int stride, int width, int height, std::vector<uint8_t>& out) {
    // Room for every code, 12 bits at most: one a pixel at most, a clear
    // code now and then, the first and the end code.
    const std::size_t codes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2 + 4;
    if (data_.size() < codes * 12 / 8 + 16) data_.resize(codes * 12 / 8 + 16);
    table& t = *table_;
    t.clear();
    code_writer writer{data_.data()};
    writer.put(clear_code, t.next_code);
    // Writes the code of the match; false when the table is full, which is
    // then cleared instead of being given the match one byte longer.
    auto end_match = [&](int code) {
        writer.put(code, t.next_code);
        if (t.next_code < code_limit) return true;
        writer.put(clear_code, t.next_code);
        t.clear();
        writer.restart();
        return false;
    };
    int current = width > 0 && height > 0 ? pixels[0] : -1;  // the code of the string matched so far
    for (int y = 0; y < height; ++y) {
        const uint8_t* at = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        const uint8_t* const end = at + width;
        if (y == 0) ++at;
        while (at < end) {
            const uint8_t pixel = *at;
            code_state& state = t.codes[current];
            if (state.run_byte == pixel) {
                // The match is a run of the pixel, and the run goes on: it
                // is taken whole. As long as it is longer than any run the
                // table holds, the longest goes out and the table gets one
                // a byte longer; the rest is the match.
                int length = state.run_length + same_bytes(at, static_cast<int>(end - at), pixel);
                at += length - state.run_length;
                const std::vector<uint16_t>& run = t.runs[pixel];
                while (length > static_cast<int>(run.size())) {
                    const int longest = static_cast<int>(run.size());
                    if (end_match(run[longest - 1])) {
                        code_state& added = t.codes[t.next_code];
                        added.run_byte = pixel;
                        added.run_length = static_cast<uint16_t>(longest + 1);
                        t.runs[pixel].push_back(static_cast<uint16_t>(t.next_code));
                        t.slot_of[t.next_code++] = unused_slot;
                    }
                    length -= longest;
                }
                current = run[length - 1];
                continue;
            }
            ++at;
            const uint32_t last = state.last_extension;
            if (last >> 16 == pixel) {
                current = static_cast<int>(last & 0xFFFF);
                continue;
            }
            const uint32_t key = static_cast<uint32_t>(current) << 8 | pixel;
            const uint32_t slot = t.find_slot(key);
            if (t.slots[slot] != empty_slot) {
                const uint32_t extended = t.slots[slot] & 0xFFF;
                state.last_extension = static_cast<uint32_t>(pixel) << 16 | extended;
                current = static_cast<int>(extended);
                continue;
            }
            if (end_match(current)) {
                t.slots[slot] = key << 12 | static_cast<uint32_t>(t.next_code);
                code_state& added = t.codes[t.next_code];
                added.run_byte = no_run;
                added.run_length = 0;
                t.slot_of[t.next_code++] = static_cast<uint16_t>(slot);
            }
            current = pixel;
        }
    }
    if (current >= 0) writer.put(current, t.next_code);
    writer.put(end_code, t.next_code);
    const std::size_t size = static_cast<std::size_t>(writer.finish() - data_.data());

    // The bytes in sub-blocks of at most 255 after a length byte each, and
    // the empty block that ends them.
    out.push_back(bits_per_pixel);
    for (std::size_t done = 0; done < size;) {
        const std::size_t length = std::min<std::size_t>(255, size - done);
        out.push_back(static_cast<uint8_t>(length));
        out.insert(out.end(), data_.begin() + static_cast<std::ptrdiff_t>(done),
                   data_.begin() + static_cast<std::ptrdiff_t>(done + length));
        done += length;
    }
    out.push_back(0);
}

}  // namespace host
