// The program's start in the page (session/program.h): every start
// is a new instance of the page's WebAssembly module (page.html), whose
// memory begins as linked, so the program starts once in an instance and
// nothing is put back.
#include "session/program.h"

#include "hw/pc/hw_pc.h"
#include "hw/runtime.h"

// The program's main, so named by hw/program_names.h.
extern "C" int program_main();

namespace frontend {
namespace {

bool started = false;

}  // namespace

int start_program(pc::machine& m, int (*main_function)()) {
    if (started) throw pc::machine_error("the program starts afresh only in a new instance of the page's module");
    started = true;
    const pc::hw_binding bound(m);
    try {
        rt::start_program(main_function ? main_function : program_main);
    } catch (const pc::program_end& end) {
        return end.status;
    }
}

std::size_t program_data_bytes() { return 0; }

std::size_t program_bss_bytes() { return 0; }

}  // namespace frontend
