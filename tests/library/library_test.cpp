// Projects of their own against the installed package: mydemo/ (its
// CMakeLists.txt and mydemo.cpp, nothing else) builds MYDEMO.COM and a
// Linux mydemo that shows on the emulated PC what the program draws; a
// mistake in the call of add_unchained_program stops the configure with a
// line that names it; a program too large for a .COM stops its link with a
// line that says how much room there is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/host/decode.h"
#include "tests/temp_dir.h"

namespace {

const std::string cmake = CMAKE_COMMAND;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Runs `command` in a shell with stdout and stderr to `log`; the exit status.
int run(const std::string& command, const std::string& log) {
    const int status = std::system((command + " >'" + log + "' 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Configures the project in `source` against the installed package into `build`.
int configure(const std::string& source, const std::string& build, const std::string& log) {
    return run(cmake + " -S '" + source + "' -B '" + build + "' -DCMAKE_PREFIX_PATH='" + PACKAGE_PREFIX + "'", log);
}

off_t file_size(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

TEST(installed_package, builds_a_program_of_its_own_for_dos_and_linux) {
    test::temp_dir work;
    const std::string source = work.file("mydemo"), build = work.file("build");
    ASSERT_EQ(run("mkdir '" + source +
                      "' && cp '" FIXTURES "/mydemo/mydemo.cpp' '" FIXTURES "/mydemo/CMakeLists.txt' '" + source + "'",
                  work.file("copy.log")),
              0);
    ASSERT_EQ(configure(source, build, work.file("configure.log")), 0) << read_file(work.file("configure.log"));
    ASSERT_EQ(run(cmake + " --build '" + build + "' -j2", work.file("build.log")), 0)
        << read_file(work.file("build.log"));

    const off_t com_bytes = file_size(build + "/dos/MYDEMO.COM");
    EXPECT_GT(com_bytes, 0);
    EXPECT_LT(com_bytes, 0x10000 - 0x100);
    const std::string program = build + "/mydemo";
    ASSERT_GT(file_size(program), 0);

    // The picture on the emulated PC: red, the green rectangle, the copy
    // of its corner; the pixels just outside each stay red.
    const std::string shot = work.file("shot.png");
    EXPECT_EQ(run("cd '" + work.path() + "' && '" + program + "' --headless --seconds 1 --shot 0.5:" + shot,
                  work.file("run.log")),
              3)
        << read_file(work.file("run.log"));
    EXPECT_EQ(read_file(work.file("run.log")), "");
    const test::png_file picture = test::decode_png(shot);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    const struct {
        int x, y;
        int colour;
    } pixels[] = {{0, 0, 1},    {319, 199, 1}, {100, 60, 2},  {139, 79, 2},  {99, 60, 1},   {140, 79, 1},
                  {100, 59, 1}, {100, 80, 1},  {200, 150, 2}, {209, 159, 2}, {210, 159, 1}, {209, 160, 1}};
    for (const auto& pixel : pixels) {
        EXPECT_EQ(picture.indices[pixel.y * picture.width + pixel.x], pixel.colour)
            << "at (" << pixel.x << ", " << pixel.y << ")";
    }
    ASSERT_GE(picture.palette.size(), 9u);
    EXPECT_GT(picture.palette[3], 200);  // colour 1: red
    EXPECT_EQ(picture.palette[4], 0);
    EXPECT_EQ(picture.palette[6], 0);  // colour 2: green
    EXPECT_GT(picture.palette[7], 200);

    // The front end under the program's own name, without the credits' --text.
    EXPECT_EQ(run("'" + program + "' --help", work.file("help.log")), 0);
    EXPECT_EQ(read_file(work.file("help.log")).rfind("Usage: mydemo [OPTION]...\n", 0), 0u);
    EXPECT_EQ(run("'" + program + "' --text t.txt", work.file("text.log")), 2);
    EXPECT_EQ(read_file(work.file("text.log")).rfind("mydemo: ", 0), 0u) << read_file(work.file("text.log"));
}

// The example programs built out of tree against the installed package are
// the programs the tree builds with the same function, which the example
// tests check picture by picture on the emulated PC and in DOSBox: the same
// .COM bytes, and on Linux the same pictures and the same saved font.
TEST(installed_package, builds_the_example_programs_as_the_tree_does) {
    test::temp_dir work;
    const std::string font = PACKAGE_PREFIX "/share/credits/crystal.fnt";
    write_file(work.file("CMakeLists.txt"),
               "cmake_minimum_required(VERSION 3.20)\nproject(examples CXX)\nfind_package(unchained REQUIRED)\n"
               "add_unchained_program(title SOURCES " EXAMPLES "/title_card.cpp DATA " +
                   font +
                   ")\n"
                   "add_unchained_program(fontview SOURCES " EXAMPLES "/font_viewer.cpp DATA " +
                   font + ")\n");
    const std::string build = work.file("build");
    ASSERT_EQ(configure(work.path(), build, work.file("configure.log")), 0) << read_file(work.file("configure.log"));
    ASSERT_EQ(run(cmake + " --build '" + build + "' -j2", work.file("build.log")), 0)
        << read_file(work.file("build.log"));

    for (const char* name : {"TITLE", "FONTVIEW"}) {
        const std::string com = read_file(build + "/dos/" + name + ".COM");
        EXPECT_GT(com.size(), 0u) << name;
        EXPECT_TRUE(com == read_file(TREE_BUILD "/dos/" + std::string(name) + ".COM")) << name << ".COM differs";
    }
    // Each program runs whole in a directory that holds the font, and
    // records every picture.
    for (const char* name : {"title", "fontview"}) {
        std::string outputs[2];
        const std::string programs[2] = {build + "/" + name, TREE_BUILD "/examples/" + std::string(name)};
        for (int i = 0; i < 2; ++i) {
            const std::string dir = work.file(std::string(name) + std::to_string(i)), log = dir + ".log";
            ASSERT_EQ(run("mkdir '" + dir + "' && cp '" + font + "' '" + dir + "/'", log), 0);
            EXPECT_EQ(run("'" + programs[i] + "' --headless --dir '" + dir + "' --record '" + dir + "/run.gif'", log),
                      0)
                << read_file(log);
            outputs[i] = read_file(dir + "/run.gif") + read_file(dir + "/RECOLOR.FNT");
        }
        EXPECT_GT(outputs[0].size(), 1000u) << name;
        EXPECT_TRUE(outputs[0] == outputs[1]) << name << ": the pictures or the saved font differ";
    }
}

struct configure_fault {
    const char* name;
    const char* call;     // in the CMakeLists.txt, after find_package
    const char* message;  // the line of add_unchained_program that names the fault
};

class configure_faults : public testing::TestWithParam<configure_fault> {};

TEST_P(configure_faults, stop_with_a_line_that_names_them) {
    test::temp_dir work;
    write_file(work.file("demo.cpp"), "int main() { return 0; }\n");
    write_file(
        work.file("CMakeLists.txt"),
        std::string("cmake_minimum_required(VERSION 3.20)\nproject(demo CXX)\nfind_package(unchained REQUIRED)\n") +
            GetParam().call + "\n");
    const std::string log = work.file("configure.log");
    EXPECT_NE(configure(work.path(), work.file("build"), log), 0);
    const std::string output = read_file(log);
    EXPECT_NE(output.find(GetParam().message), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    library, configure_faults,
    testing::Values(
        configure_fault{"missing_source", "add_unchained_program(demo SOURCES demo.cpp nothere.cpp)",
                        "add_unchained_program(demo): source 'nothere.cpp' does not exist ("},
        configure_fault{"unknown_keyword", "add_unchained_program(demo SOURCES demo.cpp FONT a.fnt)",
                        "add_unchained_program(demo): unknown keyword 'FONT' (it takes SOURCES files... [DATA "
                        "files...] [WEB ON])"},
        configure_fault{"keyword_first", "add_unchained_program(demo demo.cpp)",
                        "add_unchained_program(demo): unknown keyword 'demo.cpp'"},
        configure_fault{"missing_data", "add_unchained_program(demo SOURCES demo.cpp DATA my.fnt)",
                        "add_unchained_program(demo): DATA file 'my.fnt' does not exist ("},
        configure_fault{"web_value", "add_unchained_program(demo SOURCES demo.cpp WEB MAYBE)",
                        "add_unchained_program(demo): unknown keyword 'MAYBE'"},
        configure_fault{"no_sources", "add_unchained_program(demo DATA)",
                        "add_unchained_program(demo): no SOURCES given"},
        configure_fault{"long_name", "add_unchained_program(demolonger SOURCES demo.cpp)",
                        "add_unchained_program: 'demolonger' is longer than the 8 characters of a DOS file name"}),
    [](const testing::TestParamInfo<configure_fault>& info) { return std::string(info.param.name); });

// DATA takes a file the build makes, also from a rule that comes after the
// call: it is made, then copied beside both programs.
TEST(data, made_by_the_build_is_copied_beside_both_programs) {
    test::temp_dir work;
    write_file(work.file("demo.cpp"), "int main() { return 0; }\n");
    write_file(work.file("CMakeLists.txt"),
               "cmake_minimum_required(VERSION 3.20)\nproject(demo CXX)\nfind_package(unchained REQUIRED)\n"
               "add_unchained_program(demo SOURCES demo.cpp DATA my.fnt)\n"
               "add_custom_command(OUTPUT my.fnt COMMAND ${CMAKE_COMMAND} -E copy ${UNCHAINED_FONT} my.fnt)\n");
    const std::string build = work.file("build");
    ASSERT_EQ(configure(work.path(), build, work.file("configure.log")), 0) << read_file(work.file("configure.log"));
    ASSERT_EQ(run(cmake + " --build '" + build + "' --target demo_data", work.file("build.log")), 0)
        << read_file(work.file("build.log"));
    const std::string font = read_file(PACKAGE_PREFIX "/share/credits/crystal.fnt");
    ASSERT_GT(font.size(), 0u);
    EXPECT_TRUE(read_file(build + "/my.fnt") == font);
    EXPECT_TRUE(read_file(build + "/dos/my.fnt") == font);
}

// C++ that no program of the library can use stops the DOS program's build
// and the Linux program's with one line that names the source and the
// feature, whether the compiler, the check of the DOS objects or the DOS
// link finds it; the Linux program is not built without the DOS link.
struct cxx_fault {
    const char* name;
    const char* source;   // demo.cpp
    const char* message;  // in both builds' output
};

class cxx_faults : public testing::TestWithParam<cxx_fault> {};

TEST_P(cxx_faults, stop_both_builds_with_a_line_that_names_the_source_and_the_feature) {
    test::temp_dir work;
    write_file(work.file("demo.cpp"), GetParam().source);
    write_file(work.file("CMakeLists.txt"),
               "cmake_minimum_required(VERSION 3.20)\nproject(demo CXX)\nfind_package(unchained REQUIRED)\n"
               "add_unchained_program(demo SOURCES demo.cpp)\n");
    const std::string build = work.file("build");
    ASSERT_EQ(configure(work.path(), build, work.file("configure.log")), 0) << read_file(work.file("configure.log"));
    for (const char* target : {"DEMO_com", "demo"}) {
        const std::string log = work.file(std::string(target) + ".log");
        EXPECT_NE(run(cmake + " --build '" + build + "' -j2 --target " + target, log), 0) << target;
        const std::string output = read_file(log);
        EXPECT_NE(output.find(GetParam().message), std::string::npos) << target << ":\n" << output;
        EXPECT_EQ(output.find("-fexceptions"), std::string::npos) << target << ":\n" << output;
        EXPECT_EQ(output.find("undefined reference"), std::string::npos) << target << ":\n" << output;
    }
    EXPECT_EQ(file_size(build + "/dos/DEMO.COM"), -1);
    EXPECT_EQ(file_size(build + "/demo"), -1);
}

INSTANTIATE_TEST_SUITE_P(
    library, cxx_faults,
    testing::Values(
        cxx_fault{"exceptions", "int main() {\n    try {\n        throw 1;\n    } catch (int) {\n    }\n}\n",
                  "demo.cpp:3:15: error: C++ exceptions (throw, try, catch) are not available in a program of the "
                  "display library"},
        cxx_fault{"dynamic_cast",
                  "struct a { virtual ~a() {} };\nstruct b : a {};\nint main() { a* p = new b; return "
                  "dynamic_cast<b*>(p) != 0; }\n",
                  "demo.cpp:3:"},
        cxx_fault{"iostream", "#include <iostream>\nint main() { std::cout << 1; }\n",
                  "demo.cpp: the standard streams (<iostream>, <fstream>, <sstream>) are not available in a "
                  "program of the display library"},
        cxx_fault{"vector", "#include <vector>\nint main() { std::vector<int> v; v.push_back(1); return v[0]; }\n",
                  "demo.cpp: the standard containers"},
        cxx_fault{"cmath", "#include <cmath>\nvolatile double x = 1;\nint main() { return std::sin(x) > 0; }\n",
                  "demo.cpp: the functions of <cmath> are not available in a program of the display library: it "
                  "asks for sin"},
        cxx_fault{"c_library", "#include <string.h>\nchar s[8];\nint main() { return strlen(s); }\n",
                  "demo.cpp: routines of the C or C++ library (or of none) are not available in a program of the "
                  "display library: it asks for strlen"}),
    [](const testing::TestParamInfo<cxx_fault>& info) { return std::string(info.param.name); });

// WEB ON is taken, with the page's target where emscripten is installed.
TEST(web_page, is_a_target_of_its_own_with_web_on) {
    test::temp_dir work;
    write_file(work.file("demo.cpp"), "int main() { return 0; }\n");
    write_file(work.file("CMakeLists.txt"),
               "cmake_minimum_required(VERSION 3.20)\nproject(demo CXX)\nfind_package(unchained REQUIRED)\n"
               "add_unchained_program(demo SOURCES demo.cpp WEB ON)\n");
    const std::string build = work.file("build");
    ASSERT_EQ(configure(work.path(), build, work.file("configure.log")), 0) << read_file(work.file("configure.log"));
    const bool emscripten = run("command -v emcmake", work.file("which.log")) == 0;
    ASSERT_EQ(run(cmake + " --build '" + build + "' --target help", work.file("targets.log")), 0);
    EXPECT_EQ(read_file(work.file("targets.log")).find("demo_web") != std::string::npos, emscripten);
}

TEST(too_large_program, stops_its_link_with_the_room_there_is) {
    test::temp_dir work;
    // 70 KB of initialised data: more than a .COM's whole segment.
    write_file(work.file("big.cpp"),
               "static volatile char table[70000] = {1};\n"
               "int main() { return table[69999]; }\n");
    write_file(work.file("CMakeLists.txt"),
               "cmake_minimum_required(VERSION 3.20)\nproject(big CXX)\nfind_package(unchained REQUIRED)\n"
               "add_unchained_program(big SOURCES big.cpp)\n");
    const std::string build = work.file("build");
    ASSERT_EQ(configure(work.path(), build, work.file("configure.log")), 0) << read_file(work.file("configure.log"));
    const std::string log = work.file("build.log");
    EXPECT_NE(run(cmake + " --build '" + build + "' --target BIG_com", log), 0);
    const std::string output = read_file(log);
    EXPECT_NE(output.find("BIG.COM: the program does not fit: a .COM has 61184 bytes for its code, data and BSS"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("relocation truncated"), std::string::npos) << output;
    EXPECT_EQ(file_size(build + "/dos/BIG.COM"), -1);
}

}  // namespace
