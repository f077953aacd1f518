// The files the Linux programs write, as their users meet them: a write
// that fails, a signal or a window that cannot open leaves an earlier file
// as it was and no temporary file beside it; an interrupted recording holds
// every picture up to the signal, and an interrupted video plays; a write that fails ends the run at once;
// an output that names an input is refused; makefont ends every failure in
// one line; names reach the terminal printable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/decode.h"
#include "tests/temp_dir.h"

namespace {

using namespace std::chrono_literals;

const std::string earlier = "an earlier good file";

struct outcome {
    int status;          // the exit status, or 128 + the signal that ended the process, as a shell shows it
    std::string errors;  // stderr
};

std::string quoted(const std::string& word) {
    std::string result = "'";
    for (char c : word) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// Runs `command` with bash, which may set a limit first ("ulimit -f 0;
// exec ..."). Its stderr comes back through a pipe, which no file size
// limit touches; its stdout goes nowhere. `signal`, when given, is sent to
// the process once `ready` says so: the command must exec the program. A
// run that outlasts 20 s is killed (status -1), so that a hang fails the
// test.
outcome run(const std::string& command, int signal = 0, const std::function<bool()>& ready = nullptr) {
    int errors[2];
    if (pipe(errors) != 0) return {-1, "no pipe"};
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        dup2(errors[1], 2);
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, 1);
        close(errors[0]);
        execl("/bin/bash", "bash", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(errors[1]);
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    bool signalled = signal == 0, reading = true, ended = false;
    int status = 0;
    while (!ended || reading) {
        const auto now = std::chrono::steady_clock::now();
        if (!signalled && ready()) {
            kill(pid, signal);
            signalled = true;
        }
        if (now - start > 20s) {
            kill(-pid, SIGKILL);
            if (!ended) waitpid(pid, &status, 0);
            close(errors[0]);
            return {-1, text + "(killed after 20 s)"};
        }
        pollfd waiting = {errors[0], POLLIN, 0};
        if (reading && poll(&waiting, 1, 10) > 0) {
            char block[4096];
            const ssize_t got = read(errors[0], block, sizeof block);
            if (got > 0) text.append(block, static_cast<std::size_t>(got));
            reading = got > 0;
        } else if (!reading) {
            std::this_thread::sleep_for(10ms);
        }
        if (!ended) ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    close(errors[0]);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text};
}

bool one_line(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n') == 1 && text.back() == '\n';
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a program said but its warnings (the BDF font below lacks glyphs).
std::string without_warnings(const std::string& text) {
    std::string kept;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start + 1);
        if (!contains(line, ": warning: ")) kept += line;
    }
    return kept;
}

// A TrueType font with the units per em of its head table set to `units`:
// the same outlines drawn larger, to any absurd size.
std::vector<uint8_t> rescaled(std::vector<uint8_t> font, uint16_t units) {
    auto word = [&](std::size_t at) { return static_cast<std::size_t>(font.at(at) << 8 | font.at(at + 1)); };
    auto dword = [&](std::size_t at) { return word(at) << 16 | word(at + 2); };
    const std::size_t tables = word(4);
    for (std::size_t record = 12; record < 12 + 16 * tables; record += 16) {
        if (std::memcmp(&font.at(record), "head", 4) != 0) continue;
        const std::size_t head = dword(record + 8);
        font.at(head + 18) = static_cast<uint8_t>(units >> 8);
        font.at(head + 19) = static_cast<uint8_t>(units);
    }
    return font;
}

const char bdf_font[] =
    "STARTFONT 2.1\nFONT -test-small\nSIZE 8 75 75\nFONTBOUNDINGBOX 4 6 0 -2\n"
    "STARTPROPERTIES 2\nFONT_ASCENT 4\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 1\n"
    "STARTCHAR A\nENCODING 65\nDWIDTH 5 0\nBBX 3 4 1 0\nBITMAP\n40\nA0\nE0\nA0\nENDCHAR\nENDFONT\n";

// The programs, their inputs in `in`, and `out` for what they write.
class outputs : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(FONT_DIR "/crystal.fnt", in.file("font.fnt"));
        std::filesystem::copy_file(SOURCE_TTF, in.file("font.ttf"));
        in.write_text("font.bdf", bdf_font);
        ASSERT_EQ(run(fonttool + " unpack " + input("font.fnt") + " " + input("sheet.png")).status, 0);
    }

    std::string input(const std::string& name) const { return quoted(in.file(name)); }
    std::string output(const std::string& name) const { return quoted(out.file(name)); }

    const std::string credits = CREDITS;            // the credits
    const std::string test_credits = TEST_CREDITS;  // the same front end with a small program
    const std::string fonttool = FONTTOOL;
    const std::string makefont = MAKEFONT;
    const std::string machine = credits + " --dir " + quoted(FONT_DIR);
    test::temp_dir in, out;
};

