#include "host/runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "host/gif_recorder.h"
#include "host/pacer.h"
#include "host/printable.h"
#include "host/seconds.h"
#include "host/shots.h"
#include "host/window.h"

namespace host {

namespace {

// One line, whatever the message quotes: values are cut where they are
// quoted, and this catches anything that was not.
void report(const std::string& message) {
    constexpr std::size_t longest_message = 400;
    std::fprintf(stderr, "credits: %s\n", printable(message, longest_message).c_str());
}

// One line on a terminal's stderr that shows how far the recording is.
class progress_line {
public:
    progress_line(const std::string& path, bool enabled) : path_(path), enabled_(enabled) {}

    void update(uint64_t time_ns, uint64_t frames) {
        if (!enabled_ || time_ns < next_ns_) return;
        next_ns_ = time_ns + ns_per_second / 2;
        print(time_ns, frames);
    }

    void end(uint64_t time_ns, uint64_t frames) {
        if (!enabled_) return;
        print(time_ns, frames);
        std::fputc('\n', stderr);
    }

private:
    void print(uint64_t time_ns, uint64_t frames) {
        std::fprintf(stderr, "\rcredits: recording %s: %.1f s, %llu frame%s ", path_.c_str(),
                     static_cast<double>(time_ns) / ns_per_second, static_cast<unsigned long long>(frames),
                     frames == 1 ? "" : "s");
        std::fflush(stderr);
    }

    std::string path_;
    bool enabled_;
    uint64_t next_ns_ = 0;
};

bool is_directory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int run(const options& o, const std::function<void()>& program) {
    if (!is_directory(o.machine.directory)) {
        report("--dir " + printable(o.machine.directory) + ": not a directory");
        return status_machine_error;
    }

    std::string error;
    std::unique_ptr<gif_recorder> recorder;
    if (!o.record_path.empty()) {
        recorder = std::make_unique<gif_recorder>();
        if (!recorder->open(o.record_path, error)) {
            report(error);
            return status_machine_error;
        }
    }

    std::unique_ptr<window> screen;
    if (!o.headless) {
        screen = std::make_unique<window>();
        if (!screen->open(o.scale, o.fullscreen, error)) {
            screen.reset();
            if (o.window_requested) {
                report("cannot open the window: " + error);
                return status_machine_error;
            }
            report("no display (" + error + "), running headless");
        }
    }

    pc::machine machine(o.machine);
    for (const key_event& key : o.keys) machine.key_at(key.time_ns, key.scan_code);

    progress_line progress(o.record_path, recorder && isatty(STDERR_FILENO));
    if (recorder) {
        machine.add_sink([&](const pc::picture& p) {
            recorder->add(p);
            progress.update(p.time_ns, recorder->frames());
        });
    }
    shot_taker shots(o.shots);
    if (!shots.empty()) machine.add_sink([&](const pc::picture& p) { shots.add(p); });

    pacer clock;
    if (screen) {
        machine.add_sink([&](const pc::picture& p) {
            screen->show(p);
            screen->pump(machine);
            clock.wait_until(p.time_ns);
        });
        machine.set_idle_hook([&](uint64_t, uint64_t to_ns) {
            screen->pump(machine);
            clock.wait_until(to_ns);
        });
    }

    clock.start();
    int status = 0;
    try {
        status = pc::run_program(machine, program);
    } catch (const pc::machine_error& fault) {
        report(std::string("machine error: ") + fault.what());
        status = status_machine_error;
    }
    uint64_t end_ns = machine.now_ns();

    if (recorder) {
        progress.end(end_ns, recorder->frames());
        if (!recorder->finish(end_ns, error)) {
            report(error);
            status = status_machine_error;
        }
    }
    shots.finish(end_ns);
    for (const std::string& message : shots.not_taken()) report(message);
    for (const std::string& message : shots.errors()) report(message);
    if (!shots.errors().empty()) status = status_machine_error;
    return status;
}

int run_command_line(int argc, const char* const* argv, const std::function<void()>& program,
                     uint32_t default_memory_bytes) {
    parse_result parsed = parse_options(argc, argv, default_memory_bytes);
    if (!parsed.error.empty()) {
        report(parsed.error);
        return status_machine_error;
    }
    if (parsed.opts.help) {
        std::fputs(usage_text(default_memory_bytes).c_str(), stdout);
        return 0;
    }
    return run(parsed.opts, program);
}

}  // namespace host
