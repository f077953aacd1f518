// A plain reading of the font file format, written apart from its codec and
// from the font module, for the fuzzers to compare them with: the store the
// credits get from a file (font::load, then require_height), or the message
// and exit status 1 they end with.
#ifndef TESTS_FONT_FONT_REFERENCE_H
#define TESTS_FONT_FONT_REFERENCE_H

#include <cstdint>
#include <string>
#include <vector>

namespace font_test {

using bytes = std::vector<uint8_t>;

struct load_outcome {
    int status = 0;
    std::string console;
    bytes height_and_widths;
    bytes glyphs;  // the 95 glyphs' bytes one after the other

    bool operator==(const load_outcome& other) const {
        return status == other.status && console == other.console && height_and_widths == other.height_and_widths &&
               glyphs == other.glyphs;
    }
};

// The file of `size` bytes at `file` as crystal.fnt: a refusal's console
// output is the message, a blank line and `signature`. `outcome` is
// overwritten, its blocks reused.
void reference_load(const uint8_t* file, std::size_t size, const std::string& signature, load_outcome& outcome);

}  // namespace font_test

#endif
