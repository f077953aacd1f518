// fonttool: looks into, converts and checks font files of the program;
// `fonttool --help` tells the commands, the glyph sheet and the colours.
//
// Font files are read and written by the format's codec that the program's
// font module uses. Exit status: 0 done, 1 a file could not be read, written or
// understood, 2 a wrong command line.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/bdf_import.h"
#include "tools/font_io.h"
#include "tools/glyph_sheet.h"
#include "tools/indexed_png.h"
#include "tools/text_render.h"
#include "util/command_line.h"
#include "util/output_file.h"
#include "util/printable.h"

namespace {

using namespace fonttools;

// These exit codes are the ones the help text lists: 1 for file faults, 2 for command-line faults.
const int file_fault = 1;
const int usage_fault = 2;

struct command {
    const char* name;
    const char* arguments;
    const char* help;
    // The exact number of operands after the command name; run_command refuses any other count
    // with the command's argument line.
    std::size_t operands;
    // Any option given with this command that is not named here is refused as not applying to it.
    std::set<std::string> options;  // besides --help and --version
};

// The order here is the order of the usage lines in the help text, and the first command gets the
// "Usage:" prefix.
const std::vector<command> commands = {
    {"info", "FILE.fnt", "height, widths, sizes and colours of a font file", 1, {}},
    {"unpack", "FILE.fnt SHEET.png", "the font as a glyph sheet to edit (below)", 2, {}},
    {"pack", "SHEET.png FILE.fnt", "a glyph sheet back into a font file", 2, {}},
    {"import-bdf",
     "FONT.bdf FILE.fnt [--color VALUE]",
     "a BDF bitmap font, every set bit in colour VALUE",
     2,
     {"color"}},
    {"render",
     "FILE.fnt TEXT OUT.png [--scale N] [--margin N]",
     "TEXT in the font, as the credits colour it; newlines\nstart new lines; a TEXT that starts with '-' goes\nafter "
     "'--'",
     3,
     {"scale", "margin"}},
};

const std::vector<cli::option_spec> option_specs = {
    {"color", 0, "VALUE",
     "import-bdf: the colour value of the set bits, 1 to 255,\n"
     "decimal, 0x.. or ..h (default A0h, the brightest text\ncolour)"},
    {"scale", 0, "N", "render: each pixel N x N, 1 to 16 (default 1)"},
    {"margin", 0, "N", "render: blank pixels around the text, 0 to 256\n(default 4)"},
    {"help", 'h', nullptr, "show this help and exit"},
    {"version", 0, nullptr, "show the version and exit"},
};

std::string help_text() {
    // The first command's line reads "Usage: fonttool info FILE.fnt"; each later line starts with
    // "  or:  ".
    std::string text = "Usage:";
    for (const command& c : commands)
        text +=
            std::string(&c == &commands.front() ? " " : "  or:  ") + "fonttool " + c.name + " " + c.arguments + "\n";
    text +=
        "Looks into, converts and checks the font files of the credits (crystal.fnt).\n"
        "\n"
        "Commands:\n";
    std::vector<std::pair<std::string, std::string>> command_lines;
    for (const command& c : commands) command_lines.emplace_back(c.name, c.help);
    text += cli::help_columns(command_lines) +
            "\n"
            "Options:\n" +
            cli::options_help(option_specs) +
            "\n"
            "The glyph sheet: 16 x 6 cells, one per character from 32 (space) to 126\n"
            "('~'), row by row; the last cell stays empty. Every cell is W + 1 pixels wide\n"
            "and H + 2 high, W being the widest glyph and H the font's height. Its top H\n"
            "rows hold the glyph's pixels from the left, then background (0). The row\n"
            "below is the width bar: white (255) under each column of the glyph, then 0;\n"
            "lengthen or shorten it to change a glyph's width. The cell's last row and\n"
            "column are the grey grid (253). The sheet is an indexed PNG whose pixels are\n"
            "the colour values of the font, shown in the credits' own colours: edit it\n"
            "with a tool that keeps the palette (GIMP: Image > Mode stays Indexed), or\n"
            "pack refuses it.\n"
            "\n"
            "Colours: a font's pixels are colour values of the credits' table. 0 is the\n"
            "background; the text colours are 10h (darkest red) to A0h (brightest), one\n"
            "per 10h (all values from 10h to AFh show text colour 1 to 10 by their upper\n"
            "four bits); the other values are the picture's own colours (ball shades,\n"
            "black, greys) and do not look like text.\n"
            "\n"
            "makefont renders a TrueType or OpenType font into the shaded look of\n"
            "crystal.fnt. To see a font in the credits, name it crystal.fnt in a\n"
            "directory and run: credits --dir DIRECTORY\n"
            "\n"
            "Exit status:\n"
            "  0  done\n"
            "  1  a file could not be read, written or understood\n"
            "  2  a wrong command line\n";
    return text;
}

// A message is one line, whatever names or values it quotes.
int usage(const std::string& fault) {
    frontend::print_message("fonttool", fault);
    std::fprintf(stderr, "%s\n", cli::try_help("fonttool").c_str());
    return usage_fault;
}

int failed(const std::string& error) {
    frontend::print_message("fonttool", error);
    return file_fault;
}

// A number in decimal, 0x-prefixed hex or h-suffixed hex ("A0h").
bool parse_number(const std::string& text, long low, long high, long& value) {
    // An empty text is refused here, before digits.back() is called.
    if (text.empty()) return false;
    std::string digits = text;
    int base = 10;
    // The 0x prefix needs at least one digit after it. "0x" alone takes the decimal path, and
    // strtol stops at the 'x', so it fails.
    if (digits.size() > 2 && (digits.compare(0, 2, "0x") == 0 || digits.compare(0, 2, "0X") == 0)) {
        digits = digits.substr(2);
        base = 16;
    } else if (digits.back() == 'h' || digits.back() == 'H') {
        digits.pop_back();
        base = 16;
    }
    char* end = nullptr;
    value = std::strtol(digits.c_str(), &end, base);
    // *end == 0 requires strtol to consume every digit, so "12a" or "0xA0h" fail. The range check
    // then applies, so "0" fails for --color with its low bound of 1.
    return !digits.empty() && *end == 0 && value >= low && value <= high;
}

std::string hex_byte(int value) {
    char text[8];
    // Formats like the help text's colour values, e.g. 160 gives "A0h" and 7 gives "07h".
    std::snprintf(text, sizeof text, "%02Xh", value);
    return text;
}

int info(const std::string& path) {
    font_image font;
    std::string error;
    if (!load_font_file(path, font, error)) return failed(error);
    struct stat status;
    // The file's size comes from stat after a successful load; -1 stands for a failed stat.
    long long file_bytes = stat(path.c_str(), &status) == 0 ? status.st_size : -1;

    std::set<int> colours;
    for (const auto& glyph : font.glyphs) colours.insert(glyph.begin(), glyph.end());
    // 0 is the background, so only the colours actually drawn are listed.
    colours.erase(0);
    int widest = 0;
    // Only a strictly wider glyph replaces the current one, so among equally wide glyphs the
    // lowest code wins. If all widths are equal, space is reported.
    for (int i = 1; i < glyph_count; ++i)
        if (font.widths[i] > font.widths[widest]) widest = i;

    std::printf("%s\n", frontend::printable(path, frontend::longest_message).c_str());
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
    // The PNG is read within sheet_max_width x sheet_max_height; read_sheet then checks the grid
    // and width bars before anything is saved.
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
    // Warnings are printed only after the BDF was read successfully, and before saving, which may
    // still fail.
    for (const std::string& warning : warnings) frontend::print_message("fonttool", "warning: " + warning);
    if (!save_font_file(font_path, font, error)) return failed(error);
    return 0;
}

int render(const std::string& font_path, const std::string& text, const std::string& png_path, int scale, int margin) {
    // lines starts with one empty string. So an empty TEXT gives one empty line, and "a\n" gives
    // two lines, the second one empty.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    for (const std::string& line : lines) {
        // The text is checked before the font file is opened, so a character without a glyph is a
        // command-line fault (2), not a file fault.
        int bad = first_character_without_glyph(line);
        if (bad >= 0)
            return usage("the text holds character code " + std::to_string((unsigned char)line[bad]) +
                         ", which has no glyph (codes 32 to 126 only)");
    }
    font_image font;
    std::string error;
    if (!load_font_file(font_path, font, error)) return failed(error);
    indexed_image picture;
    // A render_text failure is reported through failed() for its message, but the exit status is
    // usage_fault, since it comes from the text or the render options.
    if (!render_text(font, lines, margin, scale, picture, error)) {
        failed(error);
        return usage_fault;
    }
    if (!write_indexed_png(png_path, picture, error)) return failed(error);
    return 0;
}

