#include "host/png_shot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend_shared/colours.h"

namespace host {

namespace {

// libpng's simplified writer: a colour-mapped image keeps the indices and the
// palette as given and reports faults in `image.message`, without longjmp.
bool write_png_stream(FILE* file, const pc::picture& p, std::string& fault) {
    uint8_t palette[256 * 3];
    frontend::dac_to_rgb(p.dac, palette);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = pc::picture::width;
    image.height = pc::picture::height;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    if (!png_image_write_to_stdio(&image, file, 0, p.pixels, pc::picture::width, palette)) {
        fault = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool finish(FILE* file, bool written, const std::string& path, const std::string& fault, std::string& error) {
    bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    error = "cannot write " + path + ": " + (written ? std::strerror(errno) : fault);
    std::remove(path.c_str());
    return false;
}

}  // namespace

bool write_png(const std::string& path, const pc::picture& p, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string fault;
    bool written = write_png_stream(file, p, fault);
    return finish(file, written, path, fault, error);
}

bool save_screenshot(const pc::picture& p, std::string& name, std::string& error) {
    for (int number = 1; number <= 999; ++number) {
        char candidate[32];
        std::snprintf(candidate, sizeof candidate, "credits-%03d.png", number);
        FILE* file = std::fopen(candidate, "wbx");  // only a name that is still free
        if (!file) {
            if (errno == EEXIST) continue;
            error = std::string("cannot write ") + candidate + ": " + std::strerror(errno);
            return false;
        }
        std::string fault;
        bool written = write_png_stream(file, p, fault);
        if (!finish(file, written, candidate, fault, error)) return false;
        name = candidate;
        return true;
    }
    error = "cannot write a screenshot: credits-001.png to credits-999.png all exist";
    return false;
}

}  // namespace host
