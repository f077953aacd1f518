/*
 * Turns key names and host keyboard usages into scan code set 1 make codes by a linear search of
 * one table, and parses a comma-separated key script into timed press and release events.
 * parse_key_script looks up each item's key with scan_code_of. It adds a release whose code is the
 * make code with its top bit set, sorts the script's events by time and only then appends them to
 * the caller's list. The caller's list is left untouched when any item fails.
 */
#include "host/keys.h"

#include <algorithm>
#include <cctype>

#include "host/printable.h"
#include "host/seconds.h"

namespace host {

namespace {

// Every key the machine's keyboard knows: its name in key scripts (null for
// a second host key of the same make code), the host key as its USB HID
// keyboard usage (what SDL's scancodes are), and its scan code set 1 make
// code as the keyboard controller hands it to port 60h.
struct key_entry {
    // A null name keeps an entry out of scan_code_of, so only the named entry of a make code
    // answers to a name, while scan_code_of_usage still finds the unnamed ones.
    const char* name;
    uint16_t usage;
    // No entry has make code 0, which is why both lookups can return 0 to mean no such key.
    uint8_t make;
};
// clang-format off
constexpr key_entry key_table[] = {
    {"esc", 0x29, 0x01},
    {"1", 0x1E, 0x02},
    {"2", 0x1F, 0x03},
    {"3", 0x20, 0x04},
    {"4", 0x21, 0x05},
    {"5", 0x22, 0x06},
    {"6", 0x23, 0x07},
    {"7", 0x24, 0x08},
    {"8", 0x25, 0x09},
    {"9", 0x26, 0x0A},
    {"0", 0x27, 0x0B},
    {"minus", 0x2D, 0x0C},
    {"equals", 0x2E, 0x0D},
    {"backspace", 0x2A, 0x0E},
    {"tab", 0x2B, 0x0F},
    {"q", 0x14, 0x10},
    {"w", 0x1A, 0x11},
    {"e", 0x08, 0x12},
    {"r", 0x15, 0x13},
    {"t", 0x17, 0x14},
    {"y", 0x1C, 0x15},
    {"u", 0x18, 0x16},
    {"i", 0x0C, 0x17},
    {"o", 0x12, 0x18},
    {"p", 0x13, 0x19},
    {nullptr, 0x2F, 0x1A},  // leftbracket
    {nullptr, 0x30, 0x1B},  // rightbracket
    {"enter", 0x28, 0x1C},
    {"ctrl", 0xE0, 0x1D},
    {nullptr, 0xE4, 0x1D},  // rctrl
    {"a", 0x04, 0x1E},
    {"s", 0x16, 0x1F},
    {"d", 0x07, 0x20},
    {"f", 0x09, 0x21},
    {"g", 0x0A, 0x22},
    {"h", 0x0B, 0x23},
    {"j", 0x0D, 0x24},
    {"k", 0x0E, 0x25},
    {"l", 0x0F, 0x26},
    {nullptr, 0x33, 0x27},  // semicolon
    {nullptr, 0x34, 0x28},  // apostrophe
    {nullptr, 0x35, 0x29},  // grave
    {"shift", 0xE1, 0x2A},
    {nullptr, 0x31, 0x2B},  // backslash
    {"z", 0x1D, 0x2C},
    {"x", 0x1B, 0x2D},
    {"c", 0x06, 0x2E},
    {"v", 0x19, 0x2F},
    {"b", 0x05, 0x30},
    {"n", 0x11, 0x31},
    {"m", 0x10, 0x32},
    {nullptr, 0x36, 0x33},  // comma
    {nullptr, 0x37, 0x34},  // period
    {nullptr, 0x38, 0x35},  // slash
    {nullptr, 0xE5, 0x36},  // rshift
    {nullptr, 0x55, 0x37},  // keypad multiply
    {"alt", 0xE2, 0x38},
    {nullptr, 0xE6, 0x38},  // ralt
    {"space", 0x2C, 0x39},
    {nullptr, 0x39, 0x3A},  // capslock
    {"f1", 0x3A, 0x3B},
    {"f2", 0x3B, 0x3C},
    {"f3", 0x3C, 0x3D},
    {"f4", 0x3D, 0x3E},
    {"f5", 0x3E, 0x3F},
    {"f6", 0x3F, 0x40},
    {"f7", 0x40, 0x41},
    {"f8", 0x41, 0x42},
    {"f9", 0x42, 0x43},
    {"f10", 0x43, 0x44},
    {nullptr, 0x53, 0x45},  // numlockclear
    {nullptr, 0x47, 0x46},  // scrolllock
    {"home", 0x4A, 0x47},
    {nullptr, 0x5F, 0x47},  // keypad 7
    {"up", 0x52, 0x48},
    {nullptr, 0x60, 0x48},  // keypad 8
    {"pgup", 0x4B, 0x49},
    {nullptr, 0x61, 0x49},  // keypad 9
    {nullptr, 0x56, 0x4A},  // keypad minus
    {"left", 0x50, 0x4B},
    {nullptr, 0x5C, 0x4B},  // keypad 4
    {nullptr, 0x5D, 0x4C},  // keypad 5
    {"right", 0x4F, 0x4D},
    {nullptr, 0x5E, 0x4D},  // keypad 6
    {nullptr, 0x57, 0x4E},  // keypad plus
    {"end", 0x4D, 0x4F},
    {nullptr, 0x59, 0x4F},  // keypad 1
    {"down", 0x51, 0x50},
    {nullptr, 0x5A, 0x50},  // keypad 2
    {"pgdn", 0x4E, 0x51},
    {nullptr, 0x5B, 0x51},  // keypad 3
    {"ins", 0x49, 0x52},
    {nullptr, 0x62, 0x52},  // keypad 0
    {"del", 0x4C, 0x53},
    {nullptr, 0x63, 0x53},  // keypad period
    {nullptr, 0x58, 0x1C},  // keypad enter
    {nullptr, 0x54, 0x35},  // keypad divide
    {"f11", 0x44, 0x57},
    {"f12", 0x45, 0x58},
};
// clang-format on

std::string lower(std::string_view text) {
    // Each byte is cast to unsigned char before tolower, because a negative char there is
    // undefined; the result makes names match case-insensitively, so "ESC" finds "esc".
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

}  // namespace

// A linear search by the lowered name; an unknown or empty name gives 0, which callers test for.
uint8_t scan_code_of(std::string_view name) {
    std::string wanted = lower(name);
    for (const key_entry& key : key_table) {
        // The null check must come first: the unnamed entries would otherwise be compared through
        // a null pointer.
        if (key.name && wanted == key.name) return key.make;
    }
    return 0;
}

// The first entry with that usage wins; a right-hand or keypad key gives the same make code as the
// entry it shares it with, as rctrl does with ctrl.
uint8_t scan_code_of_usage(uint16_t usage) {
    for (const key_entry& key : key_table) {
        if (key.usage == usage) return key.make;
    }
    return 0;
}

// A fixed string for the help text, not built from key_table, so a name added to the table is
// accepted but not shown until it is added here too.
const char* key_names_summary() {
    return "esc enter space tab backspace a-z 0-9 f1-f12 up down left right\n"
           "home end pgup pgdn ins del shift ctrl alt minus equals";
}

bool parse_key_script(std::string_view script, std::vector<key_event>& events, std::string& error) {
    std::vector<key_event> parsed;
    std::size_t start = 0;
    while (true) {
        // With no comma left the item runs to the end of the script; otherwise it stops before the
        // comma, so a trailing comma leaves an empty last item.
        std::size_t comma = script.find(',', start);
        std::string_view item =
            script.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::string quoted = "'" + printable(item) + "'";
        // The last @ splits key from time, so "a@b@1" takes "a@b" as its key and is refused as
        // unknown.
        std::size_t at = item.rfind('@');
        // An empty script, a leading or trailing comma, or ",," all give an empty item and fail
        // here.
        if (item.empty()) {
            error = "empty item in '" + printable(script) + "'";
            return false;
        }
        if (at == std::string_view::npos) {
            error = quoted + " has no @SECONDS";
            return false;
        }
        std::string_view key = item.substr(0, at);
        std::string_view time = item.substr(at + 1);
        char action = 0;  // 0: press and release, '+': press, '-': release
        // The + or - is taken off only after the split at @, so "+@1" leaves an empty key, which
        // scan_code_of rejects.
        if (!key.empty() && (key.back() == '+' || key.back() == '-')) {
            action = key.back();
            key.remove_suffix(1);
        }
        uint8_t make = scan_code_of(key);
        if (make == 0) {
            error = quoted + ": unknown key '" + printable(key) + "'";
            return false;
        }
        uint64_t time_ns = 0;
        if (!parse_seconds(time, time_ns)) {
            error = quoted + ": '" + printable(time) + "' is not a time in seconds";
            return false;
        }
        // A plain tap pushes two events, + only the press and - only the release; the release code
        // is the make code with bit 7 set.
        if (action != '-') parsed.push_back({time_ns, make});
        if (action != '+') {
            // A tap's release follows its press by key_tap_ns, while an explicit release keeps its
            // own time.
            uint64_t release_ns = action == '-' ? time_ns : time_ns + key_tap_ns;
            parsed.push_back({release_ns, static_cast<uint8_t>(make | 0x80)});
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // The sort is stable, so events at the same time keep the order the script gave them.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const key_event& a, const key_event& b) { return a.time_ns < b.time_ns; });
    // Appended after what events already holds, without sorting against it: each script is ordered
    // on its own.
    events.insert(events.end(), parsed.begin(), parsed.end());
    return true;
}

}  // namespace host
