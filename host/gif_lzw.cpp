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

}  // namespace

gif_lzw_encoder::gif_lzw_encoder()
    : slots_(1u << slot_bits, empty_slot),
      slot_of_(code_limit + 1, 0),
      last_extension_(code_limit + 1, no_extension),
      run_byte_(code_limit + 1, no_run),
      run_length_(code_limit + 1, 0),
      runs_(clear_code) {
    for (int byte = 0; byte < clear_code; ++byte) {
        run_byte_[byte] = static_cast<uint16_t>(byte);
        run_length_[byte] = 1;
        runs_[byte].assign(1, static_cast<uint16_t>(byte));
    }
}

void gif_lzw_encoder::reset_table() {
    for (int code = first_free_code; code < next_code_; ++code) {
        slots_[slot_of_[code]] = empty_slot;
        last_extension_[code] = no_extension;
        if (run_length_[code] == 2) runs_[run_byte_[code]].resize(1);
    }
    std::fill(last_extension_.begin(), last_extension_.begin() + clear_code, no_extension);
    next_code_ = first_free_code;
    code_bits_ = bits_per_pixel + 1;
    code_ceiling_ = 1 << code_bits_;
}

uint32_t gif_lzw_encoder::find_slot(uint32_t key) const {
    constexpr uint32_t mask = (1u << slot_bits) - 1;
    uint32_t slot = (key * 2654435761u) >> (32 - slot_bits);
    while (slots_[slot] != empty_slot && slots_[slot] >> 12 != key) slot = (slot + 1) & mask;
    return slot;
}

// data_ has room for every code of the picture and eight bytes more
// (encode() sees to it): the whole buffer is stored each time, and as many
// bytes as are complete are kept, without a branch on how many.
inline void gif_lzw_encoder::put_code(int code) {
    bit_buffer_ |= static_cast<uint64_t>(code) << bit_count_;
    bit_count_ += code_bits_;
    uint64_t bytes = bit_buffer_;  // its low byte first
    if (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__) bytes = __builtin_bswap64(bytes);
    std::memcpy(&data_[data_size_], &bytes, 8);
    data_size_ += static_cast<std::size_t>(bit_count_ >> 3);
    bit_buffer_ >>= bit_count_ & ~7;
    bit_count_ &= 7;
    // The width grows after the code that is written when the next code
    // no longer fits.
    if (next_code_ >= code_ceiling_) code_ceiling_ = 1 << ++code_bits_;
}

void gif_lzw_encoder::encode(const uint8_t* pixels, int stride, int width, int height, std::vector<uint8_t>& out) {
    // Room for every code, 12 bits at most: one a pixel at most, a clear
    // code now and then, the first and the end code.
    const std::size_t codes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2 + 4;
    if (data_.size() < codes * 12 / 8 + 16) data_.resize(codes * 12 / 8 + 16);
    data_size_ = 0;
    reset_table();
    put_code(clear_code);
    int current = width > 0 && height > 0 ? pixels[0] : -1;  // the code of the string matched so far
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        int x = y == 0 ? 1 : 0;
        while (x < width) {
            const uint8_t pixel = row[x];
            if (run_byte_[current] == pixel) {
                // The match grows by one byte at a time through the run
                // codes for as long as the run and the table's runs last.
                const int length = run_length_[current];
                const std::vector<uint16_t>& run = runs_[pixel];
                const int reach =
                    std::min(length + same_bytes(row + x, width - x, pixel), static_cast<int>(run.size()));
                if (reach > length) {
                    current = run[reach - 1];
                    x += reach - length;
                    continue;
                }
            }
            ++x;
            const uint32_t last = last_extension_[current];
            if (last >> 16 == pixel) {
                current = static_cast<int>(last & 0xFFFF);
                continue;
            }
            const uint32_t key = static_cast<uint32_t>(current) << 8 | pixel;
            const uint32_t slot = find_slot(key);
            if (slots_[slot] != empty_slot) {
                const int extended = static_cast<int>(slots_[slot] & 0xFFF);
                last_extension_[current] = static_cast<uint32_t>(pixel) << 16 | static_cast<uint32_t>(extended);
                current = extended;
                continue;
            }
            put_code(current);
            if (next_code_ >= code_limit) {
                put_code(clear_code);
                reset_table();
            } else {
                slots_[slot] = key << 12 | static_cast<uint32_t>(next_code_);
                slot_of_[next_code_] = static_cast<uint16_t>(slot);
                // A run one longer than the longest so far (a shorter one
                // would have been found above).
                if (run_byte_[current] == pixel) {
                    run_byte_[next_code_] = pixel;
                    run_length_[next_code_] = static_cast<uint16_t>(run_length_[current] + 1);
                    runs_[pixel].push_back(static_cast<uint16_t>(next_code_));
                } else {
                    run_byte_[next_code_] = no_run;
                    run_length_[next_code_] = 0;
                }
                ++next_code_;
            }
            current = pixel;
        }
    }
    if (current >= 0) put_code(current);
    put_code(end_code);

    // The rest of the bits, then the bytes in sub-blocks of at most 255
    // after a length byte each, and the empty block that ends them.
    if (bit_count_ > 0) data_[data_size_++] = static_cast<uint8_t>(bit_buffer_);
    bit_buffer_ = 0;
    bit_count_ = 0;
    out.push_back(bits_per_pixel);
    for (std::size_t done = 0; done < data_size_;) {
        const std::size_t length = std::min<std::size_t>(255, data_size_ - done);
        out.push_back(static_cast<uint8_t>(length));
        out.insert(out.end(), data_.begin() + static_cast<std::ptrdiff_t>(done),
                   data_.begin() + static_cast<std::ptrdiff_t>(done + length));
        done += length;
    }
    out.push_back(0);
}

}  // namespace host
