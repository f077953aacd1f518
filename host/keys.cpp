#include "host/keys.h"

#include <algorithm>
#include <cctype>

#include "host/printable.h"
#include "host/seconds.h"

namespace host {

namespace {

struct named_key {
    const char* name;
    uint8_t make;
};

// Scan code set 1, as the keyboard controller hands it to port 60h.
constexpr named_key named_keys[] = {
    {"esc", 0x01},   {"1", 0x02},     {"2", 0x03},     {"3", 0x04},      {"4", 0x05},
    {"5", 0x06},     {"6", 0x07},     {"7", 0x08},     {"8", 0x09},      {"9", 0x0A},
    {"0", 0x0B},     {"minus", 0x0C}, {"equals", 0x0D}, {"backspace", 0x0E}, {"tab", 0x0F},
    {"q", 0x10},     {"w", 0x11},     {"e", 0x12},     {"r", 0x13},      {"t", 0x14},
    {"y", 0x15},     {"u", 0x16},     {"i", 0x17},     {"o", 0x18},      {"p", 0x19},
    {"enter", 0x1C}, {"ctrl", 0x1D},  {"a", 0x1E},     {"s", 0x1F},      {"d", 0x20},
    {"f", 0x21},     {"g", 0x22},     {"h", 0x23},     {"j", 0x24},      {"k", 0x25},
    {"l", 0x26},     {"shift", 0x2A}, {"z", 0x2C},     {"x", 0x2D},      {"c", 0x2E},
    {"v", 0x2F},     {"b", 0x30},     {"n", 0x31},     {"m", 0x32},      {"alt", 0x38},
    {"space", 0x39}, {"f1", 0x3B},    {"f2", 0x3C},    {"f3", 0x3D},     {"f4", 0x3E},
    {"f5", 0x3F},    {"f6", 0x40},    {"f7", 0x41},    {"f8", 0x42},     {"f9", 0x43},
    {"f10", 0x44},   {"home", 0x47},  {"up", 0x48},    {"pgup", 0x49},   {"left", 0x4B},
    {"right", 0x4D}, {"end", 0x4F},   {"down", 0x50},  {"pgdn", 0x51},   {"ins", 0x52},
    {"del", 0x53},   {"f11", 0x57},   {"f12", 0x58},
};

std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

}  // namespace

uint8_t scan_code_of(std::string_view name) {
    std::string wanted = lower(name);
    for (const named_key& key : named_keys) {
        if (wanted == key.name) return key.make;
    }
    return 0;
}

const char* key_names_summary() {
    return "esc enter space tab backspace a-z 0-9 f1-f12 up down left right\n"
           "home end pgup pgdn ins del shift ctrl alt minus equals";
}

bool parse_key_script(std::string_view script, std::vector<key_event>& events, std::string& error) {
    std::vector<key_event> parsed;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = script.find(',', start);
        std::string_view item = script.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                      : comma - start);
        std::string quoted = "'" + printable(item) + "'";
        std::size_t at = item.rfind('@');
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
        if (action != '-') parsed.push_back({time_ns, make});
        if (action != '+') {
            uint64_t release_ns = action == '-' ? time_ns : time_ns + key_tap_ns;
            parsed.push_back({release_ns, static_cast<uint8_t>(make | 0x80)});
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const key_event& a, const key_event& b) { return a.time_ns < b.time_ns; });
    events.insert(events.end(), parsed.begin(), parsed.end());
    return true;
}

}  // namespace host
