// The file wrappers and the memory primitives on the emulated PC's DOS.
#include "program_test_support.h"

#include <sys/stat.h>

#include <string>

#include "std/stdx.h"

namespace {

class files_test : public program_test {};

TEST_F(files_test, failures_return_minus_one) {
    write_file("locked.dat", "x");
    chmod((directory + "/locked.dat").c_str(), 0444);
    run([&] {
        EXPECT_EQ(open_file("missing.dat"), -1);
        EXPECT_EQ(open_file("locked.dat"), -1) << "open asks for write access too";
        EXPECT_EQ(close_file(42), -1);
        EXPECT_EQ(::read_file(42, nullptr, 10), 0xFFFF);
        EXPECT_EQ(::write_file(42, "x", 1), 0xFFFF);
        EXPECT_EQ(seek_file(42, 0, 1), 0xFFFFFFFFu);
        EXPECT_EQ(file_size(42), 0xFFFFFFFFu);
        EXPECT_EQ(end_of_file(42), -1);

        int16_t iHandle = create_file("closed.dat");
        ASSERT_GE(iHandle, 5);
        EXPECT_EQ(close_file(iHandle), 0);
        EXPECT_EQ(close_file(iHandle), -1) << "a closed handle";
    });
}

TEST_F(files_test, reads_writes_and_seeks_return_what_dos_returns) {
    write_file("data.bin", std::string(5000, 'a'));
    run([&] {
        int16_t iHandle = open_file("data.bin");
        ASSERT_GE(iHandle, 5);
        char lpBuffer[200];
        EXPECT_EQ(::read_file(iHandle, lpBuffer, 100), 100);
        EXPECT_EQ(seek_file(iHandle, 0, 1), 100u) << "from the current position, not moving";
        EXPECT_EQ(file_size(iHandle), 5000u);
        EXPECT_EQ(seek_file(iHandle, 0, 1), 100u) << "file_size leaves the position";
        EXPECT_EQ(end_of_file(iHandle), 0);
        EXPECT_EQ(seek_file(iHandle, 0, 1), 100u) << "end_of_file leaves the position";

        EXPECT_EQ(seek_file(iHandle, 4950, 0), 4950u);
        EXPECT_EQ(::read_file(iHandle, lpBuffer, 200), 50) << "near the end: what remained";
        EXPECT_EQ(::read_file(iHandle, lpBuffer, 200), 0) << "at the end";
        EXPECT_EQ(end_of_file(iHandle), 1);
        EXPECT_EQ(seek_file(iHandle, 70000, 0), 70000u);
        EXPECT_EQ(end_of_file(iHandle), 1) << "past the end";
        EXPECT_EQ(seek_file(iHandle, 70000, 0), 70000u) << "a 32-bit position in DX:AX";

        EXPECT_EQ(seek_file(iHandle, 10, 0), 10u);
        EXPECT_EQ(::write_file(iHandle, "xyz", 3), 3);
        EXPECT_EQ(::write_file(iHandle, "", 0), 0) << "a count of 0 cuts the file here";
        EXPECT_EQ(file_size(iHandle), 13u);
        EXPECT_EQ(close_file(iHandle), 0);

        iHandle = create_file("empty.bin");
        EXPECT_EQ(end_of_file(iHandle), 1) << "an empty file at position 0";
        close_file(iHandle);

        iHandle = create_file("data.bin");
        EXPECT_EQ(file_size(iHandle), 0u) << "create empties an existing file";
        close_file(iHandle);
    });
    EXPECT_EQ(read_file("data.bin"), "");
}

TEST_F(files_test, copy_and_fill_touch_exactly_count_bytes) {
    for (int16_t count : {0, 1, 3, 768, 32767}) {
        std::string source(40000, 0), dest(40000, '.');
        for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>(i * 7);
        copy_bytes(&dest[1], &source[1], count);
        EXPECT_EQ(dest[0], '.');
        EXPECT_EQ(dest.substr(1, count), source.substr(1, count)) << count;
        EXPECT_EQ(dest[1 + count], '.') << count;

        std::string filled(70000, '.');
        fill_bytes(&filled[1], 0x5A, static_cast<WORD>(count));
        EXPECT_EQ(filled.find_first_not_of('Z', 1), static_cast<size_t>(1 + count)) << count;
        EXPECT_EQ(filled[0], '.');
    }
    std::string filled(70000, '.');
    fill_bytes(&filled[0], 0x5A, 65535);
    EXPECT_EQ(filled.find_first_not_of('Z'), 65535u);
}

TEST_F(files_test, byte_order_swaps) {
    EXPECT_EQ(swap_word(0x1234), 0x3412);
    EXPECT_EQ(swap_dword(0x12345678), 0x78563412u);
    for (WORD w : {0x0000, 0x00FF, 0xABCD, 0xFFFF}) EXPECT_EQ(swap_word(swap_word(w)), w);
}

}  // namespace
