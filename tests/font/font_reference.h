// A font file loaded two ways, for the fuzzers: by the font module as the
// credits load it (font::load, then require_height) on the emulated PC, and
// by a plain reading of the format with the same checks in the same order.
// The two outcomes must be equal: the same store, or the same message and
// exit status 1.
#ifndef TESTS_FONT_FONT_REFERENCE_H
#define TESTS_FONT_FONT_REFERENCE_H

#include <string>
#include <vector>

#include "tests/font/font_test_support.h"

namespace font_test {

struct load_outcome {
    int status = 0;
    std::string console;
    bytes height_and_widths;
    std::vector<bytes> glyphs;

    bool operator==(const load_outcome& other) const {
        return status == other.status && console == other.console && height_and_widths == other.height_and_widths &&
               glyphs == other.glyphs;
    }
};

load_outcome reference_load(const bytes& file);

// Writes the file as crystal.fnt into `directory`, loads it on `pc` (whose
// DOS directory that is) as the credits do and draws the top and bottom
// glyph rows of every character, so that a sanitizer sees every byte of the
// store that drawing can reach. A machine may serve many loads.
load_outcome module_load(program_machine& pc, const temp_directory& directory, const bytes& file);

}  // namespace font_test

#endif
