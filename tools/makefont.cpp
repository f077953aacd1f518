// makefont: renders a TrueType font with FreeType into a font file whose
// glyphs look like cut crystal in the credits' text colours.
//
//   makefont FONT.ttf OUT.fnt [--size PIXELS]     (makefont --help tells more)
//
// Each glyph comes from FreeType's auto-hinted outline at the chosen pixel
// size, so stems and bars sit on whole pixels and edges stay clean; its
// coverage is measured eight times finer. The faces are lit from above:
// bright at the top of the capitals, dark at the baseline. Edges add to
// that as facets would: those that face the light (above and a little to
// the left, by the coverage's gradient) brighten, those turned away
// darken. Each pixel then takes the text colour group (values 10h, 20h
// ... A0h) nearest to its brightness times its coverage, so partly covered
// edge pixels take the darker groups and nearly empty ones stay background
// (0).
//
// The cell of a glyph is its hinted advance plus one column of spacing
// (wider if ink sticks out); the rows run from the highest to the lowest
// ink of the letters and digits, plus one row of line spacing, and other
// glyphs are moved into them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "credits/credits.h"
#include "tools/font_io.h"
#include "util/command_line.h"
#include "util/input_file.h"
#include "util/output_file.h"
#include "util/printable.h"

namespace {

using namespace fonttools;

const int supersampling = 8;
const int default_size = 15;       // pixels per em
const int letter_spacing = 1;      // columns added to every advance
const int line_spacing = 1;        // blank rows below the lowest ink, between lines of text
const double body_top = 0.95;      // shade of the faces at the top of the capitals (0 to 1)
const double body_bottom = 0.2;    // and at the baseline
const double edge_contrast = 0.7;  // how much edges facing the light brighten, the others darken
const int first_text_colour = 1;   // colour groups 1 to 10: values 10h to A0h
const int last_text_colour = 10;

struct light_vector {
    double x, y;
};
// Where the light comes from, in image coordinates (x right, y down).
const light_vector light = {-0.4, -1.0};

struct ink_box {
    int left, right, top, bottom;  // pixels, y up from the baseline
};

// FreeType's hinted outline of one character at the face's current size.
bool load_outline(FT_Face face, int code, std::string& error) {
    if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_NORMAL) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        error = "character " + std::to_string(code) + " has no outline";
        return false;
    }
    return true;
}

ink_box outline_box(FT_Face face) {
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    if (face->glyph->outline.n_points == 0) return {0, 0, 0, 0};
    return {int(std::floor(box.xMin / 64.0)), int(std::ceil(box.xMax / 64.0)), int(std::ceil(box.yMax / 64.0)),
            int(std::floor(box.yMin / 64.0))};
}

// The red intensity of each text colour group in the credits colour table:
// the groups run from dark to bright in red.
std::vector<double> group_brightness() {
    std::vector<double> brightness;
    for (int group = first_text_colour; group <= last_text_colour; ++group)
        brightness.push_back(lpBall_Palette[group * 16].r);
    return brightness;
}

// The value of the text colour group nearest to `brightness` (on the red
// scale of the groups), or 0 below half the darkest group.
uint8_t colour_value(double brightness, const std::vector<double>& groups) {
    if (brightness < groups.front() / 2) return 0;
    int best = 0;
    for (int i = 1; i < int(groups.size()); ++i)
        if (std::fabs(groups[i] - brightness) < std::fabs(groups[best] - brightness)) best = i;
    return uint8_t((first_text_colour + best) * 16);
}

class crystal_renderer {
public:
    // `cap_top` and `baseline`: rows of the cell where capitals begin and end.
    crystal_renderer(FT_Face face, int top, int bottom, int cap_top, int baseline)
        : face_(face), top_(top), bottom_(bottom), cap_top_(cap_top), baseline_(baseline) {}

