// The --keys script: names to scan code set 1, taps and single presses and
// releases, times read exactly, and the faults named; and the window's host
// keys to the same codes.
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "session/keys.h"

namespace {

using frontend::key_event;

constexpr uint64_t ms = 1000000;

struct script_case {
    const char* script;
    std::vector<key_event> events;
};

class good_scripts : public testing::TestWithParam<script_case> {};

TEST_P(good_scripts, give_the_bytes_in_time_order) {
    std::vector<key_event> events;
    std::string error;
    ASSERT_TRUE(frontend::parse_key_script(GetParam().script, events, error)) << error;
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
        script_case{
            "up@0.01,down@0.02,left+@0.3,right+@0.4",
            {{10 * ms, 0x48}, {20 * ms, 0x50}, {60 * ms, 0xC8}, {70 * ms, 0xD0}, {300 * ms, 0x4B}, {400 * ms, 0x4D}}},
        script_case{"1+@1,0+@1,f10+@1,f12+@1,q+@1,m+@1",
                    {{1000 * ms, 0x02},
                     {1000 * ms, 0x0B},
                     {1000 * ms, 0x44},
                     {1000 * ms, 0x58},
                     {1000 * ms, 0x10},
                     {1000 * ms, 0x32}}}));

struct bad_case {
    const char* script;
    const char* error_part;
};

class bad_scripts : public testing::TestWithParam<bad_case> {};

TEST_P(bad_scripts, are_refused_naming_the_item) {
    std::vector<key_event> events;
    std::string error;
    EXPECT_FALSE(frontend::parse_key_script(GetParam().script, events, error));
    EXPECT_NE(error.find(GetParam().error_part), std::string::npos) << error;
    EXPECT_TRUE(events.empty());
}

INSTANTIATE_TEST_SUITE_P(
    keys, bad_scripts,
    testing::Values(bad_case{"", "empty item"}, bad_case{"esc@1,", "empty item"},
                    bad_case{"esc", "'esc' has no @SECONDS"}, bad_case{"escape@1", "unknown key 'escape'"},
                    bad_case{"@1", "unknown key ''"}, bad_case{"esc@", "'' is not a time"},
                    bad_case{"esc@-1", "'-1' is not a time"}, bad_case{"esc@1e3", "'1e3' is not a time"},
                    bad_case{"esc@1.0000000001", "is not a time"},
                    bad_case{"esc@9999999999", "'9999999999' is not a time below 1,000,000,000 seconds"},
                    bad_case{"esc*@1", "unknown key 'esc*'"}, bad_case{"esc@1,f13@2", "'f13@2': unknown key 'f13'"}));

TEST(key_names, cover_the_keyboard_rows) {
    EXPECT_EQ(frontend::scan_code_of("esc"), 0x01);
    EXPECT_EQ(frontend::scan_code_of("Enter"), 0x1C);
    EXPECT_EQ(frontend::scan_code_of("space"), 0x39);
    for (char c = 'a'; c <= 'z'; ++c) EXPECT_NE(frontend::scan_code_of(std::string(1, c)), 0) << c;
    for (char c = '0'; c <= '9'; ++c) EXPECT_NE(frontend::scan_code_of(std::string(1, c)), 0) << c;
    EXPECT_EQ(frontend::scan_code_of("f5"), 0x3F);
    EXPECT_EQ(frontend::scan_code_of("left"), 0x4B);
    EXPECT_EQ(frontend::scan_code_of("nothing"), 0);
}

