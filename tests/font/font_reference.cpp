/*
 * Decodes a font file as the credits should see it: a 96-byte header of height and 95 widths, then
 * each glyph packed on its own in packets where control 0x80 is skipped, a control below 0x80
 * copies control + 1 literal bytes and one above 0x80 repeats the next byte 257 - control times.
 * Every refusal goes through refused, which sets status 1, builds the console text and empties
 * both stores, so a reused outcome never keeps stale bytes; success leaves the header copy and all
 * glyph bytes in order.
 */
#include "tests/font/font_reference.h"

namespace font_test {
namespace {

const int glyph_count = 95;

void refused(const std::string& fault, const std::string& signature, load_outcome& result) {
    result.status = 1;
    result.console = "Font file crystal.fnt " + fault + "\n\n" + signature;
    result.height_and_widths.clear();
    result.glyphs.clear();
}

void ends_inside(int glyph, const std::string& signature, load_outcome& result) {
    refused("is damaged: it ends inside glyph " + std::to_string(glyph), signature, result);
}

}  // namespace

void reference_load(const uint8_t* file, std::size_t size, const std::string& signature, load_outcome& result) {
    if (size < 96) return refused("is damaged: it ends inside its header", signature, result);
    // Each glyph is packed on its own, and a packet of two bytes makes at
    // most 128 of its bytes: a shorter file cannot hold the glyphs.
    std::size_t least = 0;
    // Worked example: height 10 and width 30 give 300 bytes, which need at least (300 + 127) / 128
    // = 3 packets of two bytes, so 6 bytes; this runs before decoding, so such a file gets this
    // message rather than one naming a glyph.
    for (int glyph = 0; glyph < glyph_count; ++glyph)
        least += 2 * ((std::size_t(file[0]) * file[1 + glyph] + 127) / 128);
    if (size - 96 < least)
        return refused("is damaged: it is too short for the glyphs its header gives", signature, result);
    result.status = 0;
    result.console.clear();
    result.height_and_widths.assign(file, file + 96);
    bytes& pixels = result.glyphs;
    pixels.clear();
    std::size_t position = 96;
    for (int glyph = 0; glyph < glyph_count; ++glyph) {
        // end marks where this glyph stops in the flat store; a width or height of 0 makes end
        // equal the current size, so no packet is read for that glyph.
        const std::size_t end = pixels.size() + std::size_t(file[0]) * file[1 + glyph];
        while (pixels.size() < end) {
            if (position >= size) return ends_inside(glyph, signature, result);
            uint8_t control = file[position++];
            if (control == 0x80) continue;
            std::size_t count = control > 0x80 ? 257u - control : control + 1u;
            // A packet may not carry bytes past its glyph: a run of 5 with 3 bytes left is refused
            // rather than spilled into the next glyph.
            if (count > end - pixels.size())
                return refused("is damaged: glyph " + std::to_string(glyph) + " overruns its size", signature, result);
            if (control > 0x80) {
                if (position >= size) return ends_inside(glyph, signature, result);
                pixels.insert(pixels.end(), count, file[position++]);
            } else {
                if (position + count > size) return ends_inside(glyph, signature, result);
                pixels.insert(pixels.end(), file + position, file + position + count);
                position += count;
            }
        }
    }
    // The credits draw a line one glyph row a frame: a font without rows
    // cannot be shown.
    if (file[0] == 0) refused("cannot be shown: its glyphs are 0 pixels high", signature, result);
}

}  // namespace font_test
