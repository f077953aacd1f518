// The run-time frame: table priorities, exit from an exit routine, the heap
// and the new-handler.
#include <gtest/gtest.h>

#include <string>

#include "hw/pc/machine.h"
#include "hw/runtime.h"
#include "session/program.h"

int main_exiting_again();
extern char szTrace[256];
extern int iTrace_Length;
unsigned char* allocate_bytes(unsigned long size);
void release_bytes(unsigned char* block);

namespace {

std::string trace() { return std::string(szTrace, iTrace_Length); }

TEST(runtime, start_up_lowest_priority_first_exit_highest_first) {
    pc::machine machine;
    EXPECT_EQ(frontend::start_program(machine), 5);
    EXPECT_EQ(trace(), "s10 s64 s200 main e200 e64 e10 ");
}

TEST(runtime, an_exit_inside_an_exit_routine_ends_the_process_with_its_status) {
    pc::machine machine;
    EXPECT_EQ(frontend::start_program(machine, main_exiting_again), 9);
    EXPECT_EQ(trace(), "s10 s64 s200 main e200 ");
}

// As on DOS, where each start loads the program anew: the first run changed
// an integer, a pointer, the trace and the flag, and none of it is seen by
// the second.
TEST(runtime, every_start_begins_with_the_data_as_linked_and_a_zeroed_bss) {
    pc::machine machine;
    ASSERT_GT(frontend::program_data_bytes(), 0u);
    ASSERT_GT(frontend::program_bss_bytes(), 0u);
    EXPECT_EQ(frontend::start_program(machine, main_exiting_again), 9);
    EXPECT_EQ(frontend::start_program(machine), 5);
    EXPECT_EQ(trace(), "s10 s64 s200 main e200 e64 e10 ");
}

int handler_calls;
unsigned char* reserve;

void free_the_reserve() {
    ++handler_calls;
    release_bytes(reserve);
    reserve = nullptr;
}

TEST(runtime, the_new_handler_is_called_and_the_request_retried) {
    pc::machine_options options;
    options.memory_bytes = 8192;
    pc::machine machine(options);
    int status = frontend::start_program(machine, [] {
        reserve = allocate_bytes(5000);
        handler_calls = 0;
        rt::set_new_handler(free_the_reserve);
        unsigned char* block = allocate_bytes(6000);
        EXPECT_NE(block, nullptr);
        EXPECT_EQ(handler_calls, 1);
        rt::set_new_handler(nullptr);
        allocate_bytes(100000);
        ADD_FAILURE() << "without a handler a failed request ends the program";
        return 0;
    });
    EXPECT_EQ(status, 1);
}

// One block is at most 65535 bytes however large the heap: a larger request
// goes to the new-handler like any request the heap cannot serve.
TEST(runtime, a_block_holds_at_most_65535_bytes) {
    pc::machine_options options;
    options.memory_bytes = 1u << 20;
    pc::machine machine(options);
    int status = frontend::start_program(machine, [] {
        unsigned char* largest = allocate_bytes(65535);
        largest[65534] = 1;
        handler_calls = 0;
        rt::set_new_handler([] {
            ++handler_calls;
            rt::set_new_handler(nullptr);
        });
        allocate_bytes(65536);
        ADD_FAILURE() << "a request of 65536 bytes was served";
        return 0;
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(handler_calls, 1);
}

TEST(runtime, zero_byte_requests_get_distinct_blocks_and_freed_memory_is_reused) {
    pc::machine_options options;
    options.memory_bytes = 4096;
    pc::machine machine(options);
    frontend::start_program(machine, [] {
        unsigned char* a = allocate_bytes(0);
        unsigned char* b = allocate_bytes(0);
        EXPECT_NE(a, nullptr);
        EXPECT_NE(a, b);
        release_bytes(a);
        release_bytes(b);
        // The whole heap again and again: freed neighbours merge.
        for (int i = 0; i < 20; ++i) {
            unsigned char* big = allocate_bytes(3000);
            big[2999] = 1;
            unsigned char* small = allocate_bytes(500);
            release_bytes(big);
            release_bytes(small);
        }
        unsigned char* blocks[8];
        for (auto& block : blocks) block = allocate_bytes(400);
        for (int i = 0; i < 8; ++i)
            for (int j = i + 1; j < 8; ++j) EXPECT_GE(std::abs(blocks[i] - blocks[j]), 400);
        return 0;
    });
}

}  // namespace
