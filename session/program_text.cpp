// The credits' text on Linux and in the web page. See program_text.h.
#include "session/program_text.h"

#include <cstring>
#include <stdexcept>

#include "credits/credits.h"
#include "font/font_codec.h"
#include "hw/pc/dos_files.h"
#include "session/run_options.h"
#include "util/credits_text.h"

namespace {

// credits_text.inc: the text the build was given, made by make_credits_text.
const char szBuilt_In_Text[] =
#include "credits_text.inc"
    ;

}  // namespace

// The program reads it as its constant text; only use_program_text writes it.
char szProgram_Text[frontend::text_stored_limit] =
#include "credits_text.inc"
    ;
extern const char lpszText[sizeof szProgram_Text] __attribute__((alias("szProgram_Text")));

namespace frontend {
namespace {

// The glyph widths and the height of crystal.fnt in `dos_directory`, opened
// and read as the program does, when the font format's codec decodes the
// whole font.
bool read_font_metrics(const std::string& dos_directory, glyph_widths& widths, unsigned& height) {
    pc::dos_files files(dos_directory);
    const hw::dos_result opened = files.open(font_file_name, 0);
    if (opened.carry) return false;
    const uint16_t handle = opened.ax;
    BYTE header[FONT_HEADER_SIZE];
    hw::dos_result got = files.read(handle, header, sizeof header);
    if (got.carry || got.ax != sizeof header || header[0] == 0) return false;
    font_unpacker glyphs(header[0], header + 1, nullptr);
    BYTE block[32768];
    while (!glyphs.complete() && !glyphs.overrun()) {
        got = files.read(handle, block, sizeof block);
        if (got.carry || got.ax == 0) break;
        for (DWORD used = 0; used < got.ax && !glyphs.complete() && !glyphs.overrun();)
            used += glyphs.unpack(block + used, got.ax - used);
    }
    if (!glyphs.complete()) return false;
    std::memcpy(widths.data(), header + 1, widths.size());
    height = header[0];
    return true;
}

}  // namespace

std::string_view built_in_text() { return std::string_view(szBuilt_In_Text, sizeof szBuilt_In_Text); }

void use_program_text(std::string_view stored) {
    if (stored.size() > sizeof szProgram_Text || stored.empty() || stored.back() != 0)
        throw std::length_error("not a stored credits text");
    std::memcpy(szProgram_Text, stored.data(), stored.size());
}

std::string_view program_text() { return std::string_view(szProgram_Text, std::strlen(szProgram_Text) + 1); }

bool use_text_file(const text_file& file, std::string& error, std::string& warning) {
    std::string bytes;
    if (!read_credits_text_file(file.path, file.name, bytes, error)) return false;
    glyph_widths widths;
    unsigned height = 0;
    const bool measured = read_font_metrics(file.dos_directory, widths, height);
    const credits_text text = read_credits_text(bytes, measured ? &widths : nullptr, file.room);
    if (text.fault.what != text_fault::kind::none) {
        error = text_fault_message(file.name, text.fault, file.font_name);
        return false;
    }
    const short_ending ending = find_short_ending(text.stored, height);
    warning = ending.line != 0 ? short_ending_warning(file.name, ending) : std::string();
    use_program_text(text.stored);
    return true;
}

}  // namespace frontend
