// The command line: good lines give the options the machine and the front
// end use; bad ones give one error that names the option and the fault.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "frontend_shared/run_options.h"
#include "host/options.h"
#include "tests/temp_dir.h"

namespace {

constexpr uint32_t heap_start = 18000;

host::parse_result parse(std::vector<const char*> words) {
    words.insert(words.begin(), "credits");
    return host::parse_options(static_cast<int>(words.size()), words.data(), heap_start);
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
    testing::Values(good_case{{},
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
                                  EXPECT_EQ(o.machine.memory_bytes, frontend::dosbox_memory_bytes);
                                  EXPECT_EQ(o.machine.heap_start, heap_start);
                                  EXPECT_FALSE(o.machine.virtual_8086);
                                  EXPECT_EQ(o.machine.directory, ".");
                                  EXPECT_FALSE(o.directory_given);
                                  EXPECT_EQ(o.machine.bus.port_ns, 1000u);
                                  EXPECT_EQ(o.machine.bus.video_write_ns, 500u);
                                  EXPECT_EQ(o.machine.bus.video_read_ns, 1000u);
                                  EXPECT_EQ(o.scale, 0);
                                  EXPECT_FALSE(o.fullscreen);
                                  EXPECT_FALSE(o.window_requested);
                              }},
                    good_case{{"--headless", "--seconds", "12.5", "--record", "out.GIF"},
                              [](const host::options& o) {
                                  EXPECT_TRUE(o.headless);
                                  EXPECT_EQ(o.seconds_ns, 12500000000u);
                                  EXPECT_EQ(o.machine.power_off_ns, 12500000000u);
                                  EXPECT_EQ(o.record_path, "out.GIF");
                                  EXPECT_EQ(o.record, host::record_format::gif);
                              }},
                    good_case{{"--record", "clip.MP4"},
                              [](const host::options& o) { EXPECT_EQ(o.record, host::record_format::mp4); }},
                    good_case{{"--record", "dir.gif/clip.webm"},
                              [](const host::options& o) { EXPECT_EQ(o.record, host::record_format::webm); }},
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
                                  EXPECT_TRUE(o.directory_given);
                                  EXPECT_EQ(o.machine.bus.port_ns, 1500u);
                              }},
                    good_case{{"--cpu=286", "--memory=640", "--bus=fast"},
                              [](const host::options& o) {
                                  EXPECT_EQ(o.machine.cpu, pc::cpu_model::i286);
                                  EXPECT_EQ(o.machine.memory_bytes, 640u * 1024);
                                  EXPECT_EQ(o.machine.bus.video_write_ns, 100u);
                              }},
                    good_case{{"--v86", "--cpu", "386"},
                              [](const host::options& o) {
                                  EXPECT_TRUE(o.machine.virtual_8086);
                                  EXPECT_EQ(o.machine.memory_bytes, frontend::dosbox_memory_bytes);
                              }},
                    good_case{{"--speed", "386sx16"},
                              [](const host::options& o) { EXPECT_EQ(o.machine.speed.instruction_ns, 325u); }},
                    good_case{{"--speed=cycles:1500"},
                              [](const host::options& o) { EXPECT_EQ(o.machine.speed.instruction_ns, 667u); }},
                    // The top of each range, its number read whole.
                    good_case{{"--speed=cycles:1000000", "--memory=0000640", "--scale=00010"},
                              [](const host::options& o) {
                                  EXPECT_EQ(o.machine.speed.instruction_ns, 1u);
                                  EXPECT_EQ(o.machine.memory_bytes, 640u * 1024);
                                  EXPECT_EQ(o.scale, 10);
                              }},
                    good_case{{"--seconds", "999999999.999999999", "--shot", "999999999.999999999:last.png"},
                              [](const host::options& o) {
                                  EXPECT_EQ(o.seconds_ns, 999999999999999999u);
                                  EXPECT_EQ(o.shots.at(0).time_ns, 999999999999999999u);
                              }},
                    good_case{{"--bus", "isa8"},
                              [](const host::options& o) { EXPECT_EQ(o.machine.speed.instruction_ns, 0u); }},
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
                    good_case{{"--help", "--headless"}, [](const host::options& o) { EXPECT_TRUE(o.help); }},
                    good_case{{"--version"}, [](const host::options& o) { EXPECT_TRUE(o.version); }},
                    // Unique prefixes of long names, options after "--" are words.
                    good_case{{"--head", "--sec=4", "--rec", "a.gif"},
                              [](const host::options& o) {
                                  EXPECT_TRUE(o.headless);
                                  EXPECT_EQ(o.seconds_ns, 4000000000u);
                                  EXPECT_EQ(o.record_path, "a.gif");
                              }},
                    // A value that starts with "--" is given with '='.
                    good_case{{"--dir=--odd"}, [](const host::options& o) { EXPECT_EQ(o.machine.directory, "--odd"); }},
                    good_case{{"--text", "my credits.txt"},
                              [](const host::options& o) { EXPECT_EQ(o.text_path, "my credits.txt"); }}));

