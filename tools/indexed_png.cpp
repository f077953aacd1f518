// Indexed PNG reading and writing with libpng. libpng reports errors by
// longjmp; each call keeps its C++ objects out of the jumped-over frames.
#include "tools/indexed_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "credits/credits.h"
#include "util/colours.h"
#include "util/input_file.h"
#include "util/output_file.h"
#include "util/printable.h"

namespace fonttools {
namespace {

// Closes its file when it goes out of scope; a null file, from a failed open, is left alone.
struct file_closer {
    std::FILE* file;
    ~file_closer() {
        if (file) std::fclose(file);
    }
};

// Warnings are dropped, so libpng prints nothing of its own.
void warning_ignored(png_structp, png_const_charp) {}

// libpng's error text is kept for the message; then back to setjmp.
void error_to_jump(png_structp png, png_const_charp text) {
    // The error pointer is the `message` string that each function passed when it created the png
    // struct.
    std::string* message = static_cast<std::string*>(png_get_error_ptr(png));
    *message = text;
    // Jumps back to the setjmp of the function that made the struct, passing over only libpng's
    // frames; control never returns here.
    png_longjmp(png, 1);
}

}  // namespace

bool write_indexed_png(const std::string& path, const indexed_image& image, std::string& error) {
    frontend::output_file out;
    std::string reason;
    if (!out.open(path, reason)) {
        error = frontend::shown_path(path) + ": cannot be created: " + reason;
        return false;
    }
    std::string message;
    // An error in the png calls after the setjmp below fills `message` and returns there.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, error_to_jump, warning_ignored);
    png_infop info = png_create_info_struct(png);
    png_color colours[256];
    // The rule the credits' own pictures use, so that the sheet shows their colours.
    for (int i = 0; i < 256; ++i)
        colours[i] = {frontend::dac_to_8bit(lpBall_Palette[i].r), frontend::dac_to_8bit(lpBall_Palette[i].g),
                      frontend::dac_to_8bit(lpBall_Palette[i].b)};
    // Zero on the first pass; nonzero means libpng reported an error, and both structs are freed
    // here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // The system's reason when the file met a fault, not libpng's "Write Error".
        error = frontend::shown_path(path) + ": cannot be written: " + (out.fault().empty() ? message : out.fault());
        return false;
    }
    // Writes go through `out`'s stream, whose own fault, if any, is preferred in the message
    // above.
    png_init_io(png, out.stream());
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // All 256 entries, so any index in the pixels has a colour.
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.pixels.data() + std::size_t(y) * image.width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (!out.commit(reason)) {
        error = frontend::shown_path(path) + ": cannot be written: " + reason;
        return false;
    }
    return true;
}

bool read_indexed_png(const std::string& path, int max_width, int max_height, indexed_image& image,
                      std::string& error) {
    file_closer in{frontend::open_input_file(path, error)};
    // The closer shuts the file on every return, also when the other overload fails.
    return in.file && read_indexed_png(in.file, path, max_width, max_height, image, error);
}

bool read_indexed_png(std::FILE* file, const std::string& path, int max_width, int max_height, indexed_image& image,
                      std::string& error) {
    unsigned char signature[8];
    // Checked by hand before any libpng struct exists, so a non-PNG file gets its own message.
    if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        error = frontend::shown_path(path) + ": is not a PNG file";
        return false;
    }
    std::string message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, error_to_jump, warning_ignored);
    png_infop info = png_create_info_struct(png);
    // Set before setjmp and only read after a jump: volatile keeps them.
    std::vector<png_bytep>* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        delete rows;
        png_destroy_read_struct(&png, &info, nullptr);
        error = frontend::shown_path(path) + ": is a damaged PNG file: " + message;
        return false;
    }
    png_init_io(png, file);
    // Tells libpng the eight signature bytes are already consumed.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colour_type = png_get_color_type(png, info);
    // Refused after only the header is read; no jump happens, so the structs are freed here.
    if (colour_type != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = frontend::shown_path(path) +
                ": is not an indexed-colour PNG (its pixels must be palette indices: keep the palette "
                "when editing)";
        return false;
    }
    // max_width and max_height are ints, so a width and height that pass fit the int casts below.
    if (width > png_uint_32(max_width) || height > png_uint_32(max_height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = frontend::shown_path(path) + ": is too large: " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels, at most " + std::to_string(max_width) + " x " +
                std::to_string(max_height);
        return false;
    }
    png_set_packing(png);  // 1, 2 and 4-bit indices to one byte each
    // Applies the packing transform, so libpng's rows are one byte per pixel.
    png_read_update_info(png, info);
    image = indexed_image(static_cast<int>(width), static_cast<int>(height));
    rows = new std::vector<png_bytep>(height);
    // The row pointers point straight into the image's pixels, so libpng decodes in place.
    for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = image.pixels.data() + std::size_t(y) * width;
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    // Freed here on success; after a jump the handler above frees it instead.
    delete rows;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace fonttools
