// How much host CPU the Linux program `credits` costs as a whole process:
// - the headless run of the whole credits, without and with --record, as
//   CPU seconds (user + system, median of several runs) and as times real
//   time (virtual seconds of the run per CPU second);
// - the window at the default scale under Xvfb: the share of one core that
//   the program and the X server together use over 10 s of the credits;
// - the bus accesses of the headless run (counted by running the built
//   program once in this process on the same machine) and the host time of
//   one, the headless CPU time divided among them.
// It prints figures and asserts nothing. The machine's load average is
// printed before and after, since other work on the host makes the figures
// noisy.
//
// bench_whole_program [--runs N] [--window-runs N] [--window-seconds S] [PROGRAM DIR]
// PROGRAM defaults to the built credits, DIR (where crystal.fnt is) to the
// build directory.
#include <gif_lib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CREDITS_heap.h"
#include "hw/pc/machine.h"
#include "session/program.h"
#include "session/run_options.h"

namespace {

using host_clock = std::chrono::steady_clock;

struct process_cost {
    double cpu_s = 0;  // user + system
    double wall_s = 0;
    int status = -1;
};

double seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Starts `argv` in `dir` with stdout on /dev/null, stderr in `errors` and
// `display` as DISPLAY (unset when empty).
pid_t start(const std::vector<std::string>& argv, const std::string& dir, const std::string& display,
            const std::string& errors = "/dev/null") {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (std::FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), STDOUT_FILENO);
    if (std::FILE* log = std::fopen(errors.c_str(), "w")) dup2(fileno(log), STDERR_FILENO);
    if (display.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

process_cost finish(pid_t pid, host_clock::time_point started) {
    process_cost cost;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
        cost.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        cost.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    cost.wall_s = std::chrono::duration<double>(host_clock::now() - started).count();
    return cost;
}

process_cost run(const std::vector<std::string>& argv, const std::string& dir) {
    const host_clock::time_point started = host_clock::now();
    return finish(start(argv, dir, ""), started);
}

// The length of a recording: the sum of its frame delays.
double gif_seconds(const std::string& path) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (!gif) return 0;
    uint64_t centiseconds = 0;
    if (DGifSlurp(gif) == GIF_OK) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            GraphicsControlBlock control;
            if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) centiseconds += control.DelayTime;
        }
    }
    DGifCloseFile(gif, &code);
    return centiseconds / 100.0;
}

// CPU seconds a running process has used so far (utime + stime).
double cpu_so_far(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / sysconf(_SC_CLK_TCK);
}

// The bus accesses of the headless run: the same program on a machine with
// the options `credits` gives it, with the font in `dir`.
uint64_t headless_accesses(const std::string& dir) {
    pc::machine_options options = frontend::dosbox_machine(CREDITS_HEAP_START);
    options.directory = dir;
    pc::machine machine(options);
    frontend::start_program(machine);
    return machine.bus_accesses();
}

std::string load_average() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string find_in_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

void print_headless(const char* what, const std::vector<process_cost>& runs, double virtual_s) {
    std::vector<double> cpu, wall;
    for (const process_cost& r : runs) {
        cpu.push_back(r.cpu_s);
        wall.push_back(r.wall_s);
    }
    const double cpu_s = median(cpu);
    std::printf("%-22s %7.3f s CPU  %6.0f x real time   (wall %.3f s; median of %zu)\n", what, cpu_s, virtual_s / cpu_s,
                median(wall), runs.size());
}

struct window_share {
    double program = 0;  // percent of one core
    double server = 0;
};

// Starts Xvfb on a display of its own (the first free one from a number
// that differs between processes, since other X servers may come and go).
// Returns its pid and the display, or -1.
pid_t start_xvfb(const std::string& xvfb, std::string& display) {
    const int first = 100 + getpid() % 400;
    for (int number = first; number < first + 20; ++number) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return -1;
        const pid_t server = fork();
        if (server == 0) {
            close(pipe_fds[0]);
            if (std::FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), STDERR_FILENO);
            const std::string name = ":" + std::to_string(number), fd = std::to_string(pipe_fds[1]);
            execl(xvfb.c_str(), xvfb.c_str(), name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipe_fds[1]);
        // The number and a newline, in two writes, once it accepts clients:
        // Xvfb ends itself if the pipe is closed before the newline.
        std::string ready;
        char c = 0;
        while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') ready += c;
        close(pipe_fds[0]);
        if (c == '\n') {
            display = ":" + ready;
            return server;
        }
        waitpid(server, nullptr, 0);  // that display was taken
    }
    return -1;
}

