/*
 * Runs the font module inside the emulated PC for the tests: program_machine builds the machine on
 * a directory and appends its console text to a string, and run_as_program hands a body to the
 * program start-up through the file-level program_body pointer, because the entry point takes no
 * arguments. module_load, module_save and module_load_image each put a font file in a directory,
 * run one body that drives font::load or font::save, and turn what the module left in memory into
 * byte vectors that can be compared with the reference reader or the tool's font_image.
 */
#include "tests/font/font_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "font/font.h"
#include "session/program.h"
#include "std/std.h"
#include "vga/vga.h"

namespace font_test {
namespace {

pc::machine_options options_for(const std::string& directory, uint32_t memory_bytes) {
    pc::machine_options options;
    options.directory = directory;
    options.memory_bytes = memory_bytes;
    return options;
}

// The program's main takes no arguments; the body to run waits here.
const std::function<void()>* program_body;

// Valid only while run_as_program is on the stack: program_body points at that call's argument, so
// it has to be set before start_program runs this.
int run_program_body() {
    (*program_body)();
    return 0;
}

}  // namespace

bytes font_file(int height, const std::map<int, int>& widths, const bytes& packed) {
    bytes file(96, 0);
    file[0] = uint8_t(height);
    // at() rather than indexing, so a glyph key of 95 or more, which lands past the 96-byte
    // header, throws instead of writing out of bounds.
    for (const auto& [glyph, width] : widths) file.at(1 + glyph) = uint8_t(width);
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

program_machine::program_machine(const std::string& directory, uint32_t memory_bytes)
    : machine(options_for(directory, memory_bytes)) {
    // The callback captures nothing and reaches the string only through the pointer registered
    // with it.
    machine.set_console([](void* console, const char* text,
                           std::size_t length) { static_cast<std::string*>(console)->append(text, length); },
                        &console);
}

int program_machine::run_as_program(const std::function<void()>& body) {
    program_body = &body;
    return frontend::start_program(machine, run_program_body);
}

load_outcome module_load(program_machine& pc, const test::temp_dir& directory, const bytes& file) {
    directory.write("crystal.fnt", file);
    // Cleared on each call because one machine serves many loads; without it earlier loads' output
    // would be prepended to this one.
    pc.console.clear();
    load_outcome result;
    result.status = pc.run_as_program([&result] {
        font Font("crystal.fnt");
        Font.load();
        Font.require_height();
        result.height_and_widths.push_back(Font.bFont_Height);
        result.height_and_widths.insert(result.height_and_widths.end(), Font.lpFont_Width,
                                        Font.lpFont_Width + FONT_GLYPHS);
        for (int i = 0; i < FONT_GLYPHS; ++i)
            result.glyphs.insert(result.glyphs.end(), Font.lpFont_Data[i],
                                 Font.lpFont_Data[i] + glyph_size(Font.lpFont_Width[i], Font.bFont_Height));
        char szAll[FONT_GLYPHS + 1];
        for (int i = 0; i < FONT_GLYPHS; ++i) szAll[i] = char(FONT_FIRST_CODE + i);
        szAll[FONT_GLYPHS] = 0;
        set_video_pages(Credit_Video_Pages);
        Font.write_xline(0, 0, 0, szAll);
        Font.write_xline(0, 1, BYTE(Font.bFont_Height - 1), szAll);
    });
    result.console = pc.console;
    return result;
}

bytes module_save(const fonttools::font_image& image) {
    test::temp_dir directory;
    program_machine pc(directory.path(), module_heap_bytes);
    const int status = pc.run_as_program([&image] {
        // The store is lent to the font (blFont_Created stays 0), so it is
        // never released by it.
        font Font("saved.fnt");
        BYTE widths[FONT_GLYPHS];
        BYTE* glyphs[FONT_GLYPHS];
        // The copies are needed because image is const and the font wants non-const BYTE pointers;
        // the vectors live until save has returned.
        std::vector<bytes> copies(image.glyphs.begin(), image.glyphs.end());
        for (int i = 0; i < FONT_GLYPHS; ++i) {
            widths[i] = BYTE(image.widths[i]);
            glyphs[i] = copies[i].data();
        }
        Font.bFont_Height = BYTE(image.height);
        Font.lpFont_Width = widths;
        Font.lpFont_Data = glyphs;
        Font.save();
    });
    // A nonzero status means the module ended the program, so there is no saved file to read; the
    // console text carries its message.
    if (status != 0) throw std::runtime_error("font::save ended the program: " + pc.console);
    return directory.read("saved.fnt");
}

bool module_load_image(const bytes& file, fonttools::font_image& image, std::string& console) {
    test::temp_dir directory;
    directory.write("crystal.fnt", file);
    program_machine pc(directory.path(), module_heap_bytes);
    // Reset first so that a load which ends the program leaves an empty image rather than the
    // caller's earlier contents.
    image = fonttools::font_image();
    const int status = pc.run_as_program([&image] {
        font Font("crystal.fnt");
        Font.load();
        image.height = Font.bFont_Height;
        for (int i = 0; i < FONT_GLYPHS; ++i) {
            image.widths[i] = Font.lpFont_Width[i];
            image.glyphs[i].assign(Font.lpFont_Data[i],
                                   Font.lpFont_Data[i] + glyph_size(Font.lpFont_Width[i], Font.bFont_Height));
        }
    });
    console = pc.console;
    return status == 0;
}

}  // namespace font_test
