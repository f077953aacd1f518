#include "host/runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "host/gif_recorder.h"
#include "host/program_name.h"
#include "host/recorder.h"
#include "host/shots.h"
#include "host/stop_signals.h"
#include "host/video_recorder.h"
#include "host/window.h"
#include "session/pacer.h"
#include "session/seconds.h"
#include "session/session.h"
#include "util/command_line.h"
#include "util/output_file.h"
#include "util/printable.h"

namespace host {

namespace {

// One line, whatever the message quotes: values are cut where they are
// quoted, and this catches anything that was not.
void report(const std::string& message) { frontend::print_message(program_name().c_str(), message); }

// The recorder of a format other than record_format::none.
std::unique_ptr<recorder> make_recorder(record_format format) {
    if (format == record_format::gif) return std::make_unique<gif_recorder>();
    return std::make_unique<video_recorder>(format);
}

// One line on a terminal's stderr that shows how far the recording is.
class progress_line {
public:
    progress_line(const std::string& path, bool enabled) : path_(frontend::shown_path(path)), enabled_(enabled) {}

    void update(uint64_t time_ns, uint64_t frames) {
        if (!enabled_ || time_ns < next_ns_) return;
        next_ns_ = time_ns + frontend::ns_per_second / 2;
        print(time_ns, frames);
    }