struct bad_case {
    std::vector<const char*> words;
    const char* error;
};

class bad_lines : public testing::TestWithParam<bad_case> {};

TEST_P(bad_lines, name_the_option_and_the_fault) { EXPECT_EQ(parse(GetParam().words).error, GetParam().error); }

INSTANTIATE_TEST_SUITE_P(
    options, bad_lines,
    testing::Values(
        // The forms of getopt.
        bad_case{{"--frobnicate"}, "unrecognized option '--frobnicate'"},
        bad_case{{"--frobnicate=3"}, "unrecognized option '--frobnicate=3'"}, bad_case{{"-x"}, "invalid option -- 'x'"},
        bad_case{{"-hx"}, "invalid option -- 'x'"},
        bad_case{{"--s", "1"}, "option '--s' is ambiguous; possibilities: '--shot' '--seconds' '--speed' '--scale'"},
        bad_case{{"--seconds"}, "option '--seconds' requires an argument"},
        bad_case{{"--headless", "--sec"}, "option '--seconds' requires an argument"},
        bad_case{{"--scale", "--headless"}, "option '--scale' requires an argument"},
        bad_case{{"--record", "--seconds", "2"}, "option '--record' requires an argument"},
        bad_case{{"--headless=yes"}, "option '--headless' doesn't allow an argument"},
        bad_case{{"--help=me"}, "option '--help' doesn't allow an argument"},
        bad_case{{"CREDITS.COM"}, "unexpected argument 'CREDITS.COM': the program takes none"},
        bad_case{{"--headless", "--", "--seconds"}, "unexpected argument '--seconds': the program takes none"},
        // The values.
        bad_case{{"--seconds", "soon"}, "--seconds: 'soon' is not a time in seconds"},
        bad_case{{"--seconds", "-1"}, "--seconds: '-1' is not a time in seconds"},
        bad_case{{"--seconds", "0"}, "--seconds: '0' is not above 0"},
        bad_case{{"--seconds", "1", "--seconds", "2"}, "option '--seconds' is given twice"},
        bad_case{{"--dir", "a", "--di=b"}, "option '--dir' is given twice"},
        bad_case{{"--record", "out.avi"}, "--record: 'out.avi' is not a FILE.gif, FILE.mp4 or FILE.webm"},
        bad_case{{"--record", ".gif"}, "--record: '.gif' is not a FILE.gif, FILE.mp4 or FILE.webm"},
        bad_case{{"--record", "mp4"}, "--record: 'mp4' is not a FILE.gif, FILE.mp4 or FILE.webm"},
        bad_case{{"--shot", "a.png"}, "--shot: 'a.png' is not SECONDS:FILE.png"},
        bad_case{{"--shot", "x:a.png"}, "--shot: 'x:a.png': 'x' is not a time in seconds"},
        bad_case{{"--seconds", "9999999999"}, "--seconds: '9999999999' is not a time below 1,000,000,000 seconds"},
        bad_case{{"--shot", "99999999999:x.png"},
                 "--shot: '99999999999:x.png': '99999999999' is not a time below 1,000,000,000 seconds"},
        bad_case{{"--shot", "999999999.5:x.png", "--seconds", "999999999"},
                 "--shot: 999999999.5 s is after --seconds 999999999, when the machine is off"},
        bad_case{{"--shot", "1:a.gif"}, "--shot: '1:a.gif' does not end with a FILE.png"},
        bad_case{{"--shot", "3:a.png", "--seconds", "2"}, "--shot: 3 s is after --seconds 2, when the machine is off"},
        bad_case{{"--keys", "esc"}, "--keys: 'esc' has no @SECONDS"},
        bad_case{{"--cpu", "486"}, "--cpu: '486' is not 8086, 286 or 386"},
        bad_case{{"--video", "cga"}, "--video: 'cga' is not vga or ega"},
        bad_case{{"--memory", "0"}, "--memory: '0' is not a number of KB from 1 to 640"},
        bad_case{{"--memory", "641"}, "--memory: '641' is not a number of KB from 1 to 640"},
        bad_case{{"--memory", "32K"}, "--memory: '32K' is not a number of KB from 1 to 640"},
        bad_case{{"--memory", "99999999999999999999"},
                 "--memory: '99999999999999999999' is not a number of KB from 1 to 640"},
        bad_case{{"--v86=yes"}, "option '--v86' doesn't allow an argument"},
        bad_case{{"--v86", "--cpu", "286"}, "--v86 needs --cpu 386: virtual-8086 mode came with the 80386"},
        bad_case{{"--dir="}, "--dir: the directory name is empty"},
        bad_case{{"--text="}, "--text: the file name is empty"},
        bad_case{{"--bus", "pci"}, "--bus: 'pci' is not isa16, isa8 or fast"},
        bad_case{{"--speed", "286"},
                 "--speed: '286' is not host, 486dx33, 386dx25, 386sx20, 386sx16 or cycles:N (N from 100 to 1000000)"},
        bad_case{
            {"--speed", "cycles:50"},
            "--speed: 'cycles:50' is not host, 486dx33, 386dx25, 386sx20, 386sx16 or cycles:N (N from 100 to 1000000)"},
        bad_case{{"--speed", "cycles:1000001"},
                 "--speed: 'cycles:1000001' is not host, 486dx33, 386dx25, 386sx20, 386sx16 or cycles:N (N from 100 to "
                 "1000000)"},
        bad_case{{"--scale", "0"}, "--scale: '0' is not a whole number from 1 to 10"},
        bad_case{{"--scale", "2.5"}, "--scale: '2.5' is not a whole number from 1 to 10"},
        bad_case{{"--headless", "--scale", "2"}, "--scale needs the window, not --headless"},
        bad_case{{"--fullscreen", "--headless"}, "--fullscreen needs the window, not --headless"}));