// One run of the window under its own Xvfb: the CPU both use from 1 s after
// the start for `measure_s` seconds.
bool measure_window(const std::string& xvfb, const std::string& program, const std::string& dir, double measure_s,
                    window_share& share) {
    const host_clock::time_point server_started = host_clock::now();
    std::string display;
    const pid_t server = start_xvfb(xvfb, display);
    if (server < 0) return false;
    const std::string errors = "/tmp/bench_whole_program_window." + std::to_string(getpid()) + ".log";
    const pid_t credits = start({program}, dir, display, errors);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double program_before = cpu_so_far(credits), server_before = cpu_so_far(server);
    const host_clock::time_point from = host_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(measure_s));
    const double program_after = cpu_so_far(credits), server_after = cpu_so_far(server);
    const double elapsed = std::chrono::duration<double>(host_clock::now() - from).count();
    share.program = 100 * (program_after - program_before) / elapsed;
    share.server = 100 * (server_after - server_before) / elapsed;
    kill(credits, SIGTERM);
    // The program must still have been running with its window.
    const int status = finish(credits, from).status;
    const bool ok = status == 128 + SIGTERM;
    if (!ok) {
        std::fprintf(stderr, "%s on %s ended with status %d:\n", program.c_str(), display.c_str(), status);
        std::ifstream log(errors);
        std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(log), {}).c_str());
    }
    std::remove(errors.c_str());
    kill(server, SIGTERM);
    finish(server, server_started);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5, window_runs = 3;
    double window_seconds = 10;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--window-runs" && i + 1 < argc)
            window_runs = std::max(0, std::atoi(argv[++i]));
        else if (a == "--window-seconds" && i + 1 < argc)
            window_seconds = std::max(1.0, std::atof(argv[++i]));
        else
            positional.push_back(a);
    }
    if (positional.size() != 0 && positional.size() != 2) {
        std::fprintf(stderr,
                     "usage: bench_whole_program [--runs N] [--window-runs N] [--window-seconds S] [PROGRAM DIR]\n");
        return 2;
    }
    const std::string program = positional.empty() ? CREDITS_PROGRAM : positional[0];
    const std::string dir = positional.empty() ? CREDITS_DIR : positional[1];
    char temp_template[] = "/tmp/bench_whole_program.XXXXXX";
    const char* temp = mkdtemp(temp_template);
    if (!temp) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string gif = std::string(temp) + "/run.gif";

    std::printf("load average before: %s\n", load_average().c_str());
    std::vector<process_cost> headless, recording;
    for (int i = 0; i < runs; ++i) {
        headless.push_back(run({program, "--headless"}, dir));
        recording.push_back(run({program, "--headless", "--record", gif}, dir));
    }
    for (const process_cost& r : headless) {
        if (r.status != 0) {
            std::fprintf(stderr, "%s --headless ended with status %d\n", program.c_str(), r.status);
            return 1;
        }
    }
    const double virtual_s = gif_seconds(gif);
    std::remove(gif.c_str());
    rmdir(temp);
    if (virtual_s <= 0) {
        std::fprintf(stderr, "the recording of %s could not be read\n", program.c_str());
        return 1;
    }
    std::printf("virtual length of the run: %.2f s\n", virtual_s);
    print_headless("headless", headless, virtual_s);
    print_headless("headless --record", recording, virtual_s);
    if (positional.empty()) {
        std::vector<double> cpu;
        for (const process_cost& r : headless) cpu.push_back(r.cpu_s);
        const uint64_t accesses = headless_accesses(dir);
        std::printf("bus accesses per run   %.1f million, %.1f ns of host CPU each (headless)\n", accesses / 1e6,
                    median(cpu) * 1e9 / accesses);
    } else {
        std::printf("bus accesses per run   counted for the built credits only\n");
    }

    const std::string xvfb = find_in_path("Xvfb");
    if (xvfb.empty()) {
        std::printf("window: no Xvfb, not measured\n");
    } else if (window_runs > 0) {
        std::vector<double> program_share, server_share, total;
        for (int i = 0; i < window_runs; ++i) {
            window_share share;
            if (!measure_window(xvfb, program, dir, window_seconds, share)) {
                std::fprintf(stderr, "the window did not run under Xvfb\n");
                return 1;
            }
            program_share.push_back(share.program);
            server_share.push_back(share.server);
            total.push_back(share.program + share.server);
        }
        std::printf(
            "window (default scale)  %5.1f %% of one core: program %.1f %% + X server %.1f %%"
            "   (%.0f s under Xvfb; median of %d)\n",
            median(total), median(program_share), median(server_share), window_seconds, window_runs);
    }
    std::printf("load average after:  %s\n", load_average().c_str());
    return 0;
}