    void end(uint64_t time_ns, uint64_t frames) {
        if (!enabled_) return;
        print(time_ns, frames);
        std::fputc('\n', stderr);
    }

private:
    void print(uint64_t time_ns, uint64_t frames) {
        std::fprintf(stderr, "\r%s: recording %s: %.1f s, %llu frame%s ", program_name().c_str(), path_.c_str(),
                     static_cast<double>(time_ns) / frontend::ns_per_second, static_cast<unsigned long long>(frames),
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

// The output, if any, that would be written over an input: the data file
// the program reads or the --text file, with a message that says so.
std::string output_over_input(const options& o) {
    const std::string& data_file = o.data_file;
    const std::string font = o.machine.directory + "/" + data_file;
    std::vector<std::pair<std::string, std::string>> outputs;  // the option and its path
    if (!o.record_path.empty()) outputs.push_back({"--record", o.record_path});
    for (const shot_request& shot : o.shots) outputs.push_back({"--shot", shot.path});
    if (!o.write_com_path.empty()) outputs.push_back({"--write-com", o.write_com_path});
    if (!o.write_disk_path.empty()) outputs.push_back({"--write-disk", o.write_disk_path});
    for (const auto& [option, path] : outputs) {
        const std::string named = option + " " + frontend::shown_path(path);
        if (!data_file.empty() && frontend::same_file(path, font))
            return named + ": is the " + (data_file == font_file_name ? "font" : "file") + " the program reads (" +
                   frontend::shown_path(font) + "); choose another file";
        if (!o.text_path.empty() && frontend::same_file(path, o.text_path))
            return named + ": is the text the credits show (--text " + frontend::shown_path(o.text_path) +
                   "); choose another file";
    }
    return std::string();
}

// A write that failed ends the run at once; its message follows the run.
[[noreturn]] void stop_for_write_fault() { throw pc::program_end{frontend::status_machine_error}; }

// Where the machine's pictures and waits go: the recording, the shots and
// the window, each picture to them in that order.
struct run_outputs {
    pc::machine& machine;
    recorder* recording;  // null without --record
    progress_line& progress;
    shot_taker& shots;
    window* screen;  // null when headless
    frontend::pacer& clock;

    bool wants_pictures() const { return recording || !shots.empty() || screen; }

    // Once nothing takes the pictures any more (the last shot taken, and
    // neither a recording nor a window), the machine stops scanning them out.
    static void take(void* context, const pc::picture& p) {
        run_outputs& o = *static_cast<run_outputs*>(context);
        if (o.recording) {
            o.recording->add(p);
            if (!o.recording->fault().empty()) stop_for_write_fault();
            o.progress.update(p.time_ns, o.recording->frames());
        }
        if (!o.shots.empty()) {
            o.shots.add(p);
            if (!o.shots.errors().empty()) stop_for_write_fault();
        }
        if (o.screen) {
            o.screen->show(p);
            o.screen->pump(o.machine);
            o.clock.wait_until(p.time_ns);
        }
        if (!o.wants_pictures()) o.machine.set_picture_sink(nullptr, nullptr);
    }

    // Every wait of the machine: a stop signal ends the run there, and the
    // window keeps virtual time to the wall clock. The window's events are
    // handled with every picture, 70 times a second; handling them at every
    // idle() as well would cost more than the whole machine. A wait lasts
    // until the next picture: the events before it (a timer tick just before
    // the retrace) then run a little behind the wall clock, never ahead of
    // it, and the host wakes once a picture instead of at every event.
    static void wait(void* context, uint64_t, uint64_t) {
        run_outputs& o = *static_cast<run_outputs*>(context);
        stop_if_signalled();
        if (o.screen) o.clock.wait_until(o.machine.next_picture_ns());
    }
};

}  // namespace

int run(const options& o, run_preparation prepare, file_writer write) {
    if (!is_directory(o.machine.directory)) {
        report("--dir " + frontend::shown_path(o.machine.directory) + ": not a directory");
        return frontend::status_machine_error;
    }
    const std::string over_input = output_over_input(o);
    if (!over_input.empty()) {
        report(over_input);
        return frontend::status_machine_error;
    }
    catch_stop_signals();

    std::string error;
    if (prepare) {
        std::string warning;
        if (!prepare(o, error, warning)) {
            report(error);
            return frontend::status_machine_error;
        }
        if (!warning.empty()) report(warning);
    }
    if (o.writes_dos_files() && write) {
        if (!write(o, error)) {
            report(error);
            return frontend::status_machine_error;
        }
        return 0;
    }

    std::unique_ptr<recorder> recorder;
    if (!o.record_path.empty()) {
        recorder = make_recorder(o.record);
        if (!recorder->open(o.record_path, error)) {
            report(error);
            return frontend::status_machine_error;
        }
    }

    std::unique_ptr<window> screen;
    if (!o.headless) {
        screen = std::make_unique<window>();
        if (!screen->open(o.scale, o.fullscreen, error)) {
            screen.reset();
            if (o.window_requested) {
                report("cannot open the window: " + error);
                return frontend::status_machine_error;
            }
            if (o.record_path.empty() && o.shots.empty())
                report("no display (" + error + "): nothing can be shown; to see " +
                       (program_name() == "credits" ? "the credits, record them" : "it, record it") + ": " +
                       program_name() + " --record FILE.gif");
            else
                report("no display (" + error + "), running headless");
        }
    }

    pc::machine machine(o.machine);
    progress_line progress(o.record_path, recorder && isatty(STDERR_FILENO));
    shot_taker shots(o.shots);
    frontend::pacer clock;
    if (screen) screen->on_pause([&](bool paused) { paused ? clock.pause() : clock.resume(); });
    run_outputs outputs{machine, recorder.get(), progress, shots, screen.get(), clock};
    if (outputs.wants_pictures()) machine.set_picture_sink(run_outputs::take, &outputs);
    machine.set_idle_hook(run_outputs::wait, &outputs);

    clock.start();
    std::string last_report;  // the fault of a program that faulted
    int status = frontend::run_session(machine, o.keys, [&last_report](const std::string& message) {
        report(message);
        last_report = message;
    });
    const uint64_t end_ns = machine.now_ns();

    if (recorder) progress.end(end_ns, recorder->frames());
    const bool recorded = !recorder || recorder->finish(end_ns, error);
    const int signal = stop_signal();
    if (signal) {
        report("stopped by " + stop_signal_name(signal) + " at " + frontend::format_seconds(end_ns) + " s" +
               (recorder && recorded ? "; " + frontend::shown_path(o.record_path) + " holds the recording up to then"
                                     : ""));
        status = 128 + signal;
    }
    if (!recorded) {
        report(error);
        if (!signal) status = frontend::status_machine_error;
    }
    shots.finish(end_ns);
    for (const std::string& message : shots.not_taken()) report(message);
    for (const std::string& message : shots.errors()) report(message);
    if (!shots.errors().empty() && !signal) status = frontend::status_machine_error;
    // Once every output is complete: the box waits for the user.
    if (screen && status == frontend::status_program_fault) screen->show_fault(last_report);
    return status;
}

int run_command_line(const program_info& program, int argc, const char* const* argv, run_preparation prepare,
                     file_writer write) {
    set_program_name(program.name);
    frontend::report_write_signals_as_faults();
    parse_result parsed = parse_options(argc, argv, program);
    if (!parsed.error.empty()) {
        report(parsed.error);
        std::fprintf(stderr, "%s\n", cli::try_help(program.name).c_str());
        return frontend::status_machine_error;
    }
    if (parsed.opts.help) {
        std::fputs(usage_text(program).c_str(), stdout);
        return 0;
    }
    if (parsed.opts.version) {
        std::printf("%s\n", cli::version_line(program.name).c_str());
        return 0;
    }
    options o = parsed.opts;
    std::vector<std::string> search;
    if (!o.directory_given) {
        search = data_search_path(program.data_from_bin);
        o.machine.directory = data_directory(search, program.data_file);
    }
    int status = run(o, prepare, write);
    // The program's own message names the file; say where it was looked for.
    std::string data = o.machine.directory + "/" + program.data_file;
    if (status == 1 && !program.data_file.empty() && !o.directory_given && access(data.c_str(), R_OK) != 0) {
        std::string places;
        for (const std::string& directory : search)
            places += (places.empty() ? "" : ", ") + frontend::shown_path(directory);
        report("no " + program.data_file + " in " + places + "; --dir DIR names the directory that holds it");
    }
    return status;
}

}  // namespace host
