/*
 * Runs the credits on a machine built from frontend::dosbox_machine's options, optionally on a
 * given text file, and keeps one picture per new display start address.
 */
#include "emulated_run.h"

#include <cstdio>

#include "CREDITS_heap.h"
#include "hw/pc/machine.h"
#include "session/program.h"
#include "session/program_text.h"
#include "session/run_options.h"
#include "tests/machine_sinks.h"

namespace test {

std::vector<pc::picture> emulated_run(const std::string& directory, const std::string& text) {
    if (!text.empty()) {
        const std::string font = directory + "/" + frontend::font_file_name;
        std::string error, warning;
        if (!frontend::use_text_file({text, text, directory, font}, error, warning)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            // An unusable text file gives no pictures, which the compare tool reports as bad
            // input.
            return {};
        }
    }
    pc::machine_options options = frontend::dosbox_machine(CREDITS_HEAP_START);
    options.directory = directory;
    pc::machine m(options);
    std::vector<pc::picture> pictures;
    bool first = true;
    uint16_t start = 0;
    auto take = [&](const pc::picture& p) {
        // Keeps the first picture, then only those whose display start changed: starts 0, 0, 8000h
        // keep the first and third.
        if (!first && m.vga.display_start == start) return;
        first = false;
        start = m.vga.display_start;
        pictures.push_back(p);
    };
    // The sink must be set before start_program, during which the pictures come.
    test::take_pictures(m, take);
    frontend::start_program(m);
    return pictures;
}

}  // namespace test
