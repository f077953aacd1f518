// The drawing loops that the DOS program has in assembly make the same
// accesses in the same order as their C++, case by case (loops_check.cpp):
// the general paths as well as those for the balls' sizes.
#include <gtest/gtest.h>

#include "LOOPCHK_heap.h"
#include "access_trace.h"
#include "session/run_options.h"

extern "C" int program_main();

TEST(loops_accesses, assembly_and_cpp_loops_make_the_same_accesses_case_by_case) {
    const pc::machine_options options = frontend::dosbox_machine(LOOPCHK_HEAP_START);
    const access_trace::comparison c = access_trace::compare(LOOPCHK_COM, options, program_main);
    EXPECT_EQ(c.on_dos.status, 0) << c.on_dos.fault;
    EXPECT_EQ(c.on_pc.status, 0) << c.on_pc.fault;
    EXPECT_GT(c.on_dos.frames.size(), 1000u) << "a frame per case";
    EXPECT_EQ(c.difference, "");
}
