// fonttool: looks into, converts and checks font files of the program.
//
//   fonttool info FILE                      height, widths, sizes, colours used
//   fonttool unpack FILE SHEET.png          the glyph sheet (see glyph_sheet.h)
//   fonttool pack SHEET.png FILE            a glyph sheet back into a font file
//   fonttool import-bdf FONT.bdf FILE [--color VALUE]
//                                           a BDF bitmap font, set bits in VALUE
//                                           (default A0h, the brightest text colour)
//   fonttool render FILE TEXT OUT.png [--scale N] [--margin N]
//                                           TEXT (newlines start new lines) in
//                                           the credits colours
//
// Font files are read and written by the program's own font module on the
// emulated PC. Exit status: 0 done, 1 a file could not be read, written or
// understood, 2 a wrong command line.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/printable.h"
#include "tools/bdf_import.h"
#include "tools/font_io.h"
#include "tools/glyph_sheet.h"
#include "tools/indexed_png.h"
#include "tools/text_render.h"

namespace {

using namespace fonttools;

const int file_fault = 1;
const int usage_fault = 2;

const char usage_text[] =
    "usage: fonttool info FILE\n"
    "       fonttool unpack FILE SHEET.png\n"
    "       fonttool pack SHEET.png FILE\n"
    "       fonttool import-bdf FONT.bdf FILE [--color VALUE]\n"
    "       fonttool render FILE TEXT OUT.png [--scale N] [--margin N]\n";

// A message is one line, whatever names or values it quotes.
std::string one_line(const std::string& message) {
    constexpr std::size_t longest_message = 400;
    return host::printable(message, longest_message);
}

int usage(const std::string& fault) {
    std::fprintf(stderr, "fonttool: %s\n%s", one_line(fault).c_str(), usage_text);
    return usage_fault;
}

int failed(const std::string& error) {
    std::fprintf(stderr, "fonttool: %s\n", one_line(error).c_str());
    return file_fault;
}

// A number in decimal, 0x-prefixed hex or h-suffixed hex ("A0h").
bool parse_number(const std::string& text, long low, long high, long& value) {
    if (text.empty()) return false;
    std::string digits = text;
    int base = 10;
    if (digits.size() > 2 && (digits.compare(0, 2, "0x") == 0 || digits.compare(0, 2, "0X") == 0)) {
        digits = digits.substr(2);
        base = 16;
    } else if (digits.back() == 'h' || digits.back() == 'H') {
        digits.pop_back();
        base = 16;
    }
    char* end = nullptr;
    value = std::strtol(digits.c_str(), &end, base);
    return !digits.empty() && *end == 0 && value >= low && value <= high;
}

// Splits off "--name VALUE" options; the rest are the positional arguments.
bool take_options(const std::vector<std::string>& args, const std::set<std::string>& known,
                  std::vector<std::string>& positional, std::map<std::string, std::string>& options,
                  std::string& fault) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].size() > 2 && args[i].compare(0, 2, "--") == 0) {
            if (!known.count(args[i])) {
                fault = "unknown option " + args[i];
                return false;
            }
            if (i + 1 == args.size()) {
                fault = args[i] + " needs a value";
                return false;
            }
            options[args[i]] = args[i + 1];
            ++i;
        } else {
            positional.push_back(args[i]);
        }
    }
    return true;
}

std::string hex_byte(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", value);
    return text;
}

int info(const std::string& path) {
    font_image font;
    std::string error;
    if (!load_font_file(path, font, error)) return failed(error);
    struct stat status;
    long long file_bytes = stat(path.c_str(), &status) == 0 ? status.st_size : -1;

    std::set<int> colours;
    for (const auto& glyph : font.glyphs) colours.insert(glyph.begin(), glyph.end());
    colours.erase(0);
    int widest = 0;
    for (int i = 1; i < glyph_count; ++i)
        if (font.widths[i] > font.widths[widest]) widest = i;

    std::printf("%s\n", path.c_str());
    std::printf("  height       %d\n", font.height);
    std::printf("  glyph bytes  %zu (sum of width x height)\n", font.glyph_bytes());
    std::printf("  packed       %lld bytes after the 96-byte header (file %lld bytes)\n", file_bytes - 96, file_bytes);
    std::printf("  widest       %d ('%c')\n", font.widths[widest], char(first_code + widest));
    std::printf("  colours     ");
    for (int colour : colours) std::printf(" %s", hex_byte(colour).c_str());
    std::printf("%s\n  widths", colours.empty() ? " none" : "");
    for (int i = 0; i < glyph_count; ++i)
        std::printf("%s'%c' %3d", i % 8 == 0 ? "\n    " : "   ", char(first_code + i), font.widths[i]);
    std::printf("\n");
    return 0;
}