    // The glyph of the character whose hinted outline is loaded, in a cell
    // from `left` to `right` (pixels from the pen position), raised by
    // `rise` pixels.
    std::vector<uint8_t> render(int left, int right, int rise) const {
        const int height = top_ - bottom_;
        const int width = right - left;
        std::vector<double> area = coverage(left, rise, width, height);
        auto area_at = [&](int x, int y) {
            return x < 0 || y < 0 || x >= width || y >= height ? 0.0 : area[std::size_t(y) * width + x];
        };
        const double light_length = std::hypot(light.x, light.y);
        const std::vector<double> groups = group_brightness();

        std::vector<uint8_t> glyph(std::size_t(width) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double a = area_at(x, y);
                if (a == 0) continue;
                // Sobel gradient of the coverage: it points inwards, so the
                // outward edge normal is its opposite.
                double gx = (area_at(x + 1, y - 1) + 2 * area_at(x + 1, y) + area_at(x + 1, y + 1)) -
                            (area_at(x - 1, y - 1) + 2 * area_at(x - 1, y) + area_at(x - 1, y + 1));
                double gy = (area_at(x - 1, y + 1) + 2 * area_at(x, y + 1) + area_at(x + 1, y + 1)) -
                            (area_at(x - 1, y - 1) + 2 * area_at(x, y - 1) + area_at(x + 1, y - 1));
                double g = std::hypot(gx, gy);
                double facing = g == 0 ? 0 : -(gx * light.x + gy * light.y) / (g * light_length);
                double edge = std::min(1.0, g / 2);
                double shade = std::clamp(body(y) + edge_contrast * facing * edge, 0.0, 1.0);
                double brightness = a * (groups.front() + (groups.back() - groups.front()) * shade);
                glyph[std::size_t(y) * width + x] = colour_value(brightness, groups);
            }
        return glyph;
    }

private:
    FT_Face face_;
    int top_, bottom_, cap_top_, baseline_;

    // The faces: bright at the top of the capitals, dark at the baseline
    // and below.
    double body(int y) const {
        double t = (y + 0.5 - cap_top_) / double(baseline_ - cap_top_);
        return std::clamp(body_top + (body_bottom - body_top) * t, 0.0, 1.0);
    }

    // Fraction of each pixel of the cell that the outline covers, from a
    // rendering `supersampling` times finer.
    std::vector<double> coverage(int left, int rise, int width, int height) const {
        const int s = supersampling;
        const int fine_width = width * s;
        const int fine_height = height * s;
        std::vector<uint8_t> fine(std::size_t(fine_width) * fine_height, 0);
        FT_Outline outline;
        FT_Outline_New(face_->glyph->library, face_->glyph->outline.n_points, face_->glyph->outline.n_contours,
                       &outline);
        FT_Outline_Copy(&face_->glyph->outline, &outline);
        FT_Matrix scale = {s * 0x10000, 0, 0, s * 0x10000};
        FT_Outline_Transform(&outline, &scale);
        FT_Outline_Translate(&outline, -left * s * 64, (rise - bottom_) * s * 64);
        FT_Bitmap bitmap = {};
        bitmap.rows = fine_height;
        bitmap.width = fine_width;
        bitmap.pitch = fine_width;
        bitmap.buffer = fine.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        FT_Outline_Get_Bitmap(face_->glyph->library, &outline, &bitmap);
        FT_Outline_Done(face_->glyph->library, &outline);

        std::vector<double> area(std::size_t(width) * height, 0.0);
        for (int y = 0; y < fine_height; ++y)
            for (int x = 0; x < fine_width; ++x)
                area[std::size_t(y / s) * width + x / s] += fine[std::size_t(y) * fine_width + x] / (255.0 * s * s);
        return area;
    }
};

int fail(const std::string& text) {
    frontend::print_message("makefont", text);
    return 1;
}

const int usage_fault = 2;

const std::vector<cli::option_spec> option_specs = {
    {"size", 0, "PIXELS",
     "pixels per em, 4 to 100 (default 15, which makes\ncrystal.fnt 16 pixels high from DejaVu Sans Bold)"},
    {"help", 'h', nullptr, "show this help and exit"},
    {"version", 0, nullptr, "show the version and exit"},
};

std::string help_text() {
    return "Usage: makefont FONT OUT.fnt [--size PIXELS]\n"
           "Renders a TrueType or OpenType font (any outline font FreeType reads) into a\n"
           "font file of the credits, its glyphs shaded like cut crystal in the credits'\n"
           "text colours: lit from above, edges that face the light brighter, the others\n"
           "darker. It makes the characters 32 to 126; the font must have them all.\n"
           "\n"
           "Options:\n" +
           cli::options_help(option_specs) +
           "\n"
           "The build makes crystal.fnt with: makefont DejaVuSans-Bold.ttf crystal.fnt\n"
           "To see a font in the credits, write it as crystal.fnt into a directory and\n"
           "run: credits --dir DIRECTORY\n"
           "fonttool unpack turns it into a glyph sheet to touch up by hand.\n"
           "\n"
           "Exit status:\n"
           "  0  done\n"
           "  1  the font could not be read or the file could not be written\n"
           "  2  a wrong command line\n";
}

int usage(const std::string& fault) {
    frontend::print_message("makefont", fault);
    std::fprintf(stderr, "%s\n", cli::try_help("makefont").c_str());
    return usage_fault;
}

// The whole font file, read as the credits read theirs: a regular file only.
bool read_font_file(const std::string& path, std::vector<FT_Byte>& bytes, std::string& error) {
    std::FILE* file = frontend::open_input_file(path, error);
    if (!file) return false;
    FT_Byte block[65536];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + count);
    const bool read = !std::ferror(file);
    std::fclose(file);
    if (!read) error = frontend::shown_path(path) + ": cannot be read";
    return read;
}

