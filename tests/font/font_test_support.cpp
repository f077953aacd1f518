#include "tests/font/font_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "hw/pc/program_image.h"

namespace font_test {
namespace {

pc::machine_options options_for(const std::string& directory, uint32_t memory_bytes) {
    pc::machine_options options;
    options.directory = directory;
    options.memory_bytes = memory_bytes;
    return options;
}

// The program's main takes no arguments; the body to run waits here.
const std::function<void()>* program_body;

int run_program_body() {
    (*program_body)();
    return 0;
}

}  // namespace

temp_directory::temp_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "font_test.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

temp_directory::~temp_directory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void temp_directory::write(const std::string& name, const bytes& data) const {
    std::ofstream out(file(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!out) throw std::runtime_error("cannot write " + file(name));
}

bytes temp_directory::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file(name));
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bytes font_file(int height, const std::map<int, int>& widths, const bytes& packed) {
    bytes file(96, 0);
    file[0] = uint8_t(height);
    for (const auto& [glyph, width] : widths) file.at(1 + glyph) = uint8_t(width);
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

program_machine::program_machine(const std::string& directory, uint32_t memory_bytes)
    : machine(options_for(directory, memory_bytes)) {
    machine.set_console([this](const char* text, std::size_t length) { console.append(text, length); });
}

int program_machine::run_as_program(const std::function<void()>& body) {
    program_body = &body;
    return pc::start_program(machine, run_program_body);
}

}  // namespace font_test
