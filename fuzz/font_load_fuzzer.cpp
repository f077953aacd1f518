// libFuzzer harness: the input as crystal.fnt, loaded by the font module as
// the credits load it on the emulated PC and drawn from, its outcome
// compared with the plain reading of the format (tests/font/font_reference).
// A difference aborts, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "fuzz/host_heap.h"
#include "tests/font/font_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One machine for every input: building one costs far more than a load.
    static font_test::temp_directory directory;
    static font_test::program_machine pc(directory.path());
    const font_test::bytes file(data, data + size);
    const font_test::load_outcome expected = font_test::reference_load(file);
    const font_test::load_outcome actual = font_test::module_load(pc, directory, file);
    // A program ended by a bad file leaves its blocks to DOS, as the real
    // one does.
    free_program_blocks();
    if (!(actual == expected)) {
        std::fprintf(stderr, "font_load: status %d, expected %d\n  said:     %s\n  expected: %s\n", actual.status,
                     expected.status, actual.console.c_str(), expected.console.c_str());
        std::abort();
    }
    return 0;
}
