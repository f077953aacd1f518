// libFuzzer harness: the input as the PNG file of `fonttool pack`, read as an
// indexed image within the glyph sheet's largest size and then as a sheet.
// A sheet that reads must lay out again into the image it came from, once
// its cells are as wide as its widest glyph needs.
#include <cstdio>
#include <cstdlib>

#include "tools/glyph_sheet.h"
#include "tools/indexed_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    fonttools::indexed_image sheet;
    std::string error;
    const bool read = fonttools::read_indexed_png(file, "sheet.png", fonttools::sheet_max_width,
                                                  fonttools::sheet_max_height, sheet, error);
    std::fclose(file);
    if (!read) return 0;
    fonttools::font_image font;
    if (!fonttools::read_sheet(sheet, "sheet.png", font, error)) return 0;
    fonttools::font_image back;
    if (!fonttools::read_sheet(fonttools::make_sheet(font), "again.png", back, error) || back.height != font.height ||
        back.widths != font.widths || back.glyphs != font.glyphs) {
        std::fprintf(stderr, "glyph_sheet: the font read from the sheet does not survive a new sheet: %s\n",
                     error.c_str());
        std::abort();
    }
    return 0;
}
