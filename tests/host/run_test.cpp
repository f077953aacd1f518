// Whole runs of the front end's program with a small test program (see
// test_program.cpp): exit statuses, keys, the recorders' files and what the
// program says on stderr.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decode.h"
#include "host/video_libraries.h"
#include "hw/pc/vga.h"
#include "tests/temp_dir.h"

namespace {

constexpr uint64_t ms = 1000000;

struct outcome {
    int status;
    std::string errors;  // stderr
    std::string output;  // stdout
};

std::string quoted(const std::string& word) {
    std::string result = "'";
    for (char c : word) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

std::string read_all(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class whole_runs : public testing::Test {
protected:
    // Runs the program with `words`; `environment` goes before it on the
    // shell's command line ("env -u DISPLAY").
    outcome run(const std::vector<std::string>& words, const std::string& environment = "") {
        std::string command = environment + " " + quoted(TEST_CREDITS);
        for (const std::string& word : words) command += " " + quoted(word);
        command += " >" + quoted(dir.file("stdout")) + " 2>" + quoted(dir.file("stderr"));
        int raw = std::system(command.c_str());
        int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return {status, read_all(dir.file("stderr")), read_all(dir.file("stdout"))};
    }

    test::temp_dir dir;
};

// Colour 1 of the picture in a PNG: the top left pixel's index is 1.
std::vector<uint8_t> colour_one(const test::png_file& png) {
    if (png.palette.size() < 6 || png.indices.empty() || png.indices[0] != 1) return {};
    return {png.palette[3], png.palette[4], png.palette[5]};
}

TEST_F(whole_runs, end_with_the_programs_status_or_3_at_power_off) {
    struct {
        std::vector<std::string> words;
        int status;
    } cases[] = {
        {{"--headless", "--seconds", "0.5"}, 3},
        {{"--headless", "--keys", "esc@0.2"}, 0},
        {{"--headless", "--keys", "q+@0.1", "--dir", "."}, 1},
        {{"--headless", "--keys", "esc@5", "--seconds", "1"}, 3},
        {{"--headless", "--seconds", "1", "--bus", "isa8", "--cpu", "8086", "--memory", "8"}, 3},
    };
    for (const auto& c : cases) {
        outcome result = run(c.words);
        EXPECT_EQ(result.status, c.status) << testing::PrintToString(c.words) << "\n" << result.errors;
        EXPECT_EQ(result.errors, "") << testing::PrintToString(c.words);
    }
}

TEST_F(whole_runs, record_and_shots_show_the_pictures_at_their_times) {
    outcome result = run({"--headless", "--keys", "space@0.5,esc@1", "--record", dir.file("run.gif"), "--shot",
                          "0.4:" + dir.file("before.png"), "--shot", "0.7:" + dir.file("after.png")});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");  // stderr is no terminal: no progress line

    EXPECT_EQ(colour_one(test::decode_png(dir.file("before.png"))), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(colour_one(test::decode_png(dir.file("after.png"))), (std::vector<uint8_t>{255, 255, 255}));

    // Three different pictures: the squares; the frame displayed when Space
    // came (at line 19 of frame 35, so picture 35), red above the beam and
    // white below it; then colour 1 white. A picture carries the time of
    // the vertical sync before its frame; times count from the first.
    test::gif_file gif = test::decode_gif(dir.file("run.gif"));
    ASSERT_EQ(gif.frames.size(), 3u);
    const uint64_t first_ns = pc::vga_timing::vsync_start_ns(0);
    const uint64_t torn = 35;
    ASSERT_EQ(pc::vga_timing::line_at(500 * ms) / pc::vga_timing::lines_per_frame, torn);
    const auto cs_at = [&](uint64_t ns) { return static_cast<int>((ns - first_ns + 5 * ms) / (10 * ms)); };
    EXPECT_EQ(gif.frames[0].delay_cs, cs_at(pc::vga_timing::vsync_start_ns(torn - 1)));
    EXPECT_EQ(gif.frames[0].delay_cs + gif.frames[1].delay_cs, cs_at(pc::vga_timing::vsync_start_ns(torn)));
    // Esc at 1 s ends the program within a few bus accesses.
    EXPECT_EQ(gif.frames[0].delay_cs + gif.frames[1].delay_cs + gif.frames[2].delay_cs, cs_at(1000 * ms));
    const auto colour_at = [](const test::gif_frame& f, int x, int y) {
        const uint8_t* c = f.rgb.data() + 3 * (y * 320 + x);
        return std::vector<uint8_t>{c[0], c[1], c[2]};
    };
    const std::vector<uint8_t> red{255, 0, 0}, white{255, 255, 255};
    for (int y = 0; y < 9; ++y) EXPECT_EQ(colour_at(gif.frames[1], 5, y), red) << y;      // lines 0-17
    for (int y = 11; y < 16; ++y) EXPECT_EQ(colour_at(gif.frames[1], 5, y), white) << y;  // lines 22 on
    EXPECT_EQ(colour_at(gif.frames[1], 20, 15), (std::vector<uint8_t>{0, 255, 0}));       // the second square
    EXPECT_EQ(colour_at(gif.frames[2], 5, 0), white);
    EXPECT_EQ(gif.frames[2].indices[16], 2);  // the second square
}

TEST_F(whole_runs, faults_of_the_machine_give_status_2_and_one_line) {
    struct {
        std::vector<std::string> words;
        const char* message_part;
    } cases[] = {
        {{"--headless", "--record", "/nonexistent/dir/run.gif"}, "cannot write /nonexistent/dir/run.gif"},
        {{"--headless", "--dir", "/nonexistent/dir"}, "--dir /nonexistent/dir: not a directory"},
        {{"--headless", "--dir", "/nonexistent\n/dir"}, "--dir /nonexistent\\x0A/dir: not a directory"},
    };
    for (const auto& c : cases) {
        outcome result = run(c.words);
        EXPECT_EQ(result.status, 2) << testing::PrintToString(c.words);
        EXPECT_NE(result.errors.find(c.message_part), std::string::npos) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    }
}

TEST_F(whole_runs, a_failed_run_without_the_font_anywhere_says_where_it_was_looked_for) {
    // The test program lies where no crystal.fnt is, and neither is the
    // current directory of the test.
    outcome result = run({"--headless", "--keys", "q+@0.1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors.rfind("credits: no crystal.fnt in ., ", 0), 0u) << result.errors;
    EXPECT_NE(result.errors.find("/share/credits; --dir DIR names the directory that holds it\n"), std::string::npos)
        << result.errors;
}

TEST_F(whole_runs, an_option_fault_gives_status_2_its_line_and_the_way_to_help) {
    outcome result = run({"--cpu", "486"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors,
              "credits: --cpu: '486' is not 8086, 286 or 386\nTry 'credits --help' for more information.\n");
    EXPECT_EQ(result.output, "");
}

TEST_F(whole_runs, without_a_display_run_headless_unless_the_window_was_asked_for) {
    const std::string no_display = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11";
    // Nothing to show and nothing recorded: the line says what to do instead.
    outcome fallback = run({"--seconds", "0.2"}, no_display);
    EXPECT_EQ(fallback.status, 3);
    EXPECT_NE(fallback.errors.find("no display"), std::string::npos) << fallback.errors;
    EXPECT_NE(fallback.errors.find("--record FILE.gif"), std::string::npos) << fallback.errors;
    EXPECT_EQ(std::count(fallback.errors.begin(), fallback.errors.end(), '\n'), 1) << fallback.errors;

    outcome recorded = run({"--seconds", "0.2", "--record", dir.file("run.gif")}, no_display);
    EXPECT_EQ(recorded.status, 3);
    EXPECT_NE(recorded.errors.find("no display"), std::string::npos) << recorded.errors;
    EXPECT_NE(recorded.errors.find("running headless"), std::string::npos) << recorded.errors;

    outcome asked = run({"--seconds", "0.2", "--scale", "2"}, no_display);
    EXPECT_EQ(asked.status, 2);
    EXPECT_NE(asked.errors.find("cannot open the window"), std::string::npos) << asked.errors;
}

TEST_F(whole_runs, with_the_window_keep_to_the_wall_clock) {
    // SDL's offscreen driver runs the window code without a display.
    auto start = std::chrono::steady_clock::now();
    outcome result = run({"--keys", "esc@0.4", "--shot", "0.2:" + dir.file("shown.png")}, "SDL_VIDEODRIVER=offscreen");
    auto wall = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(colour_one(test::decode_png(dir.file("shown.png"))), (std::vector<uint8_t>{255, 0, 0}));
    // Virtual time never runs ahead: 0.4 s of it take at least 0.4 s.
    EXPECT_GE(wall, std::chrono::milliseconds(400));
}

// The video libraries are loaded when a video is recorded: stand-ins that
// cannot serve, found first by the dynamic linker, fail that run with one
// line naming the library, the fault and the package to install, and leave
// no file; every other run neither loads nor needs them.
TEST_F(whole_runs, the_video_libraries_are_needed_only_for_a_video) {
    const std::string libraries = dir.file("libraries");
    std::filesystem::create_directory(libraries);
    const std::string in_their_place = "LD_LIBRARY_PATH=" + quoted(libraries);
    // A stand-in is an empty file, which cannot be loaded, or a library
    // without the functions.
    for (const host::video_library_file& library : host::video_library_files) {
        for (const std::string stand_in : {"", TEST_NOT_A_VIDEO_LIBRARY}) {
            const std::string file = libraries + "/" + library.file;
            const std::string fault = stand_in.empty() ? "cannot load " + std::string(library.file) + ": "
                                                       : library.file + std::string(" has no ");
            if (stand_in.empty())
                dir.write(std::string("libraries/") + library.file, {});
            else
                std::filesystem::copy_file(stand_in, file);
            for (const char* name : {"run.mp4", "run.webm"}) {
                outcome result = run({"--headless", "--seconds", "0.5", "--record", dir.file(name)}, in_their_place);
                EXPECT_EQ(result.status, 2) << library.file;
                const std::string begins = "credits: cannot write " + dir.file(name) + ": " + fault;
                const std::string ends = std::string("; install ") + library.package + "\n";
                EXPECT_EQ(result.errors.rfind(begins, 0), 0u) << result.errors;
                EXPECT_EQ(result.errors.substr(result.errors.size() - std::min(result.errors.size(), ends.size())),
                          ends);
                EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
            }
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                left.push_back(entry.path().filename().string());
            std::sort(left.begin(), left.end());
            EXPECT_EQ(left, (std::vector<std::string>{"libraries", "stderr", "stdout"}));
            std::filesystem::remove(file);
        }
    }

    // All three unloadable: the version, a GIF and a shot as ever.
    for (const host::video_library_file& library : host::video_library_files)
        dir.write(std::string("libraries/") + library.file, {});
    outcome version = run({"--version"}, in_their_place);
    EXPECT_EQ(version.status, 0) << version.errors;
    EXPECT_EQ(version.output.compare(0, 8, "credits "), 0) << version.output;
    outcome recorded = run({"--headless", "--keys", "space@0.5,esc@1", "--record", dir.file("run.gif"), "--shot",
                            "0.4:" + dir.file("before.png")},
                           in_their_place);
    EXPECT_EQ(recorded.status, 0) << recorded.errors;
    EXPECT_EQ(recorded.errors, "");
    EXPECT_EQ(test::decode_gif(dir.file("run.gif")).frames.size(), 3u);  // as in record_and_shots_...
    EXPECT_EQ(colour_one(test::decode_png(dir.file("before.png"))), (std::vector<uint8_t>{255, 0, 0}));
}

TEST_F(whole_runs, help_and_version_go_to_stdout_with_status_0) {
    outcome result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output.compare(0, 15, "Usage: credits "), 0) << result.output;
    EXPECT_EQ(result.errors, "");

    result = run({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output.compare(0, 8, "credits "), 0) << result.output;
    EXPECT_EQ(result.errors, "");
}

}  // namespace
