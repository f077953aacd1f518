#include "program_test_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hw/hw.h"
#include "session/program.h"
#include "std/stdx.h"
#include "vga/vga.h"

program_test::program_test() : directory(temp.path()) { boot(); }

program_test::~program_test() = default;

void program_test::boot(pc::machine_options options) {
    options.directory = directory;
    bound.reset();
    machine.reset();
    machine = std::make_unique<pc::machine>(options);
    bound = std::make_unique<pc::hw_binding>(*machine);
    machine->set_console([](void* output, const char* text,
                            std::size_t length) { static_cast<std::string*>(output)->append(text, length); },
                         &output);
}

int program_test::run(const std::function<void()>& body) {
    try {
        body();
    } catch (const pc::program_end& end) {
        return end.status;
    }
    return 0;
}

int program_test::run_credits_program() { return frontend::start_program(*machine); }

void program_test::idle_until(uint64_t time_ns) {
    // idle() would jump to the next event, past the time asked for; reads
    // of an unused port let time pass one microsecond at a time.
    while (machine->now_ns() < time_ns) hw::in_byte(0x80);
}

uint64_t program_test::frame_at(uint64_t time_ns) {
    uint64_t period = pc::vga_timing::vsync_start_ns(1) - pc::vga_timing::vsync_start_ns(0);
    uint64_t frame = time_ns / period;
    while (frame > 0 && pc::vga_timing::vsync_start_ns(frame) > time_ns) --frame;
    while (pc::vga_timing::vsync_start_ns(frame + 1) <= time_ns) ++frame;
    return frame;
}

void program_test::write_on_credit_page(uint8_t page, int16_t rows) {
    run([page, rows] {
        set_graphics_mode();
        set_video_pages(Credit_Video_Pages);
        set_write_page(page);
        scroll_write_page(rows);
    });
}

void program_test::write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(directory + "/" + name, std::ios::binary) << bytes;
}

std::string program_test::read_file(const std::string& name) {
    std::ifstream in(directory + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void program_test::install_default_font() {
    std::filesystem::copy_file(CRYSTAL_FNT, directory + "/crystal.fnt",
                               std::filesystem::copy_options::overwrite_existing);
}
