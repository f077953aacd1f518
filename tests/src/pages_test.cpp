// The unchained mode set, the page tables, scrolling, clearing and the
// pixel-address rule, checked on the emulated VGA.
#include "program_test_support.h"

#include "std/stdx.h"
#include "vga/pixaddr.h"
#include "vga/vga.h"

namespace {

class pages_test : public program_test {};

// What the mode set changes against BIOS mode 13h, and nothing else.
TEST_F(pages_test, the_mode_set_leaves_bios_mode_13h_with_exactly_its_changes) {
    pc::vga reference;
    pc::set_video_mode(reference, 0x13);
    run([&] {
        // Leave some state behind for the mode set to clear.
        machine->vga.memory.assign(machine->vga.memory.size(), 0x5A5A5A5A);
        bRestore_Page = 2;
        blPixel_Mask = 1;
        blBit_Mask = 1;
        set_graphics_mode();
    });
    const pc::vga& vga = machine->vga;
    for (uint32_t word : vga.memory) ASSERT_EQ(word, 0u);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(vga.dac.colour[i][c], 0) << i;

    for (int i = 0; i < 5; ++i) {
        uint8_t expected = reference.sequencer.reg[i];
        if (i == 2) expected = 0x0F;
        if (i == 4) expected = (expected & ~0x08) | 0x04;
        EXPECT_EQ(vga.sequencer.reg[i], expected) << "sequencer " << i;
    }
    for (int i = 0; i < 9; ++i) {
        uint8_t expected = reference.graphics.reg[i];
        if (i == 5) expected &= ~0x10;
        if (i == 6) expected &= ~0x02;
        EXPECT_EQ(vga.graphics.reg[i], expected) << "graphics " << i;
    }
    for (int i = 0; i < 25; ++i) {
        uint8_t expected = reference.crtc.reg[i];
        if (i == 0x0C || i == 0x0D) expected = 0;
        if (i == 0x14) expected &= ~0x40;
        if (i == 0x17) expected |= 0x40;
        EXPECT_EQ(vga.crtc.reg[i], expected) << "crtc " << i;
    }
    for (int i = 0; i < 21; ++i) {
        uint8_t expected = reference.attribute.reg[i];
        if (i == 0x10) expected = 0x61;
        if (i == 0x13) expected = 0x00;
        EXPECT_EQ(vga.attribute.reg[i], expected) << "attribute " << i;
    }
    EXPECT_TRUE(vga.attribute.palette_source()) << "the picture is shown again";
    EXPECT_EQ(vga.misc_output, reference.misc_output);

    EXPECT_EQ(xMax, 319);
    EXPECT_EQ(yMax, 199);
    EXPECT_EQ(wBytes_Per_Line, 80);
    EXPECT_EQ(wVideo_Offset, 0);
    EXPECT_EQ(wRestore_Offset, 0);
    EXPECT_EQ(bDisplay_Page, 0);
    EXPECT_EQ(bWrite_Page, 0);
    EXPECT_EQ(bRestore_Page, 2) << "kept";
    EXPECT_EQ(blPixel_Mask, 0);
    EXPECT_EQ(blBit_Mask, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Video_Pages[i].wOffset, Standard_Video_Pages[i].wOffset);
}

TEST_F(pages_test, pages_and_scrolling_follow_the_table_with_16_bit_wrap_around) {
    run([&] {
        set_graphics_mode();
        set_video_pages(Credit_Video_Pages);
        EXPECT_EQ(yMax, 199) << "installing a table changes no page global";

        set_write_page(1);
        EXPECT_EQ(xMax, 319);
        EXPECT_EQ(yMax, 399);
        EXPECT_EQ(wBytes_Per_Line, 80);
        EXPECT_EQ(wVideo_Offset, 0x8000);
        scroll_write_page(200);
        EXPECT_EQ(wVideo_Offset, 0xBE80);
        scroll_write_page(200);
        EXPECT_EQ(wVideo_Offset, 0xFD00) << "cumulative";
        scroll_write_page(-1);
        EXPECT_EQ(wVideo_Offset, 0xFCB0);

        set_write_page(0);
        scroll_write_page(-1);
        EXPECT_EQ(wVideo_Offset, 0xFFB0) << "ring position -1 of page 0 wraps";

        set_display_page(0);
        scroll_display_page(5);
        scroll_display_page(5);
        EXPECT_EQ(machine->vga.crtc.start_address(), 400) << "absolute, not cumulative";
        scroll_display_page(-1);
        EXPECT_EQ(machine->vga.crtc.start_address(), 0xFFB0);
        set_display_page(1);
        EXPECT_EQ(machine->vga.crtc.start_address(), 0x8000);
        scroll_display_page(200);
        EXPECT_EQ(machine->vga.crtc.start_address(), 0xBE80);

        set_write_page(2);
        EXPECT_EQ(xMax, 0);
        EXPECT_EQ(yMax, 0);
        EXPECT_EQ(wBytes_Per_Line, 0);
        EXPECT_EQ(wVideo_Offset, 0);

        set_video_pages(Standard_Video_Pages);
        set_restore_page(3);
        EXPECT_EQ(wRestore_Offset, 0xC000);
        scroll_restore_page(10);
        scroll_restore_page(10);
        EXPECT_EQ(wRestore_Offset, 0xC000 + 1600);

        set_text_mode();
        EXPECT_EQ(xMax, 79);
        EXPECT_EQ(yMax, 24);
        EXPECT_EQ(bWrite_Page, 2) << "text mode keeps the page numbers";
        EXPECT_EQ(Video_Pages[3].wOffset, 0xC000) << "and the table";
        EXPECT_EQ(machine->vga.attribute.reg[0x10] & 0x01, 0);
    });
}

TEST_F(pages_test, the_display_start_takes_effect_at_the_next_vertical_sync) {
    run([&] {
        set_graphics_mode();
        idle_until(pc::vga_timing::vsync_end_ns(frame_at(machine->now_ns())) + 1000);
        set_display_offset(0x1234);
        EXPECT_NE(machine->vga.display_start, 0x1234);
        idle_until(pc::vga_timing::vsync_start_ns(frame_at(machine->now_ns()) + 1) + 1000);
        EXPECT_EQ(machine->vga.display_start, 0x1234);
    });
}

// The timer's tick comes about 0.38 ms before the vertical sync, and its
// handler waits for the sync: were it taken between the two writes, the CRTC
// would take the new high byte with the old low one. Calls placed every
// microsecond around the tick must show the old start or the new one at
// that sync, never a mix, and the new one at the next.
TEST_F(pages_test, the_display_start_is_taken_whole_when_the_tick_falls_due_during_the_write) {
    const uint64_t tick_lead_ns = 379'650;  // 453 timer clocks
    run([&] {
        set_graphics_mode();
        enable_retrace_timer();
        WORD wStart = 0x0000;
        for (int step = -30; step <= 30; ++step) {
            SCOPED_TRACE(testing::Message() << "the call " << step << " us from the tick");
            uint64_t frame = frame_at(machine->now_ns()) + 2;
            idle_until(pc::vga_timing::vsync_start_ns(frame) - tick_lead_ns + step * 1000);
            WORD wOld = wStart;
            wStart = wStart == 0x1234 ? 0x5678 : 0x1234;
            set_display_offset(wStart);
            idle_until(pc::vga_timing::vsync_start_ns(frame) + 1000);
            uint16_t taken = machine->vga.display_start;
            ASSERT_TRUE(taken == wOld || taken == wStart) << std::hex << taken;
            idle_until(pc::vga_timing::vsync_start_ns(frame + 1) + 1000);
            ASSERT_EQ(machine->vga.display_start, wStart);
        }
        disable_retrace_timer();
    });
}

TEST_F(pages_test, clear_screen_fills_the_write_page_from_its_scroll_position) {
    struct {
        const video_page* pages;
        BYTE page;
        int16_t scroll;
        uint32_t first, offsets;
    } cases[] = {
        {Standard_Video_Pages, 1, 0, 0x4000, 16000},
        {Credit_Video_Pages, 1, 0, 0x8000, 32000},
        {Credit_Video_Pages, 0, 3, 240, 32000},
        {Credit_Video_Pages, 0, -1, 0xFFB0, 32000},
    };
    for (const auto& c : cases) {
        run([&] {
            set_graphics_mode();
            machine->vga.memory.assign(machine->vga.memory.size(), 0x77777777);
            set_video_pages(c.pages);
            set_write_page(c.page);
            scroll_write_page(c.scroll);
            clear_screen(0xA5);
        });
        const auto& memory = machine->vga.memory;
        for (uint32_t i = 0; i < c.offsets; ++i)
            ASSERT_EQ(memory[(c.first + i) & 0xFFFF], 0xA5A5A5A5u) << c.first << " + " << i;
        EXPECT_EQ(memory[(c.first + c.offsets) & 0xFFFF], 0x77777777u);
        EXPECT_EQ(memory[(c.first - 1) & 0xFFFF], 0x77777777u);
    }
}

TEST_F(pages_test, set_bit_mask_is_one_word_write_and_keeps_the_flag) {
    run([&] {
        set_graphics_mode();
        set_bit_mask(0x0F);
        EXPECT_EQ(machine->vga.graphics.reg[8], 0x0F);
        EXPECT_EQ(blBit_Mask, 0);
    });
}

TEST_F(pages_test, pixel_address_rule) {
    run([&] {
        set_graphics_mode();
        set_video_pages(Credit_Video_Pages);
        set_write_page(1);
        pixel_address a = PIXEL_ADDR(319, 399);
        EXPECT_EQ(a.bPlane, 3);
        EXPECT_EQ(a.wOffset, 0xFCFF);
        a = PIXEL_ADDR(0, 0);
        EXPECT_EQ(a.bPlane, 0);
        EXPECT_EQ(a.wOffset, 0x8000);
        set_write_page(0);
        scroll_write_page(-1);
        a = PIXEL_ADDR(6, 1);
        EXPECT_EQ(a.bPlane, 2);
        EXPECT_EQ(a.wOffset, 1) << "16-bit wrap from FFB0h";
    });
}

}  // namespace
