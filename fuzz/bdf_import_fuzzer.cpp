// libFuzzer harness: the input as the BDF file of `fonttool import-bdf`. A
// font it imports must be one the font file can hold; a refusal must be one
// line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/bdf_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fonttools::font_image font;
    std::vector<std::string> warnings;
    std::string error;
    if (!fonttools::import_bdf_text("font.bdf", text, 0xA0, font, warnings, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) {
            std::fprintf(stderr, "bdf_import: a refusal is not one line: \"%s\"\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    bool holds = font.height >= 1 && font.height <= 255;
    for (int i = 0; i < fonttools::glyph_count; ++i)
        holds = holds && font.widths[i] >= 0 && font.widths[i] <= 255 &&
                font.glyphs[i].size() == std::size_t(font.widths[i]) * std::size_t(font.height);
    if (!holds) {
        std::fprintf(stderr, "bdf_import: the imported font does not fit the format (height %d)\n", font.height);
        std::abort();
    }
    return 0;
}
