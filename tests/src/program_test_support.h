// A fresh emulated PC per test, a temporary DOS directory, the program's
// standard output captured, and helpers to run code as the program.
#ifndef TESTS_PROGRAM_TEST_SUPPORT_H
#define TESTS_PROGRAM_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "hw/pc/hw_pc.h"
#include "hw/pc/machine.h"
#include "tests/temp_dir.h"

class program_test : public ::testing::Test {
protected:
    program_test();
    ~program_test() override;

    // Replaces the machine, bound to the hardware interface until the next;
    // the DOS directory stays the test's own.
    void boot(pc::machine_options options = pc::machine_options());
    // Runs code as the program (exit ends it with a status).
    int run(const std::function<void()>& body);
    // Runs the whole credits program: start-up routines, main, exit.
    int run_credits_program();

    // Keeps the processor busy until virtual time reaches `time_ns`.
    void idle_until(uint64_t time_ns);
    // Start of vertical sync of the frame whose sync starts at or before t.
    static uint64_t frame_at(uint64_t time_ns);

    void write_file(const std::string& name, const std::string& bytes);
    std::string read_file(const std::string& name);
    // Copies the default font into the DOS directory.
    void install_default_font();
    // The graphics mode with the credits' page table, page `page` as the
    // write page scrolled down `rows` rows.
    void write_on_credit_page(uint8_t page, int16_t rows);

    test::temp_dir temp;
    std::string directory;
    std::string output;
    std::unique_ptr<pc::machine> machine;
    std::unique_ptr<pc::hw_binding> bound;
};

#endif
