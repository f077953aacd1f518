// The command line: good lines give the options the machine and the front
// end use; bad ones give one error that names the option and the fault.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/options.h"

namespace {

constexpr uint32_t dos_heap = 50000;

host::parse_result parse(std::vector<const char*> words) {
    words.insert(words.begin(), "credits");
    return host::parse_options(static_cast<int>(words.size()), words.data(), dos_heap);
}

struct good_case {
    std::vector<const char*> words;
    std::function<void(const host::options&)> check;
};

class good_lines : public testing::TestWithParam<good_case> {};

TEST_P(good_lines, give_the_options) {
    host::parse_result result = parse(GetParam().words);
    ASSERT_EQ(result.error, "");
    GetParam().check(result.opts);
}

INSTANTIATE_TEST_SUITE_P(
    options, good_lines,
    testing::Values(
        good_case{{},
                  [](const host::options& o) {
                      EXPECT_FALSE(o.headless);
                      EXPECT_FALSE(o.help);
                      EXPECT_TRUE(o.record_path.empty());
                      EXPECT_TRUE(o.shots.empty());
                      EXPECT_TRUE(o.keys.empty());
                      EXPECT_EQ(o.seconds_ns, 0u);
                      EXPECT_EQ(o.machine.power_off_ns, 0u);
                      EXPECT_EQ(o.machine.cpu, pc::cpu_model::i386);
                      EXPECT_EQ(o.machine.video, pc::video_adapter::vga);
                      EXPECT_EQ(o.machine.memory_bytes, dos_heap);
                      EXPECT_EQ(o.machine.directory, ".");
                      EXPECT_EQ(o.machine.bus.port_ns, 1000u);
                      EXPECT_EQ(o.machine.bus.video_write_ns, 500u);
                      EXPECT_EQ(o.machine.bus.video_read_ns, 1000u);
                      EXPECT_EQ(o.scale, 3);
                      EXPECT_FALSE(o.fullscreen);
                      EXPECT_FALSE(o.window_requested);
                  }},
        good_case{{"--headless", "--seconds", "12.5", "--record", "out.GIF"},
                  [](const host::options& o) {
                      EXPECT_TRUE(o.headless);
                      EXPECT_EQ(o.seconds_ns, 12500000000u);
                      EXPECT_EQ(o.machine.power_off_ns, 12500000000u);
                      EXPECT_EQ(o.record_path, "out.GIF");
                  }},
        good_case{{"--shot", "1:a.png", "--shot=0.25:dir:x/b.png", "--seconds=2"},
                  [](const host::options& o) {
                      ASSERT_EQ(o.shots.size(), 2u);
                      EXPECT_EQ(o.shots[0].time_ns, 1000000000u);
                      EXPECT_EQ(o.shots[0].path, "a.png");
                      EXPECT_EQ(o.shots[1].time_ns, 250000000u);
                      EXPECT_EQ(o.shots[1].path, "dir:x/b.png");
                  }},
        good_case{{"--keys", "esc@2.5"},
                  [](const host::options& o) {
                      ASSERT_EQ(o.keys.size(), 2u);
                      EXPECT_EQ(o.keys[0].scan_code, 0x01);
                      EXPECT_EQ(o.keys[1].time_ns, 2550000000u);
                  }},
        good_case{{"--cpu", "8086", "--video=ega", "--memory", "16", "--dir", "/tmp", "--bus", "isa8"},
                  [](const host::options& o) {
                      EXPECT_EQ(o.machine.cpu, pc::cpu_model::i8086);
                      EXPECT_EQ(o.machine.video, pc::video_adapter::ega);
                      EXPECT_EQ(o.machine.memory_bytes, 16u * 1024);
                      EXPECT_EQ(o.machine.directory, "/tmp");
                      EXPECT_EQ(o.machine.bus.port_ns, 1500u);
                  }},
        good_case{{"--cpu=286", "--memory=64", "--bus=fast"},
                  [](const host::options& o) {
                      EXPECT_EQ(o.machine.cpu, pc::cpu_model::i286);
                      EXPECT_EQ(o.machine.memory_bytes, 65536u);
                      EXPECT_EQ(o.machine.bus.video_write_ns, 100u);
                  }},
        good_case{{"--scale", "1"},
                  [](const host::options& o) {
                      EXPECT_EQ(o.scale, 1);
                      EXPECT_TRUE(o.window_requested);
                  }},
        good_case{{"--fullscreen", "--scale=10"},
                  [](const host::options& o) {
                      EXPECT_TRUE(o.fullscreen);
                      EXPECT_EQ(o.scale, 10);
                      EXPECT_TRUE(o.window_requested);
                  }},
        good_case{{"-h"}, [](const host::options& o) { EXPECT_TRUE(o.help); }},
        good_case{{"--help", "--headless"}, [](const host::options& o) { EXPECT_TRUE(o.help); }}));

struct bad_case {
    std::vector<const char*> words;
    const char* error;
};

class bad_lines : public testing::TestWithParam<bad_case> {};

TEST_P(bad_lines, name_the_option_and_the_fault) {
    EXPECT_EQ(parse(GetParam().words).error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    options, bad_lines,
    testing::Values(
        bad_case{{"--frobnicate"}, "'--frobnicate' is not an option (see --help)"},
        bad_case{{"-x"}, "'-x' is not an option (see --help)"},
        bad_case{{"CREDITS.COM"}, "'CREDITS.COM': the program takes no arguments (see --help)"},
        bad_case{{"--seconds"}, "--seconds needs a value"},
        bad_case{{"--headless=yes"}, "--headless takes no value"},
        bad_case{{"--seconds", "soon"}, "--seconds: 'soon' is not a time in seconds"},
        bad_case{{"--seconds", "-1"}, "--seconds: '-1' is not a time in seconds"},
        bad_case{{"--seconds", "0"}, "--seconds: '0' is not above 0"},
        bad_case{{"--seconds", "1", "--seconds", "2"}, "--seconds is given twice"},
        bad_case{{"--record", "out.avi"}, "--record: 'out.avi' is not a FILE.gif"},
        bad_case{{"--record", ".gif"}, "--record: '.gif' is not a FILE.gif"},
        bad_case{{"--shot", "a.png"}, "--shot: 'a.png' is not SECONDS:FILE.png"},
        bad_case{{"--shot", "x:a.png"}, "--shot: 'x:a.png' does not start with a time in seconds"},
        bad_case{{"--shot", "1:a.gif"}, "--shot: '1:a.gif' does not end with a FILE.png"},
        bad_case{{"--shot", "3:a.png", "--seconds", "2"},
                 "--shot: 3 s is after --seconds 2, when the machine is off"},
        bad_case{{"--keys", "esc"}, "--keys: 'esc' has no @SECONDS"},
        bad_case{{"--cpu", "486"}, "--cpu: '486' is not 8086, 286 or 386"},
        bad_case{{"--video", "cga"}, "--video: 'cga' is not vga or ega"},
        bad_case{{"--memory", "0"}, "--memory: '0' is not a number of KB from 1 to 64"},
        bad_case{{"--memory", "65"}, "--memory: '65' is not a number of KB from 1 to 64"},
        bad_case{{"--memory", "32K"}, "--memory: '32K' is not a number of KB from 1 to 64"},
        bad_case{{"--dir="}, "--dir: the directory name is empty"},
        bad_case{{"--bus", "pci"}, "--bus: 'pci' is not isa16, isa8 or fast"},
        bad_case{{"--scale", "0"}, "--scale: '0' is not a whole number from 1 to 10"},
        bad_case{{"--scale", "2.5"}, "--scale: '2.5' is not a whole number from 1 to 10"},
        bad_case{{"--headless", "--scale", "2"}, "--scale needs the window, not --headless"},
        bad_case{{"--fullscreen", "--headless"}, "--fullscreen needs the window, not --headless"}));

TEST(usage, names_every_option_and_the_exit_statuses) {
    std::string text = host::usage_text(dos_heap);
    for (const char* word : {"--headless", "--record", "--shot", "--keys", "--seconds", "--cpu", "--video",
                             "--memory", "--dir", "--bus", "--scale", "--fullscreen", "--help", "isa16", "isa8",
                             "fast", "50000 bytes", "Exit status"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(text.compare(0, 15, "Usage: credits "), 0);
}

// Values are shown as text a terminal cannot take for commands, and a long
// one does not make a long message.
TEST(bad_values, are_shown_escaped_and_cut) {
    const std::string long_value(100000, 'x');
    const std::string cut = std::string(80, 'x') + "...(100000 bytes)";
    const std::string long_option = "--" + long_value;
    const std::string long_time = "esc@" + long_value;
    const struct {
        std::vector<const char*> words;
        std::string error;
    } cases[] = {
        {{"--cpu", "\x1b]0;owned\x07\x1b[2J"}, "--cpu: '\\x1B]0;owned\\x07\\x1B[2J' is not 8086, 286 or 386"},
        {{"--video", "vga\nega\r"}, "--video: 'vga\\x0Aega\\x0D' is not vga or ega"},
        {{"--bus", long_value.c_str()}, "--bus: '" + cut + "' is not isa16, isa8 or fast"},
        {{long_value.c_str()}, "'" + cut + "': the program takes no arguments (see --help)"},
        {{long_option.c_str()}, "'--" + std::string(78, 'x') + "...(100002 bytes)' is not an option (see --help)"},
        {{"--keys", "esc\x7f@1"}, "--keys: 'esc\\x7F@1': unknown key 'esc\\x7F'"},
        {{"--keys", "esc@1,,"}, "--keys: empty item in 'esc@1,,'"},
        {{"--keys", long_time.c_str()},
         "--keys: 'esc@" + std::string(76, 'x') + "...(100004 bytes)': '" + cut + "' is not a time in seconds"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.words).error, c.error);
}

}  // namespace
