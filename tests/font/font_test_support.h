// What the font tests share: a directory of their own that serves as the
// emulated PC's DOS directory, font files built byte by byte, a run of code
// as the program (through the run-time frame's start-up and exit routines)
// with its console output and exit status, and the font module's own
// font::load and font::save run so.
#ifndef TESTS_FONT_FONT_TEST_SUPPORT_H
#define TESTS_FONT_FONT_TEST_SUPPORT_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "hw/pc/machine.h"
#include "tests/font/font_reference.h"
#include "tests/temp_dir.h"
#include "tools/font_io.h"

namespace font_test {

// A font file: the height, the 95 widths (the map's glyphs, all others 0)
// and the packed section as given.
bytes font_file(int height, const std::map<int, int>& widths, const bytes& packed);

// The emulated PC on a directory, its console output collected.
struct program_machine {
    explicit program_machine(const std::string& directory, uint32_t memory_bytes = 1u << 20);

    // Runs `body` as the program's main, after the start-up routine and
    // followed by exit, as the credits run; returns the exit status.
    int run_as_program(const std::function<void()>& body);

    pc::machine machine;
    std::string console;
};

// Writes the file as crystal.fnt into `directory`, loads it on `pc` (whose
// DOS directory that is) as the credits do and draws the top and bottom
// glyph rows of every character, so that a sanitizer sees every byte of the
// store that drawing can reach. A machine may serve many loads.
load_outcome module_load(program_machine& pc, const test::temp_dir& directory, const bytes& file);

// Enough program heap for the largest store the format can describe (95
// glyphs of 255 x 255 bytes) and the read buffer.
constexpr uint32_t module_heap_bytes = 8u << 20;

// The file font::save writes for the store `image` on a fresh emulated PC.
bytes module_save(const fonttools::font_image& image);

// The store font::load makes of the file on a fresh emulated PC; false with
// the program's console output in `console` when it ends the program.
bool module_load_image(const bytes& file, fonttools::font_image& image, std::string& console);

}  // namespace font_test

#endif