TEST(usage, names_every_option_and_the_exit_statuses) {
    std::string text = host::usage_text(45123);
    for (const char* word :
         {"--headless",  "--record",  "--shot", "--keys",   "--seconds", "--cpu",       "--v86",   "--video",
          "--memory",    "--dir",     "--bus",  "--speed",  "386sx16",   "cycles:N",    "--scale", "--fullscreen",
          "--help",      "--version", "isa16",  "isa8",     "fast",      "1 to 640 KB", "648928",  "Exit status",
          "crystal.fnt", "Alt+Pause", "--text", "FILE.mp4", "FILE.webm"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
    // The text's limits: the program's, and the room CREDITS.COM has.
    for (const char* limit : {"below 65,536 bytes", "room for 45,123 bytes", "how many to add at the end"})
        EXPECT_NE(text.find(limit), std::string::npos) << limit;
    EXPECT_EQ(text.compare(0, 15, "Usage: credits "), 0);
}

// A program of the display library: the credits' options but --text, under
// its own name, with its own heap and data file.
TEST(program_options, are_the_credits_without_their_text) {
    host::program_info program;
    program.name = "mydemo";
    program.heap_start = 12345;
    program.data_file = "demo.fnt";
    std::vector<const char*> text = {"mydemo", "--text", "t.txt"};
    EXPECT_EQ(host::parse_options(3, text.data(), program).error, "unrecognized option '--text'");
    std::vector<const char*> words = {"mydemo", "--seconds", "2", "--speed", "386sx16", "--dir", "d"};
    host::parse_result result = host::parse_options(static_cast<int>(words.size()), words.data(), program);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.opts.machine.heap_start, 12345u);
    EXPECT_EQ(result.opts.machine.power_off_ns, 2000000000u);
    EXPECT_EQ(result.opts.data_file, "demo.fnt");

    const std::string help = host::usage_text(program);
    EXPECT_EQ(help.rfind("Usage: mydemo [OPTION]...\n", 0), 0u) << help;
    for (const char* word : {"--record", "--shot", "--keys", "--bus", "--speed", "demo.fnt", "mydemo-NNN.png"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    for (const char* word : {"--text", "credits", "crystal.fnt"}) EXPECT_EQ(help.find(word), std::string::npos) << word;
}

TEST(font_directory, is_the_first_candidate_that_holds_the_font) {
    test::temp_dir empty, first, second;
    std::ofstream(first.file("crystal.fnt")) << "font";
    std::ofstream(second.file("crystal.fnt")) << "font";
    EXPECT_EQ(host::font_directory({empty.path(), first.path(), second.path()}), first.path());
    EXPECT_EQ(host::font_directory({second.path(), first.path()}), second.path());
    // Found nowhere: the first, where the program then reports the missing font.
    EXPECT_EQ(host::font_directory({empty.path(), empty.path() + "/none"}), empty.path());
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
        {{long_value.c_str()}, "unexpected argument '" + cut + "': the program takes none"},
        {{long_option.c_str()}, "unrecognized option '--" + std::string(78, 'x') + "...(100002 bytes)'"},
        {{"--keys", "esc\x7f@1"}, "--keys: 'esc\\x7F@1': unknown key 'esc\\x7F'"},
        {{"--keys", "esc@1,,"}, "--keys: empty item in 'esc@1,,'"},
        {{"--keys", long_time.c_str()},
         "--keys: 'esc@" + std::string(76, 'x') + "...(100004 bytes)': '" + cut + "' is not a time in seconds"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.words).error, c.error);
}

}  // namespace
