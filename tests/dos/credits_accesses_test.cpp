// CREDITS.COM in the CPU emulator and the Linux program, each on the
// emulated PC, make the same port and video accesses in the same order,
// frame by frame, over the whole credits: the DOS program's assembly loops and FS loaded
// once change nothing that the VGA sees. And the DOS program's switch of the
// segment limits masks the NMI for its moment in protected mode.
#include <gtest/gtest.h>

#include "CREDITS_heap.h"
#include "access_trace.h"
#include "session/run_options.h"

extern "C" int program_main();

TEST(credits_accesses, dos_and_linux_programs_make_the_same_accesses_frame_by_frame) {
    pc::machine_options options = frontend::dosbox_machine(CREDITS_HEAP_START);
    options.directory = CRYSTAL_FNT_DIR;
    const access_trace::comparison c = access_trace::compare(CREDITS_COM, options, program_main);
    EXPECT_EQ(c.on_dos.status, 0) << c.on_dos.fault;
    EXPECT_EQ(c.on_pc.status, 0) << c.on_pc.fault;
    EXPECT_GT(c.on_dos.frames.size(), 3900u) << "the whole credits: almost 4000 frames";
    EXPECT_EQ(c.difference, "");
}

TEST(credits_accesses, the_segment_limit_switch_masks_the_nmi_and_enables_it_again) {
    pc::machine_options options = frontend::dosbox_machine(CREDITS_HEAP_START);
    options.directory = CRYSTAL_FNT_DIR;
    x86::processor p(options, pc::dosbox_timing());
    using kind = x86::access_kind;
    std::vector<x86::access> cmos;
    // The start-up switches (once, and after the font's DOS calls) come
    // before the first vertical sync.
    p.on_access = [&](const x86::access& a, bool) {
        if (a.kind != kind::video_read && a.kind != kind::video_write && (a.address == 0x70 || a.address == 0x71))
            cmos.push_back(a);
        if (p.machine().now_ns() >= pc::vga_timing::vsync_start_ns(0)) p.stop();
    };
    p.run(CREDITS_COM);
    // Each switch: index 0Dh with the NMI masked, then with it enabled,
    // each followed by a read of the data port.
    ASSERT_FALSE(cmos.empty());
    ASSERT_EQ(cmos.size() % 4, 0u);
    for (std::size_t i = 0; i < cmos.size(); i += 4) {
        EXPECT_TRUE(cmos[i].kind == kind::port_out && cmos[i].address == 0x70 && cmos[i].value == 0x8D) << i;
        EXPECT_TRUE(cmos[i + 1].kind == kind::port_in && cmos[i + 1].address == 0x71) << i;
        EXPECT_TRUE(cmos[i + 2].kind == kind::port_out && cmos[i + 2].address == 0x70 && cmos[i + 2].value == 0x0D)
            << i;
        EXPECT_TRUE(cmos[i + 3].kind == kind::port_in && cmos[i + 3].address == 0x71) << i;
    }
}
