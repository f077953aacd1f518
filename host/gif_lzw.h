// The LZW-coded image data of a GIF frame with 8-bit indices: the minimum
// code size byte, the data sub-blocks and the empty block that ends them.
// The coding is the one giflib's encoder uses (greedy longest match, a
// clear code first, the code width growing once the next code needs it, a
// clear code and a fresh table when code 4095 would be assigned), so the
// bytes are those giflib writes. The table is a hash small enough to stay
// in the processor's nearest caches, with two shortcuts that find the same
// matches sooner: each string remembers the string it was extended to last,
// and a run of one byte is taken whole, through the table's runs of that
// byte.
#ifndef HOST_GIF_LZW_H
#define HOST_GIF_LZW_H

#include <cstdint>
#include <memory>
#include <vector>

namespace host {

class gif_lzw_encoder {
public:
    gif_lzw_encoder();
    ~gif_lzw_encoder();

    // Appends the coded rectangle of `width` x `height` indices whose rows
    // start `stride` bytes apart.
    void encode(const uint8_t* pixels, int stride, int width, int height, std::vector<uint8_t>& out);

private:
    static constexpr int code_limit = 4095;  // assigning this code clears the table instead

    // What a step from a code needs, together, so that one load serves it.
    static constexpr uint32_t no_extension = UINT32_MAX;  // matches no byte
    static constexpr uint16_t no_run = 0x100;             // matches no byte
    struct code_state {
        // The byte and code (byte << 16 | code) of the string this code was
        // extended to last: the repeats of a picture find it here at once.
        uint32_t last_extension = no_extension;
        // A code whose string is n times one byte has that byte as its
        // run_byte (others have no_run) and n as its run_length.
        uint16_t run_byte = no_run;
        uint16_t run_length = 0;
    };

    // The table, in one block at a fixed place, so that the coding loop
    // keeps a single pointer to it.
    static constexpr int slot_bits = 13;
    static constexpr uint32_t empty_slot = UINT32_MAX;
    static constexpr uint16_t unused_slot = 1u << slot_bits;  // an extra slot, which no key uses
    struct table {
        table();
        // (code << 8 | byte) -> the code of that string, as key << 12 | code
        // or empty_slot, in open addressing over twice as many slots as
        // there are codes; and unused_slot, the slot of the codes that only
        // the runs below find.
        uint32_t slots[(1u << slot_bits) + 1];
        uint16_t slot_of[code_limit + 1];  // code -> its slot, to clear the table quickly
        code_state codes[code_limit + 1];
        // runs[byte][n - 1] is the code of n times that byte, as far as the
        // table holds them.
        std::vector<uint16_t> runs[256];
        int next_code;  // the code the next new string gets

        void clear();
        uint32_t find_slot(uint32_t key) const;  // the key's slot, or the empty one where it would go
    };
    std::unique_ptr<table> table_;
    std::vector<uint8_t> data_;  // the codes of a picture, before they are cut into sub-blocks
};

}  // namespace host

#endif
