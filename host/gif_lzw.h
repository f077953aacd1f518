// The LZW-coded image data of a GIF frame with 8-bit indices: the minimum
// code size byte, the data sub-blocks and the empty block that ends them.
// The coding is the one giflib's encoder uses (greedy longest match, a
// clear code first, the code width growing once the next code needs it, a
// clear code and a fresh table when code 4095 would be assigned), so the
// bytes are those giflib writes. The table is a hash small enough to stay
// in the processor's nearest caches, with two shortcuts that find the same
// matches sooner: each string remembers the string it was extended to last,
// and a run of one byte goes straight to the longest run of that byte the
// table holds.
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

    // The table: (code << 8 | byte) -> the code of that string, in open
    // addressing over twice as many slots as there are codes.
    static constexpr int slot_bits = 13;
    static constexpr uint32_t empty_slot = UINT32_MAX;
    uint32_t find_slot(uint32_t key) const;  // the key's slot, or the empty one where it would go
    std::vector<uint32_t> slots_;            // key << 12 | code, or empty_slot
    std::vector<uint16_t> slot_of_;          // code -> its slot, to clear the table quickly
    // code -> the byte and code (byte << 16 | code) of the string that code
    // was extended to last: the repeats of a picture find it here at once.
    static constexpr uint32_t no_extension = UINT32_MAX;  // matches no byte
    std::vector<uint32_t> last_extension_;
    // Runs: a code whose string is n times one byte has that byte as its
    // run_byte_ (others have no_run) and n as its run_length_, and
    // runs_[byte][n - 1] is the code of n times that byte, as far as the
    // table holds them.
    static constexpr uint16_t no_run = 0x100;  // matches no byte
    std::vector<uint16_t> run_byte_;
    std::vector<uint16_t> run_length_;
    std::vector<std::vector<uint16_t>> runs_;
    int next_code_ = 0;  // the code the next new string gets
    int code_bits_ = 0;
    int code_ceiling_ = 0;  // 1 << code_bits_
    // The codes, least significant bit first: whole bytes go to data_,
    // which is cut into the GIF's sub-blocks at the end.
    uint64_t bit_buffer_ = 0;
    int bit_count_ = 0;
    std::vector<uint8_t> data_;
    std::size_t data_size_ = 0;
};

}  // namespace host

#endif
