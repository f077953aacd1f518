#include "emulated_run.h"

#include "CREDITS_heap.h"
#include "hw/pc/machine.h"
#include "session/program.h"
#include "session/run_options.h"
#include "tests/machine_sinks.h"

namespace test {

std::vector<pc::picture> emulated_run(const std::string& directory) {
    pc::machine_options options = frontend::dosbox_machine(CREDITS_HEAP_START);
    options.directory = directory;
    pc::machine m(options);
    std::vector<pc::picture> pictures;
    bool first = true;
    uint16_t start = 0;
    auto take = [&](const pc::picture& p) {
        if (!first && m.vga.display_start == start) return;
        first = false;
        start = m.vga.display_start;
        pictures.push_back(p);
    };
    test::take_pictures(m, take);
    frontend::start_program(m);
    return pictures;
}

}  // namespace test
