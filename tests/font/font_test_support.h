// What the font tests share: a directory of their own that serves as the
// emulated PC's DOS directory, font files built byte by byte, and a run of
// code as the program (through the run-time frame's start-up and exit
// routines) with its console output and exit status.
#ifndef TESTS_FONT_FONT_TEST_SUPPORT_H
#define TESTS_FONT_FONT_TEST_SUPPORT_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "hw/pc/machine.h"

namespace font_test {

using bytes = std::vector<uint8_t>;

// A fresh directory under the system's temporary directory, removed with
// everything in it.
class temp_directory {
public:
    temp_directory();
    ~temp_directory();
    temp_directory(const temp_directory&) = delete;
    temp_directory& operator=(const temp_directory&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const bytes& data) const;
    bytes read(const std::string& name) const;

private:
    std::string path_;
};

// A font file: the height, the 95 widths (the map's glyphs, all others 0)
// and the packed section as given.
bytes font_file(int height, const std::map<int, int>& widths, const bytes& packed);

// The emulated PC on a directory, its console output collected.
struct program_machine {
    explicit program_machine(const std::string& directory, uint32_t memory_bytes = 1u << 20);

    // Runs `body` as the program's main, after the start-up routine and
    // followed by exit, as the credits run; returns the exit status.
    int run_as_program(const std::function<void()>& body);

    pc::machine machine;
    std::string console;
};

}  // namespace font_test

#endif
