/*
 * Reads DOSBox screenshot PNGs into a screenshot and writes emulated pictures as PNGs, both
 * through libpng. read_png accepts only 8-bit indexed files at the picture's size or 8-bit RGB
 * files at twice each dimension, filling indices and palette or pixels; any other shape fails with
 * a message. write_png and write_rgb_png point rows at memory they already hold and pass them to
 * write_rows, which opens, writes and closes the file in one call. dac_colour and through_rgb565
 * give the colours those files are compared with.
 */
#include "screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/colours.h"

namespace dosbox {

namespace {

const int width = pc::picture::width;
const int height = pc::picture::height;

// An 8-bit PNG of the given rows, with a palette of 256 colours or none.
bool write_rows(const char* path, int width, int height, int colour_type, png_color* palette,
                std::vector<png_bytep>& rows) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng jumps back here on any error in a later call, so the structures are destroyed and the
    // file closed before returning false.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // An RGB image passes no palette and so gets no PLTE chunk; an indexed one always gets 256
    // entries.
    if (palette) png_set_PLTE(png, info, palette, 256);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    // The result of fclose decides success, so a failed final flush is reported as failure.
    return std::fclose(file) == 0;
}

}  // namespace

bool read_png(const char* path, screenshot& shot, std::string& error) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        error = std::string(path) + ": cannot open: " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        std::fclose(file);
        error = "out of memory for libpng";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        error = std::string(path) + ": not a readable PNG file";
        return false;
    }
    png_init_io(png, file);
    // The identity transform keeps rows as stored, so the depth and colour type checked below are
    // the file's own; the rows belong to info and are freed with it.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    shot.width = static_cast<int>(png_get_image_width(png, info));
    shot.height = static_cast<int>(png_get_image_height(png, info));
    int depth = png_get_bit_depth(png, info);
    int type = png_get_color_type(png, info);
    png_bytepp rows = png_get_rows(png, info);
    bool ok = true;
    if (type == PNG_COLOR_TYPE_PALETTE && depth == 8 && shot.width == width && shot.height == height) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        shot.indexed = true;
        // Entries the file's PLTE lacks stay black, and any beyond 256 are ignored.
        shot.palette.assign(256, rgb{0, 0, 0});
        for (int i = 0; i < count && i < 256; ++i)
            shot.palette[i] = rgb{colours[i].red, colours[i].green, colours[i].blue};
        // Indices are appended row by row, width bytes each, to whatever shot.indices already
        // holds.
        for (int y = 0; y < height; ++y) shot.indices.insert(shot.indices.end(), rows[y], rows[y] + width);
    } else if (type == PNG_COLOR_TYPE_RGB && depth == 8 && shot.width == 2 * width && shot.height == 2 * height) {
        // Each RGB row holds 3 bytes per pixel, so pixel x reads bytes 3x, 3x+1 and 3x+2.
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                shot.pixels.push_back(rgb{rows[y][3 * x], rows[y][3 * x + 1], rows[y][3 * x + 2]});
    } else {
        error = std::string(path) + ": a " + std::to_string(shot.width) + "x" + std::to_string(shot.height) +
                " PNG of colour type " + std::to_string(type) + " and depth " + std::to_string(depth) +
                "; expected 320x200 indexed or 640x400 RGB, 8 bits";
        ok = false;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

bool write_png(const char* path, const pc::picture& p) {
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        rgb c = dac_colour(p, static_cast<uint8_t>(i));
        colours[i] = png_color{c.r, c.g, c.b};
    }
    std::vector<png_bytep> rows(height);
    // Rows point straight into p.pixels with a stride of width; the cast only fits libpng's
    // non-const row type.
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(p.pixels + y * width);
    return write_rows(path, width, height, PNG_COLOR_TYPE_PALETTE, colours, rows);
}

bool write_rgb_png(const char* path, int width, int height, const std::vector<rgb>& pixels) {
    // With no padding in rgb, each row is 3 * width contiguous bytes, as an RGB PNG row needs.
    static_assert(sizeof(rgb) == 3, "rows are passed to libpng as they lie in memory");
    std::vector<png_bytep> rows(height);
    // pixels must hold at least width * height entries.
    for (int y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(const_cast<rgb*>(&pixels[y * width]));
    return write_rows(path, width, height, PNG_COLOR_TYPE_RGB, nullptr, rows);
}

// DOSBox widens a 6-bit DAC value to 8 bits by the credits' own rule.
uint8_t widen(uint8_t v) { return frontend::dac_to_8bit(v); }

rgb dac_colour(const pc::picture& p, uint8_t index) {
    // The DAC keeps three values per colour in order, so index 5 reads dac[15], dac[16] and
    // dac[17].
    return rgb{widen(p.dac[3 * index]), widen(p.dac[3 * index + 1]), widen(p.dac[3 * index + 2])};
}

rgb through_rgb565(rgb c) {
    // Keeps the top 5, 6 and 5 bits, then widens each by repeating its top bits: red 200 gives 25,
    // then 200 | 6 = 206; green 200 gives 50, then 200 | 3 = 203.
    uint8_t r = c.r >> 3, g = c.g >> 2, b = c.b >> 3;
    return rgb{static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
               static_cast<uint8_t>(b << 3 | b >> 2)};
}

}  // namespace dosbox
