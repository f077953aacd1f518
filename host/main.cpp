// The Linux program: the credits on the emulated PC.
#include "host/runner.h"
#include "session/dos_media.h"
#include "session/program_text.h"
#include "util/output_file.h"
#include "util/printable.h"

// Where the DOS program's heap starts, and the room it has for its text,
// generated with the DOS build.
#include "CREDITS_heap.h"
#include "CREDITS_text_room.h"

namespace {

// The text of a run: --text's, checked against the font the program will
// load (and, for CREDITS.COM, against its room), or the one the credits
// were built with.
bool use_text(const host::options& o, std::string& error, std::string& warning) {
    if (o.text_path.empty()) {
        frontend::use_program_text(frontend::built_in_text());
        return true;
    }
    const std::string font = o.machine.directory + "/" + host::font_file_name;
    frontend::text_file file{o.text_path, o.text_path, o.machine.directory, font};
    if (o.writes_dos_files()) file.room = CREDITS_TEXT_ROOM;
    return frontend::use_text_file(file, error, warning);
}

// --write-com and --write-disk: CREDITS.COM with the text in place, and the
// boot floppy with it and the font the program would load. Every file is
// made, then written into its temporary, before any takes its target's
// place, so that a fault leaves none.
bool write_dos_files(const host::options& o, std::string& error) {
    struct output {
        const char* option;
        const std::string& path;
        std::string bytes;
        frontend::output_file file;
    };
    output com{"--write-com", o.write_com_path, std::string(), {}};
    output disk{"--write-disk", o.write_disk_path, std::string(), {}};
    if (!frontend::credits_com_with(frontend::program_text(), com.bytes, error)) return false;
    if (!disk.path.empty()) {
        const std::string font_name = o.machine.directory + "/" + host::font_file_name;
        std::string font;
        if (!frontend::read_dos_font(o.machine.directory, frontend::shown_path(font_name), font, error) ||
            !frontend::credits_disk(com.bytes, font, frontend::shown_path(font_name), disk.bytes, error))
            return false;
    }
    output* outputs[] = {&com, &disk};
    for (output* out : outputs) {
        if (out->path.empty()) continue;
        if (!out->file.open(out->path, error) ||
            std::fwrite(out->bytes.data(), 1, out->bytes.size(), out->file.stream()) != out->bytes.size()) {
            if (error.empty()) error = out->file.fault();
            error = std::string(out->option) + " " + frontend::shown_path(out->path) + ": " + error;
            return false;
        }
    }
    for (output* out : outputs) {
        if (!out->path.empty() && !out->file.commit(error)) {
            error = std::string(out->option) + " " + frontend::shown_path(out->path) + ": " + error;
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_command_line(host::credits_info(CREDITS_HEAP_START, CREDITS_TEXT_ROOM), argc, argv, use_text,
                                  write_dos_files);
}
