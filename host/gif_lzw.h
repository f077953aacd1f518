// The LZW-coded image data of a GIF frame with 8-bit indices: the minimum
// code size byte, the data sub-blocks and the empty block that ends them.
// The coding is the one giflib's encoder uses (greedy longest match, a
// clear code first, the code width growing once the next code needs it, a
// clear code and a fresh table when code 4095 would be assigned), so the
// bytes are those giflib writes; the table is a direct lookup instead of a
// hash, which makes it several times faster.
#ifndef HOST_GIF_LZW_H
#define HOST_GIF_LZW_H

#include <cstdint>
#include <vector>

namespace host {

class gif_lzw_encoder {
public:
    gif_lzw_encoder();

    // Appends the coded rectangle of `width` x `height` indices whose rows
    // start `stride` bytes apart.
    void encode(const uint8_t* pixels, int stride, int width, int height, std::vector<uint8_t>& out);

private:
    static constexpr int code_limit = 4095;  // assigning this code clears the table instead

    void reset_table();
    void put_code(int code);
    void put_byte(uint8_t byte);
    void end_data();

    std::vector<uint16_t> next_;    // (code << 8 | byte) -> the code of that string, 0 = none
    std::vector<uint32_t> key_of_;  // code -> its key in next_, to clear the table quickly
    int next_code_ = 0;             // the code the next new string gets
    int code_bits_ = 0;
    int code_ceiling_ = 0;  // 1 << code_bits_
    uint32_t bit_buffer_ = 0;
    int bit_count_ = 0;
    uint8_t block_[256] = {};  // length byte and up to 255 data bytes
    std::vector<uint8_t>* out_ = nullptr;
};

}  // namespace host

#endif
