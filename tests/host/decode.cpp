#include "decode.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace test {

gif_file decode_gif(const std::string& path) {
    gif_file result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        ADD_FAILURE() << path << ": " << GifErrorString(error);
        return result;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return result;
    }
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    result.aspect_byte = gif->AspectByte;
    std::vector<uint8_t> indices(static_cast<std::size_t>(gif->SWidth * gif->SHeight), 0);
    std::vector<uint8_t> rgb(indices.size() * 3, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        GraphicsControlBlock control{};
        control.DelayTime = -1;
        DGifSavedExtensionToGCB(gif, i, &control);
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                uint8_t index = image.RasterBits[y * desc.Width + x];
                std::size_t at = static_cast<std::size_t>((desc.Top + y) * gif->SWidth + desc.Left + x);
                indices[at] = index;
                rgb[at * 3] = colours->Colors[index].Red;
                rgb[at * 3 + 1] = colours->Colors[index].Green;
                rgb[at * 3 + 2] = colours->Colors[index].Blue;
            }
        }
        result.frames.push_back({desc.Left, desc.Top, desc.Width, desc.Height, desc.ColorMap != nullptr,
                                 control.DelayTime, control.DisposalMode, indices, rgb});
    }
    DGifCloseFile(gif, &error);
    return result;
}

namespace {

// The libpng part stays free of C++ objects that a longjmp would skip.
bool read_png(FILE* file, png_file& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.bit_depth = png_get_bit_depth(png, info);
    out.colour_type = png_get_color_type(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries)) {
        out.palette.resize(static_cast<std::size_t>(entries) * 3);
        for (int i = 0; i < entries; ++i) {
            out.palette[i * 3] = palette[i].red;
            out.palette[i * 3 + 1] = palette[i].green;
            out.palette[i * 3 + 2] = palette[i].blue;
        }
    }
    out.indices.resize(png_get_rowbytes(png, info) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y) png_read_row(png, &out.indices[y * png_get_rowbytes(png, info)], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

png_file decode_png(const std::string& path) {
    png_file result;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        ADD_FAILURE() << path << ": cannot open";
        return result;
    }
    if (!read_png(file, result)) ADD_FAILURE() << path << ": not a readable PNG";
    std::fclose(file);
    return result;
}

}  // namespace test
