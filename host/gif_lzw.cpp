#include "host/gif_lzw.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr int bits_per_pixel = 8;
constexpr int clear_code = 1 << bits_per_pixel;
constexpr int end_code = clear_code + 1;
constexpr int first_free_code = end_code + 1;

// How many bytes from `from` on, at most `limit`, equal `byte`.
int same_bytes(const uint8_t* from, int limit, uint8_t byte) {
    const uint64_t eight = byte * 0x0101010101010101u;
    int n = 0;
    for (uint64_t word; n + 8 <= limit && (std::memcpy(&word, from + n, 8), word == eight);) n += 8;
    while (n < limit && from[n] == byte) ++n;
    return n;
}

}  // namespace

gif_lzw_encoder::gif_lzw_encoder()
    : slots_(1u << slot_bits, empty_slot),
      slot_of_(code_limit + 1, 0),
      last_extension_(code_limit + 1, no_extension),
      run_length_(code_limit + 1, 0),
      run_byte_(code_limit + 1, 0),
      runs_(clear_code) {
    for (int byte = 0; byte < clear_code; ++byte) {
        run_length_[byte] = 1;
        run_byte_[byte] = static_cast<uint8_t>(byte);
        runs_[byte].assign(1, static_cast<uint16_t>(byte));
    }
}

void gif_lzw_encoder::reset_table() {
    for (int code = first_free_code; code < next_code_; ++code) {
        slots_[slot_of_[code]] = empty_slot;
        const int length = run_length_[code];
        if (length == 2) runs_[run_byte_[code]].resize(1);
    }
    std::fill(last_extension_.begin(), last_extension_.end(), no_extension);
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

void gif_lzw_encoder::put_byte(uint8_t byte) {
    if (block_[0] == 255) {
        out_->insert(out_->end(), block_, block_ + 256);
        block_[0] = 0;
    }
    block_[++block_[0]] = byte;
}

void gif_lzw_encoder::put_code(int code) {
    bit_buffer_ |= static_cast<uint32_t>(code) << bit_count_;
    bit_count_ += code_bits_;
    while (bit_count_ >= 8) {
        put_byte(static_cast<uint8_t>(bit_buffer_));
        bit_buffer_ >>= 8;
        bit_count_ -= 8;
    }
    // The width grows after the code that is written when the next code
    // no longer fits.
    if (next_code_ >= code_ceiling_) code_ceiling_ = 1 << ++code_bits_;
}

void gif_lzw_encoder::end_data() {
    while (bit_count_ > 0) {
        put_byte(static_cast<uint8_t>(bit_buffer_));
        bit_buffer_ >>= 8;
        bit_count_ -= 8;
    }
    bit_buffer_ = 0;
    bit_count_ = 0;
    if (block_[0] != 0) out_->insert(out_->end(), block_, block_ + block_[0] + 1);
    out_->push_back(0);
    block_[0] = 0;
}

void gif_lzw_encoder::encode(const uint8_t* pixels, int stride, int width, int height, std::vector<uint8_t>& out) {
    out_ = &out;
    out.push_back(bits_per_pixel);
    reset_table();
    put_code(clear_code);
    int current = width > 0 && height > 0 ? pixels[0] : -1;  // the code of the string matched so far
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        int x = y == 0 ? 1 : 0;
        while (x < width) {
            const uint8_t pixel = row[x];
            const int length = run_length_[current];
            if (length != 0 && run_byte_[current] == pixel) {
                // The match grows by one byte at a time through the run
                // codes for as long as the run and the table's runs last.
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
                // A run one longer than the longest so far (a shorter one
                // would have been found above).
                const bool run = length != 0 && run_byte_[current] == pixel;
                slots_[slot] = key << 12 | static_cast<uint32_t>(next_code_);
                slot_of_[next_code_] = static_cast<uint16_t>(slot);
                run_length_[next_code_] = static_cast<uint16_t>(run ? length + 1 : 0);
                run_byte_[next_code_] = pixel;
                if (run) runs_[pixel].push_back(static_cast<uint16_t>(next_code_));
                ++next_code_;
            }
            current = pixel;
        }
    }
    if (current >= 0) put_code(current);
    put_code(end_code);
    end_data();
    out_ = nullptr;
}

}  // namespace host
