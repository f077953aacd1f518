// The program frame as a whole: refusals, the out-of-memory path and a
// normal end, each checked by what the machine is left with.
#include "program_test_support.h"

#include "hw/pc/interrupt_vectors.h"
#include "std/std.h"

namespace {

const char signature[] = "- Oskel / Vellorin -\n";

class frame_test : public program_test {
protected:
    // Both vectors as the BIOS had them, channel 0 at the standard rate.
    void expect_handlers_removed() {
        EXPECT_EQ(machine->vectors.entry[0x08], pc::bios_entry::timer);
        EXPECT_EQ(machine->vectors.entry[0x09], pc::bios_entry::keyboard);
        EXPECT_EQ(machine->timer.mode, 2);
        EXPECT_EQ(machine->timer.period, 65536u);
    }
    bool in_text_mode() const { return (machine->vga.attribute.reg[0x10] & 0x01) == 0; }
};

struct refusal_case {
    const char* name;
    pc::cpu_model cpu;
    pc::video_adapter video;
    const char* message;
};

class refusal_test : public frame_test, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(refusal_test, prints_exactly_one_message_and_the_signature_then_ends_with_status_1) {
    pc::machine_options options;
    options.cpu = GetParam().cpu;
    options.video = GetParam().video;
    boot(options);
    install_default_font();

    EXPECT_EQ(run_credits_program(), 1);
    EXPECT_EQ(output, std::string(GetParam().message) + signature);
    expect_handlers_removed();
    EXPECT_TRUE(in_text_mode()) << "the refusal appears in the mode the program was started in";
}

INSTANTIATE_TEST_SUITE_P(
    machines, refusal_test,
    ::testing::Values(
        refusal_case{"i286", pc::cpu_model::i286, pc::video_adapter::vga, "You need a '386 to run this program\n\n"},
        refusal_case{"i8086", pc::cpu_model::i8086, pc::video_adapter::vga, "You need a '386 to run this program\n\n"},
        refusal_case{"ega", pc::cpu_model::i386, pc::video_adapter::ega, "You need a VGA card to run this program\n\n"},
        refusal_case{"i286_and_ega", pc::cpu_model::i286, pc::video_adapter::ega,
                     "You need a '386 and a VGA card to run this program\n\n"}),
    [](const ::testing::TestParamInfo<refusal_case>& info) { return std::string(info.param.name); });

TEST_F(frame_test, out_of_memory_returns_to_text_mode_prints_message_and_removes_handlers) {
    pc::machine_options options;
    options.memory_bytes = 4096;  // the palette fits, the font does not
    boot(options);
    install_default_font();

    EXPECT_EQ(run_credits_program(), 1);
    EXPECT_EQ(output, std::string("Error allocating memory - Free up some RAM and try again\n\n") + signature);
    EXPECT_TRUE(in_text_mode());
    expect_handlers_removed();
}

TEST_F(frame_test, esc_ends_the_credits_with_status_0_page_0_cleared_and_handlers_removed) {
    install_default_font();
    machine->key_at(2'000'000'000, 0x01);
    machine->key_at(2'050'000'000, 0x81);

    EXPECT_EQ(run_credits_program(), 0);
    EXPECT_EQ(output, "");
    expect_handlers_removed();
    EXPECT_FALSE(in_text_mode()) << "the program ends in the graphics mode";
    EXPECT_EQ(machine->vga.crtc.start_address(), 0);
    for (uint32_t offset = 0; offset < 32000; ++offset)
        ASSERT_EQ(machine->vga.memory[offset], 0u) << "offset " << offset;
}

TEST_F(frame_test, machine_checks_answer_for_each_model) {
    struct {
        pc::cpu_model cpu;
        pc::video_adapter video;
        BOOL cpu_ok, vga_ok;
    } cases[] = {
        {pc::cpu_model::i8086, pc::video_adapter::vga, 0, 1},
        {pc::cpu_model::i286, pc::video_adapter::vga, 0, 1},
        {pc::cpu_model::i386, pc::video_adapter::vga, 1, 1},
        {pc::cpu_model::i386, pc::video_adapter::ega, 1, 0},
    };
    for (const auto& c : cases) {
        pc::machine_options options;
        options.cpu = c.cpu;
        options.video = c.video;
        boot(options);
        BOOL cpu_ok = 2, vga_ok = 2;
        run([&] {
            cpu_ok = valid_cpu_type();
            vga_ok = test_for_vga();
        });
        EXPECT_EQ(cpu_ok, c.cpu_ok) << static_cast<int>(c.cpu);
        EXPECT_EQ(vga_ok, c.vga_ok) << static_cast<int>(c.video);
    }
}

TEST_F(frame_test, a_vga_whose_palette_register_0_is_not_0_counts_as_absent) {
    run([&] {
        machine->vga.attribute.reg[0] = 0x3F;
        EXPECT_EQ(test_for_vga(), 0);
    });
}

}  // namespace
