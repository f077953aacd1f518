// CREDITS.COM in the CPU emulator and the Linux program on the emulated PC
// make the same port and video accesses in the same order, frame by frame,
// over the whole credits: the DOS program's assembly loops and FS loaded
// once change nothing that the VGA sees.
#include <gtest/gtest.h>

#include "CREDITS_heap.h"
#include "access_trace.h"
#include "frontend_shared/run_options.h"

extern "C" int program_main();

TEST(credits_accesses, dos_and_linux_programs_make_the_same_accesses_frame_by_frame) {
    dos_emulator::settings dos;
    dos.program = CREDITS_COM;
    dos.directory = CRYSTAL_FNT_DIR;
    pc::machine_options pc_options = frontend::dosbox_machine(CREDITS_HEAP_START);
    pc_options.directory = CRYSTAL_FNT_DIR;
    const access_trace::comparison c = access_trace::compare(dos, pc_options, program_main);
    EXPECT_EQ(c.on_dos.status, 0) << c.on_dos.fault;
    EXPECT_EQ(c.on_pc.status, 0) << c.on_pc.fault;
    EXPECT_GT(c.on_dos.frames.size(), 3900u) << "the whole credits: almost 4000 frames";
    EXPECT_EQ(c.difference, "");
}
