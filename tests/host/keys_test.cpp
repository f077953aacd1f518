// The --keys script: names to scan code set 1, taps and single presses and
// releases, times read exactly, and the faults named.
#include <gtest/gtest.h>

#include <vector>

#include "host/keys.h"

namespace {

using host::key_event;

constexpr uint64_t ms = 1000000;

struct script_case {
    const char* script;
    std::vector<key_event> events;
};

class good_scripts : public testing::TestWithParam<script_case> {};

TEST_P(good_scripts, give_the_bytes_in_time_order) {
    std::vector<key_event> events;
    std::string error;
    ASSERT_TRUE(host::parse_key_script(GetParam().script, events, error)) << error;
    EXPECT_EQ(events, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    keys, good_scripts,
    testing::Values(
        script_case{"esc@2.5", {{2500 * ms, 0x01}, {2550 * ms, 0x81}}},
        script_case{"ESC@0", {{0, 0x01}, {50 * ms, 0x81}}},
        script_case{"enter+@1,enter-@1.2", {{1000 * ms, 0x1C}, {1200 * ms, 0x9C}}},
        script_case{"a-@0.1", {{100 * ms, 0x9E}}},
        // Sorted by time; a later item may come first.
        script_case{"space@3,f1+@1", {{1000 * ms, 0x3B}, {3000 * ms, 0x39}, {3050 * ms, 0xB9}}},
        // Equal times keep the script's order.
        script_case{"z+@1,x+@1", {{1000 * ms, 0x2C}, {1000 * ms, 0x2D}}},
        script_case{"up@0.01,down@0.02,left+@0.3,right+@0.4",
                    {{10 * ms, 0x48}, {20 * ms, 0x50}, {60 * ms, 0xC8}, {70 * ms, 0xD0},
                     {300 * ms, 0x4B}, {400 * ms, 0x4D}}},
        script_case{"1+@1,0+@1,f10+@1,f12+@1,q+@1,m+@1",
                    {{1000 * ms, 0x02}, {1000 * ms, 0x0B}, {1000 * ms, 0x44}, {1000 * ms, 0x58},
                     {1000 * ms, 0x10}, {1000 * ms, 0x32}}}));

struct bad_case {
    const char* script;
    const char* error_part;
};

class bad_scripts : public testing::TestWithParam<bad_case> {};

TEST_P(bad_scripts, are_refused_naming_the_item) {
    std::vector<key_event> events;
    std::string error;
    EXPECT_FALSE(host::parse_key_script(GetParam().script, events, error));
    EXPECT_NE(error.find(GetParam().error_part), std::string::npos) << error;
    EXPECT_TRUE(events.empty());
}

INSTANTIATE_TEST_SUITE_P(
    keys, bad_scripts,
    testing::Values(bad_case{"", "empty item"}, bad_case{"esc@1,", "empty item"},
                    bad_case{"esc", "'esc' has no @SECONDS"}, bad_case{"escape@1", "unknown key 'escape'"},
                    bad_case{"@1", "unknown key ''"}, bad_case{"esc@", "'' is not a time"},
                    bad_case{"esc@-1", "'-1' is not a time"}, bad_case{"esc@1e3", "'1e3' is not a time"},
                    bad_case{"esc@1.0000000001", "is not a time"}, bad_case{"esc*@1", "unknown key 'esc*'"},
                    bad_case{"esc@1,f13@2", "'f13@2': unknown key 'f13'"}));

TEST(key_names, cover_the_keyboard_rows) {
    EXPECT_EQ(host::scan_code_of("esc"), 0x01);
    EXPECT_EQ(host::scan_code_of("Enter"), 0x1C);
    EXPECT_EQ(host::scan_code_of("space"), 0x39);
    for (char c = 'a'; c <= 'z'; ++c) EXPECT_NE(host::scan_code_of(std::string(1, c)), 0) << c;
    for (char c = '0'; c <= '9'; ++c) EXPECT_NE(host::scan_code_of(std::string(1, c)), 0) << c;
    EXPECT_EQ(host::scan_code_of("f5"), 0x3F);
    EXPECT_EQ(host::scan_code_of("left"), 0x4B);
    EXPECT_EQ(host::scan_code_of("nothing"), 0);
}

}  // namespace