// The font made from `face` at its current size, or false with the fault
// (naming `path`) when a character has no outline or the glyphs would be
// larger than a font file holds.
bool make_font(FT_Face face, const std::string& path, int size, font_image& font, std::string& error) {
    // The rows run from the highest to the lowest ink of the letters and
    // digits; other glyphs are moved into them, and cut at the bottom if
    // they are taller.
    std::vector<ink_box> boxes(glyph_count);
    std::vector<int> advances(glyph_count);
    int top = 0, bottom = 0;
    for (int i = 0; i < glyph_count; ++i) {
        if (!load_outline(face, first_code + i, error)) {
            error = frontend::shown_path(path) + ": " + error;
            return false;
        }
        boxes[i] = outline_box(face);
        advances[i] = int((face->glyph->advance.x + 32) >> 6);
        if (std::isalnum(first_code + i)) {
            top = std::max(top, boxes[i].top);
            bottom = std::min(bottom, boxes[i].bottom);
        }
    }
    if (!load_outline(face, 'H', error)) {
        error = frontend::shown_path(path) + ": " + error;
        return false;
    }
    const int cap_top = top - outline_box(face).top;

    // Measured before anything is rendered: the format's limit, and what
    // keeps an absurd outline from asking for absurd memory.
    const std::string smaller =
        ", more than the 255 a font file holds; try a smaller --size than " + std::to_string(size);
    font.height = top - bottom + line_spacing;
    if (font.height > 255) {
        error = frontend::shown_path(path) + ": its glyphs would be " + std::to_string(font.height) + " pixels high" +
                smaller;
        return false;
    }
    std::vector<int> lefts(glyph_count);
    for (int i = 0; i < glyph_count; ++i) {
        lefts[i] = std::min(0, boxes[i].left);
        const long long width =
            static_cast<long long>(std::max(advances[i] + letter_spacing, boxes[i].right)) - lefts[i];
        if (width > 255) {
            error = frontend::shown_path(path) + ": character '" + char(first_code + i) + "' would be " +
                    std::to_string(width) + " pixels wide" + smaller;
            return false;
        }
        font.widths[i] = static_cast<int>(width);
    }

    crystal_renderer renderer(face, top, bottom - line_spacing, cap_top, top);
    for (int i = 0; i < glyph_count; ++i) {
        load_outline(face, first_code + i, error);
        int rise = boxes[i].top > top ? top - boxes[i].top : boxes[i].bottom < bottom ? bottom - boxes[i].bottom : 0;
        font.glyphs[i] = renderer.render(lefts[i], lefts[i] + font.widths[i], rise);
    }
    return true;
}

int make(int argc, char** argv) {
    cli::parsed_line line = cli::parse(argc, argv, option_specs);
    if (!line.error.empty()) return usage(line.error);
    int size = default_size;
    for (const cli::given_option& given : line.options) {
        const std::string name = given.spec->name;
        if (name == "help") {
            std::fputs(help_text().c_str(), stdout);
            return 0;
        }
        if (name == "version") {
            std::printf("%s\n", cli::version_line("makefont").c_str());
            return 0;
        }
        char* end = nullptr;
        long value = std::strtol(given.value.c_str(), &end, 10);
        if (given.value.empty() || *end != 0 || value < 4 || value > 100)
            return usage("--size: '" + given.value + "' is not a whole number of pixels from 4 to 100");
        size = int(value);
    }
    const std::vector<std::string>& files = line.operands;
    if (files.size() != 2) return usage("makefont takes a font file and the font file to write");
    if (frontend::same_file(files[0], files[1]))
        return fail(frontend::shown_path(files[1]) + ": is the same file as the input " +
                    frontend::shown_path(files[0]) + "; choose another output");

    std::vector<FT_Byte> bytes;
    std::string error;
    if (!read_font_file(files[0], bytes, error)) return fail(error);
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0) return fail("FreeType cannot start");
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
        return fail(files[0] + ": cannot be opened as a font");
    if (FT_Set_Pixel_Sizes(face, 0, size) != 0) return fail(files[0] + ": has no size of " + std::to_string(size));
    font_image font;
    const bool made = make_font(face, files[0], size, font, error);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!made || !save_font_file(files[1], font, error)) return fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    frontend::report_write_signals_as_faults();
    // Every fault foreseen has its own message; this one line is for what
    // is not, such as memory running out.
    try {
        return make(argc, argv);
    } catch (const std::exception& fault) {
        return fail(std::string("stopped: ") + fault.what());
    }
}