// Set 1 numbers the keys of the main block row by row, left to right; the
// window must send each host key as the key in its place.
TEST(window_keys, host_keys_give_the_make_code_of_their_place) {
    struct row {
        const char* keys;
        uint8_t first;
    } rows[] = {{"1234567890-=", 0x02}, {"qwertyuiop[]", 0x10}, {"asdfghjkl;'`", 0x1E}, {"zxcvbnm,./", 0x2C}};
    const SDL_Scancode main_block[][12] = {
        {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7,
         SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0, SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS},
        {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T, SDL_SCANCODE_Y, SDL_SCANCODE_U,
         SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET},
        {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J,
         SDL_SCANCODE_K, SDL_SCANCODE_L, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_GRAVE},
        {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V, SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M,
         SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH},
    };
    for (int r = 0; r < 4; ++r)
        for (int i = 0; rows[r].keys[i]; ++i) {
            uint8_t make = uint8_t(rows[r].first + i);
            EXPECT_EQ(frontend::scan_code_of_usage(main_block[r][i]), make) << "host key " << rows[r].keys[i];
            if (std::isalnum(static_cast<unsigned char>(rows[r].keys[i]))) {
                EXPECT_EQ(frontend::scan_code_of(std::string(1, rows[r].keys[i])), make) << "name " << rows[r].keys[i];
            }
        }

    const std::pair<SDL_Scancode, uint8_t> others[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},      {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_RETURN, 0x1C},      {SDL_SCANCODE_KP_ENTER, 0x1C},  {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_RCTRL, 0x1D},       {SDL_SCANCODE_LSHIFT, 0x2A},    {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_LALT, 0x38},        {SDL_SCANCODE_SPACE, 0x39},     {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F10, 0x44},         {SDL_SCANCODE_F11, 0x57},       {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_UP, 0x48},          {SDL_SCANCODE_KP_8, 0x48},      {SDL_SCANCODE_LEFT, 0x4B},
        {SDL_SCANCODE_RIGHT, 0x4D},       {SDL_SCANCODE_DOWN, 0x50},      {SDL_SCANCODE_DELETE, 0x53},
        {SDL_SCANCODE_APPLICATION, 0x00},
    };
    for (const auto& [key, make] : others) EXPECT_EQ(frontend::scan_code_of_usage(key), make) << "SDL scancode " << key;
}

// The web page's keys, as a browser names them (KeyboardEvent.code).
TEST(browser_keys, browser_keys_give_the_make_code_of_their_place) {
    std::map<std::string, uint8_t> make_of;
    for (const frontend::browser_key& key : frontend::browser_keys())
        EXPECT_TRUE(make_of.emplace(key.code, key.make).second) << key.code << " twice";
    auto scan_code_of_browser_code = [&](const std::string& code) { return make_of.count(code) ? make_of[code] : 0; };
    const struct {
        std::vector<std::string> codes;
        uint8_t first;
    } rows[] = {
        {{"Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9", "Digit0", "Minus",
          "Equal"},
         0x02},
        {{"KeyQ", "KeyW", "KeyE", "KeyR", "KeyT", "KeyY", "KeyU", "KeyI", "KeyO", "KeyP", "BracketLeft",
          "BracketRight"},
         0x10},
        {{"KeyA", "KeyS", "KeyD", "KeyF", "KeyG", "KeyH", "KeyJ", "KeyK", "KeyL", "Semicolon", "Quote", "Backquote"},
         0x1E},
        {{"KeyZ", "KeyX", "KeyC", "KeyV", "KeyB", "KeyN", "KeyM", "Comma", "Period", "Slash"}, 0x2C},
    };
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.codes.size(); ++i)
            EXPECT_EQ(scan_code_of_browser_code(row.codes[i]), row.first + i) << row.codes[i];

    const std::pair<const char*, uint8_t> others[] = {
        {"Escape", 0x01},       {"Enter", 0x1C},      {"NumpadEnter", 0x1C},
        {"ControlRight", 0x1D}, {"ShiftRight", 0x36}, {"AltRight", 0x38},
        {"Space", 0x39},        {"F1", 0x3B},         {"F12", 0x58},
        {"ArrowUp", 0x48},      {"Numpad8", 0x48},    {"Delete", 0x53},
        {"ContextMenu", 0},     {"keya", 0},          {"", 0},
    };
    for (const auto& [code, make] : others) EXPECT_EQ(scan_code_of_browser_code(code), make) << code;
}

}  // namespace
