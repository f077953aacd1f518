// libFuzzer harness: the glyph sheet of `fonttool pack`, read as an indexed
// image within the glyph sheet's largest size and then as a sheet. A sheet
// that reads must lay out again into the image it came from, once its cells
// are as wide as its widest glyph needs.
//
// Two kinds of input reach the reader:
// - a PNG file (it starts with the PNG signature). Mutations seldom keep a
//   chunk's checksum right, and libpng refuses a chunk whose checksum is
//   wrong before it looks inside; the harness puts every checksum right
//   first, so that the mutated header, palette and image data are read;
// - any other input is an image already decoded: width and height (two
//   bytes each, low byte first), then the pixels row by row (missing ones
//   are 0). Mutations of it make the layouts that the sheet reader checks,
//   which mutations of compressed image data hardly ever make.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/glyph_sheet.h"
#include "tools/indexed_png.h"

namespace {

const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t big_endian(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// Each whole chunk's CRC, over its type and data, made right.
void fix_checksums(std::vector<uint8_t>& png) {
    for (std::size_t chunk = sizeof png_signature; chunk + 12 <= png.size();) {
        const uint32_t length = big_endian(&png[chunk]);
        if (length > png.size() - chunk - 12) return;
        const uint32_t crc = static_cast<uint32_t>(crc32(0, &png[chunk + 4], length + 4));
        uint8_t* stored = &png[chunk + 8 + length];
        for (int i = 0; i < 4; ++i) stored[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        chunk += 12 + length;
    }
}

bool read_png(const uint8_t* data, std::size_t size, fonttools::indexed_image& sheet) {
    std::vector<uint8_t> png(data, data + size);
    fix_checksums(png);
    std::FILE* file = fmemopen(png.data(), png.size(), "rb");
    if (!file) return false;
    std::string error;
    const bool read = fonttools::read_indexed_png(file, "sheet.png", fonttools::sheet_max_width,
                                                  fonttools::sheet_max_height, sheet, error);
    std::fclose(file);
    return read;
}

bool read_decoded(const uint8_t* data, std::size_t size, fonttools::indexed_image& sheet) {
    if (size < 4) return false;
    const int width = data[0] | data[1] << 8;
    const int height = data[2] | data[3] << 8;
    if (width > fonttools::sheet_max_width || height > fonttools::sheet_max_height) return false;
    sheet = fonttools::indexed_image(width, height);
    std::copy_n(data + 4, std::min(sheet.pixels.size(), size - 4), sheet.pixels.begin());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fonttools::indexed_image sheet;
    const bool png = size >= sizeof png_signature && std::memcmp(data, png_signature, sizeof png_signature) == 0;
    if (!(png ? read_png(data, size, sheet) : read_decoded(data, size, sheet))) return 0;
    fonttools::font_image font;
    std::string error;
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
