// The Linux program: the credits on the emulated PC.
#include "host/runner.h"
#include "session/program_text.h"

// Where the DOS program's heap starts, and the room it has for its text,
// generated with the DOS build.
#include "CREDITS_heap.h"
#include "CREDITS_text_room.h"

namespace {

// The text of a run: --text's, checked against the font the program will
// load, or the one the credits were built with.
bool use_text(const host::options& o, std::string& error, std::string& warning) {
    if (o.text_path.empty()) {
        frontend::use_program_text(frontend::built_in_text());
        return true;
    }
    const std::string font = o.machine.directory + "/" + host::font_file_name;
    return frontend::use_text_file({o.text_path, o.text_path, o.machine.directory, font}, error, warning);
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_command_line(host::credits_info(CREDITS_HEAP_START, CREDITS_TEXT_ROOM), argc, argv, use_text);
}