int unpack(const std::string& font_path, const std::string& sheet_path) {
    font_image font;
    std::string error;
    if (!load_font_file(font_path, font, error)) return failed(error);
    if (!write_indexed_png(sheet_path, make_sheet(font), error)) return failed(error);
    return 0;
}

int pack(const std::string& sheet_path, const std::string& font_path) {
    indexed_image sheet;
    font_image font;
    std::string error;
    if (!read_indexed_png(sheet_path, sheet_max_width, sheet_max_height, sheet, error)) return failed(error);
    if (!read_sheet(sheet, sheet_path, font, error)) return failed(error);
    if (!save_font_file(font_path, font, error)) return failed(error);
    return 0;
}

int import(const std::string& bdf_path, const std::string& font_path, uint8_t colour) {
    font_image font;
    std::vector<std::string> warnings;
    std::string error;
    if (!import_bdf(bdf_path, colour, font, warnings, error)) return failed(error);
    for (const std::string& warning : warnings) std::fprintf(stderr, "fonttool: warning: %s\n", warning.c_str());
    if (!save_font_file(font_path, font, error)) return failed(error);
    return 0;
}

int render(const std::string& font_path, const std::string& text, const std::string& png_path, int scale,
           int margin) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    for (const std::string& line : lines) {
        int bad = first_character_without_glyph(line);
        if (bad >= 0) return usage("the text holds character code " + std::to_string((unsigned char)line[bad]) +
                                   ", which has no glyph (codes 32 to 126 only)");
    }
    font_image font;
    std::string error;
    if (!load_font_file(font_path, font, error)) return failed(error);
    indexed_image picture;
    if (!render_text(font, lines, margin, scale, picture, error)) {
        failed(error);
        return usage_fault;
    }
    if (!write_indexed_png(png_path, picture, error)) return failed(error);
    return 0;
}

int run_command(int argc, char** argv) {
    if (argc < 2) return usage("no command");
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string fault;

    if (command == "info" || command == "unpack" || command == "pack") {
        if (!take_options(args, {}, positional, options, fault)) return usage(fault);
        std::size_t wanted = command == "info" ? 1 : 2;
        if (positional.size() != wanted) return usage(command + " takes " + std::to_string(wanted) + " file names");
        if (command == "info") return info(positional[0]);
        if (command == "unpack") return unpack(positional[0], positional[1]);
        return pack(positional[0], positional[1]);
    }
    if (command == "import-bdf") {
        if (!take_options(args, {"--color"}, positional, options, fault)) return usage(fault);
        if (positional.size() != 2) return usage("import-bdf takes a BDF file and a font file");
        long colour = 0xA0;
        if (options.count("--color") && !parse_number(options["--color"], 1, 255, colour))
            return usage("--color takes a colour value from 1 to 255 (decimal, 0x.. or ..h)");
        return import(positional[0], positional[1], static_cast<uint8_t>(colour));
    }
    if (command == "render") {
        if (!take_options(args, {"--scale", "--margin"}, positional, options, fault)) return usage(fault);
        if (positional.size() != 3) return usage("render takes a font file, a text and a PNG file");
        long scale = 1, margin = 4;
        if (options.count("--scale") && !parse_number(options["--scale"], 1, 16, scale))
            return usage("--scale takes 1 to 16");
        if (options.count("--margin") && !parse_number(options["--margin"], 0, 256, margin))
            return usage("--margin takes 0 to 256");
        return render(positional[0], positional[1], positional[2], int(scale), int(margin));
    }
    return usage("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
    // Every fault the commands foresee has its own message; this one line is
    // for what they do not, such as memory running out.
    try {
        return run_command(argc, argv);
    } catch (const std::exception& fault) {
        return failed(std::string("stopped: ") + fault.what());
    }
}
