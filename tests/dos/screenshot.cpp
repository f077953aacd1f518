#include "screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend_shared/colours.h"

namespace dosbox {

namespace {

const int width = pc::picture::width;
const int height = pc::picture::height;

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
        shot.palette.assign(256, rgb{0, 0, 0});
        for (int i = 0; i < count && i < 256; ++i)
            shot.palette[i] = rgb{colours[i].red, colours[i].green, colours[i].blue};
        for (int y = 0; y < height; ++y) shot.indices.insert(shot.indices.end(), rows[y], rows[y] + width);
    } else if (type == PNG_COLOR_TYPE_RGB && depth == 8 && shot.width == 2 * width && shot.height == 2 * height) {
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
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].red = static_cast<png_byte>(p.dac[3 * i] << 2 | p.dac[3 * i] >> 4);
        colours[i].green = static_cast<png_byte>(p.dac[3 * i + 1] << 2 | p.dac[3 * i + 1] >> 4);
        colours[i].blue = static_cast<png_byte>(p.dac[3 * i + 2] << 2 | p.dac[3 * i + 2] >> 4);
    }
    png_set_PLTE(png, info, colours, 256);
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(p.pixels + y * width);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// DOSBox widens a 6-bit DAC value to 8 bits by the credits' own rule.
uint8_t widen(uint8_t v) { return frontend::dac_to_8bit(v); }

}  // namespace dosbox
