// Font files through the font module on the emulated PC: each call runs one
// short program (start-up, one load or save, exit) on a fresh machine and
// takes the store out of, or puts it into, the program's font object.
#include "tools/font_io.h"

#include <cstring>
#include <stdexcept>

#include "font/font.h"
#include "hw/pc/machine.h"
#include "hw/pc/program_image.h"
#include "std/std.h"

namespace fonttools {
namespace {

// Enough program heap for the largest store the format can describe
// (95 glyphs of 255 x 255 bytes) and the read buffer.
constexpr uint32_t heap_bytes = 8u << 20;
constexpr std::size_t longest_dos_name = 64;

// What the program run works on; set before the run, since the program's
// main takes no arguments.
struct job {
    const char* dos_name;
    font_image* image;
};
job current_job;

int load_main() {
    font Font(current_job.dos_name);
    Font.load();
    font_image& image = *current_job.image;
    image.height = Font.bFont_Height;
    for (int i = 0; i < glyph_count; ++i) {
        image.widths[i] = Font.lpFont_Width[i];
        std::size_t size = static_cast<std::size_t>(image.widths[i]) * image.height;
        image.glyphs[i].assign(Font.lpFont_Data[i], Font.lpFont_Data[i] + size);
    }
    return 0;
}

int save_main() {
    // The store is lent to the font (blFont_Created stays 0), so it is
    // never released by it.
    font Font(current_job.dos_name);
    font_image& image = *current_job.image;
    uint8_t widths[glyph_count];
    uint8_t* glyphs[glyph_count];
    for (int i = 0; i < glyph_count; ++i) {
        widths[i] = static_cast<uint8_t>(image.widths[i]);
        glyphs[i] = image.glyphs[i].data();
    }
    Font.bFont_Height = static_cast<uint8_t>(image.height);
    Font.lpFont_Width = widths;
    Font.lpFont_Data = glyphs;
    Font.save();
    return 0;
}

void split_path(const std::string& path, std::string& directory, std::string& name) {
    std::size_t slash = path.rfind('/');
    directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Runs `program_main` as the program with `path`'s directory as the DOS
// directory; false with the program's message (its signature line removed,
// and the file named by `path`) when it ends with a failure.
bool run(int (*program_main)(), const std::string& path, font_image& image, std::string& error) {
    std::string directory, name;
    split_path(path, directory, name);
    if (name.empty() || name.size() > longest_dos_name) {
        error = "Font file " + path + ": the name must have 1 to 64 characters";
        return false;
    }
    pc::machine_options options;
    options.directory = directory;
    options.memory_bytes = heap_bytes;
    pc::machine machine(options);
    std::string console;
    machine.set_console([&console](const char* text, std::size_t length) { console.append(text, length); });

    current_job = job{name.c_str(), &image};
    int status;
    try {
        status = pc::start_program(machine, program_main);
    } catch (const std::exception& e) {
        error = "Font file " + path + ": the emulated PC stopped: " + e.what();
        return false;
    }
    if (status == 0) return true;

    std::size_t signature = console.rfind(szSignature);
    if (signature != std::string::npos) console.erase(signature);
    while (!console.empty() && (console.back() == '\n' || console.back() == '\r')) console.pop_back();
    const std::string dos_prefix = "Font file " + name;
    if (console.compare(0, dos_prefix.size(), dos_prefix) == 0)
        console.replace(0, dos_prefix.size(), "Font file " + path);
    error =
        console.empty() ? "Font file " + path + ": the program ended with status " + std::to_string(status) : console;
    return false;
}

}  // namespace

std::size_t font_image::glyph_bytes() const {
    std::size_t total = 0;
    for (int width : widths) total += static_cast<std::size_t>(width) * height;
    return total;
}

int font_image::string_width(const std::string& text) const {
    int width = 0;
    for (unsigned char c : text) width += widths.at(c - first_code);
    return width;
}

bool load_font_file(const std::string& path, font_image& image, std::string& error) {
    image = font_image();
    return run(load_main, path, image, error);
}

bool save_font_file(const std::string& path, const font_image& image, std::string& error) {
    if (image.height < 0 || image.height > 255) throw std::invalid_argument("font height out of 0..255");
    for (int i = 0; i < glyph_count; ++i)
        if (image.widths[i] < 0 || image.widths[i] > 255 ||
            image.glyphs[i].size() != static_cast<std::size_t>(image.widths[i]) * image.height)
            throw std::invalid_argument("glyph " + std::to_string(i) + " does not match its width and height");
    if (image.height == 0) {
        error = "Font file " + path +
                " is not written: its glyphs would be 0 pixels high, and the credits "
                "draw text one pixel row at a time";
        return false;
    }
    font_image copy = image;
    return run(save_main, path, copy, error);
}

}  // namespace fonttools
