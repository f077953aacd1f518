#include "host/gif_lzw.h"

namespace host {

namespace {

constexpr int bits_per_pixel = 8;
constexpr int clear_code = 1 << bits_per_pixel;
constexpr int end_code = clear_code + 1;
constexpr int first_free_code = end_code + 1;

}  // namespace

gif_lzw_encoder::gif_lzw_encoder() : next_((code_limit + 1) << 8, 0), key_of_(code_limit + 1, 0) {}

void gif_lzw_encoder::reset_table() {
    for (int code = first_free_code; code < next_code_; ++code) next_[key_of_[code]] = 0;
    next_code_ = first_free_code;
    code_bits_ = bits_per_pixel + 1;
    code_ceiling_ = 1 << code_bits_;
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
        for (int x = y == 0 ? 1 : 0; x < width; ++x) {
            const uint8_t pixel = row[x];
            const uint32_t key = static_cast<uint32_t>(current) << 8 | pixel;
            if (next_[key] != 0) {
                current = next_[key];
                continue;
            }
            put_code(current);
            current = pixel;
            if (next_code_ >= code_limit) {
                put_code(clear_code);
                reset_table();
            } else {
                next_[key] = static_cast<uint16_t>(next_code_);
                key_of_[next_code_++] = key;
            }
        }
    }
    if (current >= 0) put_code(current);
    put_code(end_code);
    end_data();
    out_ = nullptr;
}

}  // namespace host