TEST_F(outputs, every_kind_of_file_keeps_an_earlier_one_when_its_write_fails) {
    struct {
        const char* name;
        std::string command;
        int status;  // when the write fails; without the limit it succeeds
    } cases[] = {
        {"recording.gif", test_credits + " --headless --seconds 0.5 --record " + output("recording.gif"), 2},
        {"recording.mp4", test_credits + " --headless --seconds 0.5 --record " + output("recording.mp4"), 2},
        {"recording.webm", test_credits + " --headless --seconds 0.5 --record " + output("recording.webm"), 2},
        {"shot.png", test_credits + " --headless --seconds 0.5 --shot 0.2:" + output("shot.png"), 2},
        {"made.fnt", makefont + " " + input("font.ttf") + " " + output("made.fnt"), 1},
        {"packed.fnt", fonttool + " pack " + input("sheet.png") + " " + output("packed.fnt"), 1},
        {"imported.fnt", fonttool + " import-bdf " + input("font.bdf") + " " + output("imported.fnt"), 1},
        {"sheet.png", fonttool + " unpack " + input("font.fnt") + " " + output("sheet.png"), 1},
        {"line.png", fonttool + " render " + input("font.fnt") + " Hi " + output("line.png"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out.write_text(c.name, earlier);
        outcome failed = run("ulimit -f 0; exec " + c.command);
        failed.errors = without_warnings(failed.errors);
        EXPECT_EQ(failed.status, c.status) << failed.errors;
        EXPECT_TRUE(one_line(failed.errors)) << failed.errors;
        EXPECT_TRUE(contains(failed.errors, out.file(c.name)) && contains(failed.errors, std::strerror(EFBIG)))
            << failed.errors;
        EXPECT_EQ(out.read_text(c.name), earlier);
        EXPECT_EQ(out.names(), std::set<std::string>{c.name});

        // The limit made it fail.
        outcome done = run("exec " + c.command);
        EXPECT_EQ(without_warnings(done.errors), "");
        EXPECT_NE(out.read_text(c.name), earlier);
        std::filesystem::remove(out.file(c.name));
    }
}

TEST_F(outputs, a_signal_ends_a_recording_that_holds_every_picture_up_to_it) {
    struct {
        int signal;
        const char* name;
        bool window;  // SDL's offscreen driver: the machine keeps to the wall clock
    } cases[] = {{SIGINT, "SIGINT", true}, {SIGTERM, "SIGTERM", false}, {SIGHUP, "SIGHUP", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out.write_text("run.gif", earlier);
        // The signal comes once the recording (the temporary file beside
        // run.gif) holds pictures of the credits.
        auto recording = [&] {
            for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
                std::error_code unknown;
                if (entry.path().filename() != "run.gif" && entry.file_size(unknown) > 30000 && !unknown) return true;
            }
            return false;
        };
        outcome stopped = run("exec env SDL_VIDEODRIVER=offscreen " + machine + (c.window ? "" : " --headless") +
                                  " --record " + output("run.gif"),
                              c.signal, recording);
        EXPECT_EQ(stopped.status, 128 + c.signal) << stopped.errors;
        EXPECT_TRUE(one_line(stopped.errors)) << stopped.errors;
        EXPECT_EQ(stopped.errors.rfind(std::string("credits: stopped by ") + c.name + " at ", 0), 0u) << stopped.errors;
        EXPECT_TRUE(contains(stopped.errors, out.file("run.gif") + " holds the recording up to then"))
            << stopped.errors;
        EXPECT_EQ(out.names(), std::set<std::string>{"run.gif"});

        const test::gif_file stopped_gif = test::decode_gif(out.file("run.gif"));
        ASSERT_GE(stopped_gif.frames.size(), 2u);
        int length_cs = 0;
        for (const test::gif_frame& frame : stopped_gif.frames) length_cs += frame.delay_cs;
        ASSERT_EQ(run("exec " + machine + " --headless --seconds " + std::to_string(length_cs / 100 + 1) +
                      " --record " + output("whole.gif"))
                      .status,
                  3);
        const test::gif_file whole_gif = test::decode_gif(out.file("whole.gif"));
        ASSERT_GT(whole_gif.frames.size(), stopped_gif.frames.size());
        const std::size_t last = stopped_gif.frames.size() - 1;
        for (std::size_t i = 0; i <= last; ++i) {
            const test::gif_frame& a = stopped_gif.frames[i];
            const test::gif_frame& b = whole_gif.frames[i];
            EXPECT_TRUE(a.indices == b.indices && a.rgb == b.rgb) << "picture " << i;
            // The last one lasted until the signal.
            if (i < last) {
                EXPECT_EQ(a.delay_cs, b.delay_cs) << "picture " << i;
            } else {
                EXPECT_LE(a.delay_cs, b.delay_cs);
            }
        }
        std::filesystem::remove(out.file("whole.gif"));
    }
}

TEST_F(outputs, a_signal_ignored_at_the_start_stays_ignored) {
    // As nohup and shells without job control start programs: the run goes
    // on to its end, and its recording is whole.
    struct {
        int signal;
        const char* name;
    } cases[] = {{SIGHUP, "HUP"}, {SIGINT, "INT"}, {SIGTERM, "TERM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window keeps the machine to the wall clock: 1 s into a run of
        // 3 s of virtual time, the run is well under way.
        const auto start = std::chrono::steady_clock::now();
        bool sent = false;
        auto under_way = [&] { return sent = std::chrono::steady_clock::now() - start > 1s; };
        outcome ignored = run(std::string("trap '' ") + c.name + "; exec env SDL_VIDEODRIVER=offscreen " + machine +
                                  " --seconds 3 --record " + output("run.gif"),
                              c.signal, under_way);
        ASSERT_TRUE(sent);
        EXPECT_EQ(ignored.status, 3) << ignored.errors;
        EXPECT_EQ(ignored.errors, "");
        int length_cs = 0;
        for (const test::gif_frame& frame : test::decode_gif(out.file("run.gif")).frames) length_cs += frame.delay_cs;
        EXPECT_NEAR(length_cs, 300, 3);
        std::filesystem::remove(out.file("run.gif"));
    }
}

TEST_F(outputs, a_signal_ends_a_video_that_plays_up_to_it) {
    // The signal comes once the video's temporary file holds frames.
    auto recording = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
            std::error_code unknown;
            if (entry.path().filename() != "run.mp4" && entry.file_size(unknown) > 100000 && !unknown) return true;
        }
        return false;
    };
    outcome stopped = run("exec " + machine + " --headless --record " + output("run.mp4"), SIGINT, recording);
    EXPECT_EQ(stopped.status, 128 + SIGINT) << stopped.errors;
    EXPECT_TRUE(one_line(stopped.errors)) << stopped.errors;
    EXPECT_TRUE(contains(stopped.errors, out.file("run.mp4") + " holds the recording up to then")) << stopped.errors;
    EXPECT_EQ(out.names(), std::set<std::string>{"run.mp4"});

    // Every frame up to the time the message gives (to the ms), a frame
    // every 898/31469 s from the first vertical sync at 412/31469 s.
    const std::string at = "stopped by SIGINT at ";
    ASSERT_EQ(stopped.errors.rfind("credits: " + at, 0), 0u) << stopped.errors;
    const double seconds = std::stod(stopped.errors.substr(std::strlen("credits: ") + at.size()));
    const double frames = std::floor((seconds - 412.0 / 31469) / (898.0 / 31469)) + 1;
    const test::video_stream stream = test::probe_video(out.file("run.mp4"));
    EXPECT_NEAR(static_cast<double>(stream.pts.size()), frames, 1);
    EXPECT_EQ(test::decode_video(out.file("run.mp4"), 1600, 1200, [](const std::vector<uint8_t>&) {}),
              stream.pts.size());
}

TEST_F(outputs, a_window_that_cannot_open_keeps_the_earlier_recording) {
    out.write_text("run.gif", earlier);
    outcome refused = run("exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + test_credits +
                          " --fullscreen --record " + output("run.gif"));
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(one_line(refused.errors) && contains(refused.errors, "cannot open the window")) << refused.errors;
    EXPECT_EQ(out.read_text("run.gif"), earlier);
    EXPECT_EQ(out.names(), std::set<std::string>{"run.gif"});
}

TEST_F(outputs, a_shot_that_cannot_be_written_ends_the_run_at_once_and_keeps_what_is_there) {
    ASSERT_EQ(mkfifo(out.file("fifo.png").c_str(), 0600), 0);
    struct {
        const char* name;
        std::string reason;
    } cases[] = {
        {"fifo.png", "it is a FIFO that no process reads"},
        {"full.png", std::strerror(ENOSPC)},
        {"link.png", std::strerror(ENOSPC)},
    };
    // A full device of the test's own, where the test may make one (the
    // system's /dev/full would be at stake if the program removed what it
    // cannot write).
    const bool devices = mknod(out.file("full.png").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    std::filesystem::create_symlink("full.png", out.file("link.png"));
    const std::set<std::string> names = out.names();
    for (const auto& c : cases) {
        if (!devices && c.reason != cases[0].reason) continue;
        SCOPED_TRACE(c.name);
        outcome stopped = run("exec " + test_credits + " --headless --seconds 30 --record " + output("run.gif") +
                              " --shot 0.2:" + output(c.name));
        EXPECT_EQ(stopped.status, 2);
        EXPECT_EQ(stopped.errors, "credits: cannot write " + out.file(c.name) + ": " + c.reason + "\n");
        std::set<std::string> expected = names;
        expected.insert("run.gif");
        EXPECT_EQ(out.names(), expected);
        // The run ended with the shot's picture, not at 30 s.
        int length_cs = 0;
        for (const test::gif_frame& frame : test::decode_gif(out.file("run.gif")).frames) length_cs += frame.delay_cs;
        EXPECT_LT(length_cs, 40);
    }
    if (devices) {
        EXPECT_TRUE(std::filesystem::is_character_file(out.file("full.png")));
    }
}

TEST_F(outputs, a_recording_into_a_pipe_whose_reader_quits_says_so) {
    std::filesystem::create_symlink("/dev/stdout", out.file("pipe.gif"));
    outcome broken = run(machine + " --headless --seconds 60 --record " + output("pipe.gif") +
                         " | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}");
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(broken.errors, "credits: cannot write " + out.file("pipe.gif") + ": " + std::strerror(EPIPE) + "\n");
}

TEST_F(outputs, an_output_that_names_an_input_is_refused_before_anything_is_written) {
    std::filesystem::create_symlink("font.fnt", in.file("link.png"));
    std::filesystem::create_hard_link(in.file("font.ttf"), in.file("hard.fnt"));
    std::filesystem::create_directory(in.file("machine"));
    std::filesystem::copy_file(in.file("font.fnt"), in.file("machine/crystal.fnt"));
    std::filesystem::create_symlink("crystal.fnt", in.file("machine/run.gif"));
    std::filesystem::create_symlink("crystal.fnt", in.file("machine/shot.png"));
    in.write_text("credits.txt", "MY CREDITS\n");
    std::filesystem::create_symlink("credits.txt", in.file("credits.gif"));
    const std::string same = "is the same file as the input";
    const std::string font = "is the font the program reads";
    const std::string text = "is the text the credits show";
    const std::string on_machine = credits + " --headless --seconds 1 --dir " + input("machine");
    struct {
        std::string command;
        int status;
        const std::string& says;
    } cases[] = {
        {fonttool + " render " + input("font.fnt") + " Hi " + input("font.fnt"), 1, same},
        {fonttool + " unpack " + input("font.fnt") + " " + input("font.fnt"), 1, same},
        {fonttool + " pack " + input("sheet.png") + " " + input("sheet.png"), 1, same},
        {fonttool + " import-bdf " + input("font.bdf") + " " + input("font.bdf"), 1, same},
        {makefont + " " + input("font.ttf") + " " + input("font.ttf"), 1, same},
        {fonttool + " render " + input("font.fnt") + " Hi " + input("link.png"), 1, same},
        {makefont + " " + input("font.ttf") + " " + input("hard.fnt"), 1, same},
        {on_machine + " --record " + input("machine/run.gif"), 2, font},
        {on_machine + " --shot 0.5:" + input("machine/shot.png"), 2, font},
        {on_machine + " --text " + input("credits.txt") + " --record " + input("credits.gif"), 2, text},
    };
    const std::vector<std::string> files = {"font.fnt",   "font.ttf", "font.bdf", "sheet.png", "machine/crystal.fnt",
                                            "credits.txt"};
    std::vector<std::vector<uint8_t>> before;
    for (const std::string& file : files) before.push_back(in.read(file));
    const std::set<std::string> names = in.names();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        outcome refused = run("exec " + c.command);
        EXPECT_EQ(refused.status, c.status);
        EXPECT_TRUE(one_line(refused.errors) && contains(refused.errors, c.says)) << refused.errors;
        for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(in.read(files[i]), before[i]) << files[i];
        EXPECT_EQ(in.names(), names);
    }
}

TEST_F(outputs, makefont_ends_every_failure_in_one_line) {
    const std::vector<uint8_t> ttf = in.read("font.ttf");
    in.write("large.ttf", rescaled(ttf, 512));
    in.write("wide.ttf", rescaled(ttf, 128));
    in.write("absurd.ttf", rescaled(ttf, 16));
    ASSERT_EQ(mkfifo(in.file("fifo.ttf").c_str(), 0600), 0);
    struct {
        const char* font;
        int size;
        std::string says;
    } cases[] = {
        {"large.ttf", 100, "large.ttf: its glyphs would be 391 pixels high, more than the 255 a font file holds"},
        {"wide.ttf", 15, "wide.ttf: character 'W' would be 266 pixels wide, more than the 255 a font file holds"},
        {"absurd.ttf", 100, "absurd.ttf: its glyphs would be 12489 pixels high"},
        {"fifo.ttf", 15, "fifo.ttf: cannot be opened: it is not a regular file"},
        {"font.fnt", 15, "font.fnt: cannot be opened as a font"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        outcome failed = run("exec " + makefont + " " + input(c.font) + " " + output("out.fnt") + " --size " +
                             std::to_string(c.size));
        EXPECT_EQ(failed.status, 1);
        EXPECT_TRUE(one_line(failed.errors) && contains(failed.errors, c.says)) << failed.errors;
        EXPECT_EQ(out.names(), std::set<std::string>{});
    }
}

// A long path is shortened in its middle: the message keeps the path's start
// and end and the reason, and says how long the whole path is.
TEST_F(outputs, a_long_path_keeps_the_reason_in_the_message) {
    std::string deep = out.path();
    for (int i = 0; i < 5; ++i) deep += "/" + std::string(100, 'd');  // no such directories
    struct {
        std::string command;  // the path follows
        const char* name;
        int status;
    } cases[] = {
        {test_credits + " --headless --seconds 0.5 --record ", "run.gif", 2},
        {test_credits + " --headless --seconds 0.5 --shot 0.2:", "shot.png", 2},
        {credits + " --headless --text ", "mine.txt", 2},
        {fonttool + " unpack " + input("font.fnt") + " ", "sheet.png", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = deep + "/" + c.name;
        const outcome failed = run("exec " + c.command + quoted(path));
        EXPECT_EQ(failed.status, c.status);
        EXPECT_TRUE(one_line(failed.errors)) << failed.errors;
        EXPECT_LT(failed.errors.size(), 400u) << failed.errors;
        EXPECT_TRUE(contains(failed.errors, out.path().substr(0, 20))) << failed.errors;
        EXPECT_TRUE(contains(failed.errors, "...(" + std::to_string(path.size()) + "-byte path)...")) << failed.errors;
        EXPECT_TRUE(contains(failed.errors, path.substr(path.size() - 30))) << failed.errors;
        EXPECT_TRUE(contains(failed.errors, std::strerror(ENOENT))) << failed.errors;
    }
}

TEST_F(outputs, names_reach_the_terminal_printable) {
    const std::string name = "a\x1b[2Jb";
    // The progress line of a recording shows on a terminal only: script
    // gives the program one.
    const std::string recording = "exec " + machine + " --headless --seconds 0.5 --record " + output(name + ".gif");
    outcome progress = run("script -qec " + quoted(recording) + " /dev/null >&2");
    outcome font = run("exec " + makefont + " " + input(name + ".ttf") + " " + output("out.fnt"));
    for (const outcome& o : {progress, font}) {
        EXPECT_FALSE(contains(o.errors, "\x1b")) << o.errors;
        EXPECT_TRUE(contains(o.errors, "a\\x1B[2Jb.")) << o.errors;
    }
    EXPECT_TRUE(contains(progress.errors, "credits: recording ")) << progress.errors;
}

}  // namespace
