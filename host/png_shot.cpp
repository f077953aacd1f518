#include "host/png_shot.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/program_name.h"
#include "util/colours.h"
#include "util/output_file.h"
#include "util/printable.h"

namespace host {

namespace {

// libpng's simplified writer: a colour-mapped image keeps the indices and the
// palette as given and reports faults in `image.message`, without longjmp.
// A picture whose indices show more than one colour each (the DAC changed
// while it was drawn) is written as 24-bit RGB instead.
bool write_png_stream(FILE* file, const pc::picture& p, std::string& fault) {
    uint8_t dac[256 * 3];
    const bool indexed = p.one_colour_per_index(dac);
    uint8_t palette[256 * 3];
    frontend::dac_to_rgb(dac, palette);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = pc::picture::width;
    image.height = pc::picture::height;
    bool written = false;
    if (indexed) {
        image.format = PNG_FORMAT_RGB_COLORMAP;
        image.colormap_entries = 256;
        written = png_image_write_to_stdio(&image, file, 0, p.pixels, pc::picture::width, palette);
    } else {
        std::vector<uint8_t> rgb(static_cast<std::size_t>(pc::picture::width) * pc::picture::height * 3);
        p.for_each_colour_run([&](uint32_t first, uint32_t end, const uint8_t* table) {
            for (uint32_t k = first; k < end; ++k)
                for (int c = 0; c < 3; ++c) rgb[3 * k + c] = frontend::dac_to_8bit(table[3 * p.pixels[k] + c]);
        });
        image.format = PNG_FORMAT_RGB;
        written = png_image_write_to_stdio(&image, file, 0, rgb.data(), pc::picture::width * 3, nullptr);
    }
    if (!written) {
        fault = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

// Writes `p` through `file`, opened for `path`; false with `error` naming the
// file and the reason (the system's, when the file met a fault).
bool write_to(frontend::output_file& file, const std::string& path, const pc::picture& p, std::string& error,
              bool only_new) {
    std::string fault;
    bool written = write_png_stream(file.stream(), p, fault);
    if (written) written = only_new ? file.commit_new(fault) : file.commit(fault);
    if (written) return true;
    error = "cannot write " + frontend::shown_path(path) + ": " + (file.fault().empty() ? fault : file.fault());
    file.abandon();
    return false;
}

}  // namespace

bool write_png(const std::string& path, const pc::picture& p, std::string& error) {
    frontend::output_file file;
    std::string reason;
    if (!file.open(path, reason)) {
        error = "cannot write " + frontend::shown_path(path) + ": " + reason;
        return false;
    }
    return write_to(file, path, p, error, false);
}

bool save_screenshot(const pc::picture& p, std::string& name, std::string& error) {
    for (int number = 1; number <= 999; ++number) {
        char number_text[16];
        std::snprintf(number_text, sizeof number_text, "-%03d.png", number);
        const std::string name_text = program_name() + number_text;
        const char* candidate = name_text.c_str();
        struct stat status;
        if (lstat(candidate, &status) == 0) continue;  // taken
        frontend::output_file file;
        std::string reason;
        if (!file.open(candidate, reason)) {
            error = std::string("cannot write ") + candidate + ": " + reason;
            return false;
        }
        if (!write_to(file, candidate, p, error, true)) {
            // Another writer took the name meanwhile: the next one.
            if (lstat(candidate, &status) == 0) continue;
            return false;
        }
        name = candidate;
        return true;
    }
    error = "cannot write a screenshot: " + program_name() + "-001.png to " + program_name() + "-999.png all exist";
    return false;
}

}  // namespace host