int run_command(int argc, char** argv) {
    cli::parsed_line line = cli::parse(argc, argv, option_specs);
    if (!line.error.empty()) return usage(line.error);
    std::map<std::string, std::string> options;
    // Options are kept by name, so an option given twice keeps only its last value.
    for (const cli::given_option& given : line.options) options[given.spec->name] = given.value;
    // --help and --version are answered before the command is looked for, so they work with no
    // command or with wrong operands.
    if (options.count("help")) {
        std::fputs(help_text().c_str(), stdout);
        return 0;
    }
    if (options.count("version")) {
        std::printf("%s\n", cli::version_line("fonttool").c_str());
        return 0;
    }
    if (line.operands.empty()) return usage("no command");

    const std::string name = line.operands.front();
    const command* found = nullptr;
    for (const command& c : commands)
        if (name == c.name) found = &c;
    if (!found) return usage("unknown command '" + name + "'");
    // Only options that were actually given are checked; help and version never reach this point.
    for (const auto& option : options)
        if (!found->options.count(option.first))
            return usage("option '--" + option.first + "' does not apply to " + name);
    std::vector<std::string> args(line.operands.begin() + 1, line.operands.end());
    if (args.size() != found->operands) return usage(name + " takes " + found->arguments);

    // The first operand is the input, the last the output (but for info).
    if (args.size() > 1 && frontend::same_file(args.front(), args.back()))
        return failed(frontend::shown_path(args.back()) + ": is the same file as the input " +
                      frontend::shown_path(args.front()) + "; choose another output");
    // Operand counts have been checked already, so each call can index its args directly; render
    // is the only command left after the four tests.
    if (name == "info") return info(args[0]);
    if (name == "unpack") return unpack(args[0], args[1]);
    if (name == "pack") return pack(args[0], args[1]);
    if (name == "import-bdf") {
        // The default is A0h, the brightest text colour; a given --color replaces it only if it
        // parses within 1..255.
        long colour = 0xA0;
        if (options.count("color") && !parse_number(options["color"], 1, 255, colour))
            return usage("--color takes a colour value from 1 to 255 (decimal, 0x.. or ..h)");
        return import(args[0], args[1], static_cast<uint8_t>(colour));
    }
    // Render defaults: 1 x 1 pixels and a 4-pixel margin, each replaced only by a valid option.
    long scale = 1, margin = 4;
    if (options.count("scale") && !parse_number(options["scale"], 1, 16, scale)) return usage("--scale takes 1 to 16");
    if (options.count("margin") && !parse_number(options["margin"], 0, 256, margin))
        return usage("--margin takes 0 to 256");
    return render(args[0], args[1], args[2], int(scale), int(margin));
}

}  // namespace

int main(int argc, char** argv) {
    frontend::report_write_signals_as_faults();
    // Every fault the commands foresee has its own message; this one line is
    // for what they do not, such as memory running out.
    try {
        // Faults the commands do not report themselves end here with exit status 1. Examples are
        // std::invalid_argument from encode_font for an inconsistent image, or a failed
        // allocation.
        return run_command(argc, argv);
    } catch (const std::exception& fault) {
        return failed(std::string("stopped: ") + fault.what());
    }
}
