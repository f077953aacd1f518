/*
 * Maps key names, USB HID usages and browser codes to scan code set 1 make codes from one table,
 * and turns a key script into timed make and break bytes. Each lookup scans the table in order and
 * returns the first match. A row with a null name can be reached only through a host key.
 * parse_key_script checks every item with scan_code_of and parse_seconds. It adds to the caller's
 * vector only after all items have parsed, so a fault leaves that vector unchanged.
 */
#include "session/keys.h"

#include <algorithm>
#include <cctype>

#include "session/seconds.h"
#include "util/printable.h"

namespace frontend {

namespace {

// Every key the machine's keyboard knows: its name in key scripts (null for
// a second host key of the same make code), the host key as its USB HID
// keyboard usage (what SDL's scancodes are), its scan code set 1 make code
// as the keyboard controller hands it to port 60h, and the same host key as
// a browser names it (KeyboardEvent.code, the web page's keys).
struct key_entry {
    // Null keeps scan_code_of from matching this row, so the script names are exactly those
    // key_names_summary lists.
    const char* name;
    uint16_t usage;
    // Every make code is nonzero and below 80h, so 0 can mean "unknown" and make | 80h is always
    // its break code.
    uint8_t make;
    const char* browser_code;
};
// clang-format off
constexpr key_entry key_table[] = {
    {"esc", 0x29, 0x01, "Escape"},
    {"1", 0x1E, 0x02, "Digit1"},
    {"2", 0x1F, 0x03, "Digit2"},
    {"3", 0x20, 0x04, "Digit3"},
    {"4", 0x21, 0x05, "Digit4"},
    {"5", 0x22, 0x06, "Digit5"},
    {"6", 0x23, 0x07, "Digit6"},
    {"7", 0x24, 0x08, "Digit7"},
    {"8", 0x25, 0x09, "Digit8"},
    {"9", 0x26, 0x0A, "Digit9"},
    {"0", 0x27, 0x0B, "Digit0"},
    {"minus", 0x2D, 0x0C, "Minus"},
    {"equals", 0x2E, 0x0D, "Equal"},
    {"backspace", 0x2A, 0x0E, "Backspace"},
    {"tab", 0x2B, 0x0F, "Tab"},
    {"q", 0x14, 0x10, "KeyQ"},
    {"w", 0x1A, 0x11, "KeyW"},
    {"e", 0x08, 0x12, "KeyE"},
    {"r", 0x15, 0x13, "KeyR"},
    {"t", 0x17, 0x14, "KeyT"},
    {"y", 0x1C, 0x15, "KeyY"},
    {"u", 0x18, 0x16, "KeyU"},
    {"i", 0x0C, 0x17, "KeyI"},
    {"o", 0x12, 0x18, "KeyO"},
    {"p", 0x13, 0x19, "KeyP"},
    {nullptr, 0x2F, 0x1A, "BracketLeft"},  // leftbracket
    {nullptr, 0x30, 0x1B, "BracketRight"},  // rightbracket
    {"enter", 0x28, 0x1C, "Enter"},
    {"ctrl", 0xE0, 0x1D, "ControlLeft"},
    {nullptr, 0xE4, 0x1D, "ControlRight"},  // rctrl
    {"a", 0x04, 0x1E, "KeyA"},
    {"s", 0x16, 0x1F, "KeyS"},
    {"d", 0x07, 0x20, "KeyD"},
    {"f", 0x09, 0x21, "KeyF"},
    {"g", 0x0A, 0x22, "KeyG"},
    {"h", 0x0B, 0x23, "KeyH"},
    {"j", 0x0D, 0x24, "KeyJ"},
    {"k", 0x0E, 0x25, "KeyK"},
    {"l", 0x0F, 0x26, "KeyL"},
    {nullptr, 0x33, 0x27, "Semicolon"},  // semicolon
    {nullptr, 0x34, 0x28, "Quote"},  // apostrophe
    {nullptr, 0x35, 0x29, "Backquote"},  // grave
    {"shift", 0xE1, 0x2A, "ShiftLeft"},
    {nullptr, 0x31, 0x2B, "Backslash"},  // backslash
    {"z", 0x1D, 0x2C, "KeyZ"},
    {"x", 0x1B, 0x2D, "KeyX"},
    {"c", 0x06, 0x2E, "KeyC"},
    {"v", 0x19, 0x2F, "KeyV"},
    {"b", 0x05, 0x30, "KeyB"},
    {"n", 0x11, 0x31, "KeyN"},
    {"m", 0x10, 0x32, "KeyM"},
    {nullptr, 0x36, 0x33, "Comma"},  // comma
    {nullptr, 0x37, 0x34, "Period"},  // period
    {nullptr, 0x38, 0x35, "Slash"},  // slash
    {nullptr, 0xE5, 0x36, "ShiftRight"},  // rshift
    {nullptr, 0x55, 0x37, "NumpadMultiply"},  // keypad multiply
    {"alt", 0xE2, 0x38, "AltLeft"},
    {nullptr, 0xE6, 0x38, "AltRight"},  // ralt
    {"space", 0x2C, 0x39, "Space"},
    {nullptr, 0x39, 0x3A, "CapsLock"},  // capslock
    {"f1", 0x3A, 0x3B, "F1"},
    {"f2", 0x3B, 0x3C, "F2"},
    {"f3", 0x3C, 0x3D, "F3"},
    {"f4", 0x3D, 0x3E, "F4"},
    {"f5", 0x3E, 0x3F, "F5"},
    {"f6", 0x3F, 0x40, "F6"},
    {"f7", 0x40, 0x41, "F7"},
    {"f8", 0x41, 0x42, "F8"},
    {"f9", 0x42, 0x43, "F9"},
    {"f10", 0x43, 0x44, "F10"},
    {nullptr, 0x53, 0x45, "NumLock"},  // numlockclear
    {nullptr, 0x47, 0x46, "ScrollLock"},  // scrolllock
    {"home", 0x4A, 0x47, "Home"},
    {nullptr, 0x5F, 0x47, "Numpad7"},  // keypad 7
    {"up", 0x52, 0x48, "ArrowUp"},
    {nullptr, 0x60, 0x48, "Numpad8"},  // keypad 8
    {"pgup", 0x4B, 0x49, "PageUp"},
    {nullptr, 0x61, 0x49, "Numpad9"},  // keypad 9
    {nullptr, 0x56, 0x4A, "NumpadSubtract"},  // keypad minus
    {"left", 0x50, 0x4B, "ArrowLeft"},
    {nullptr, 0x5C, 0x4B, "Numpad4"},  // keypad 4
    {nullptr, 0x5D, 0x4C, "Numpad5"},  // keypad 5
    {"right", 0x4F, 0x4D, "ArrowRight"},
    {nullptr, 0x5E, 0x4D, "Numpad6"},  // keypad 6
    {nullptr, 0x57, 0x4E, "NumpadAdd"},  // keypad plus
    {"end", 0x4D, 0x4F, "End"},
    {nullptr, 0x59, 0x4F, "Numpad1"},  // keypad 1
    {"down", 0x51, 0x50, "ArrowDown"},
    {nullptr, 0x5A, 0x50, "Numpad2"},  // keypad 2
    {"pgdn", 0x4E, 0x51, "PageDown"},
    {nullptr, 0x5B, 0x51, "Numpad3"},  // keypad 3
    {"ins", 0x49, 0x52, "Insert"},
    {nullptr, 0x62, 0x52, "Numpad0"},  // keypad 0
    {"del", 0x4C, 0x53, "Delete"},
    {nullptr, 0x63, 0x53, "NumpadDecimal"},  // keypad period
    {nullptr, 0x58, 0x1C, "NumpadEnter"},  // keypad enter
    {nullptr, 0x54, 0x35, "NumpadDivide"},  // keypad divide
    {"f11", 0x44, 0x57, "F11"},
    {"f12", 0x45, 0x58, "F12"},
};
// clang-format on

std::string lower(std::string_view text) {
    std::string result(text);
    // The cast to unsigned char keeps tolower away from negative values.
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

}  // namespace

uint8_t scan_code_of(std::string_view name) {
    // Table names are all lower case, so lowering the request once makes "ESC" and "Esc" match.
    std::string wanted = lower(name);
    for (const key_entry& key : key_table) {
        if (key.name && wanted == key.name) return key.make;
    }
    // An empty or unknown name gets here; parse_key_script takes 0 as "unknown key".
    return 0;
}

uint8_t scan_code_of_usage(uint16_t usage) {
    for (const key_entry& key : key_table) {
        // Several usages share a make code: Home (4Ah) and keypad 7 (5Fh) both give 47h.
        if (key.usage == usage) return key.make;
    }
    return 0;
}

std::vector<browser_key> browser_keys() {
    std::vector<browser_key> keys;
    // Rows without a script name are included, so the page also gets the right-hand modifiers and
    // the keypad. Each code is a string literal, so the vector can outlive this call.
    for (const key_entry& key : key_table) keys.push_back({key.browser_code, key.make});
    return keys;
}

const char* key_names_summary() {
    return "esc enter space tab backspace a-z 0-9 f1-f12 up down left right\n"
           "home end pgup pgdn ins del shift ctrl alt minus equals";
}

bool parse_key_script(std::string_view script, std::vector<key_event>& events, std::string& error) {
    std::vector<key_event> parsed;
    std::size_t start = 0;
    while (true) {
        // An empty script, a trailing comma or ",," yields an empty item, which is refused below.
        std::size_t comma = script.find(',', start);
        std::string_view item =
            script.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::string quoted = "'" + printable(item) + "'";
        // The last '@' splits the item, so "a@b@1" leaves the key "a@b", which is reported as
        // unknown.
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
        // "+@1" leaves an empty key, which scan_code_of rejects. A key named "-" must be written
        // "minus".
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
        const seconds_fault fault = parse_seconds(time, time_ns);
        if (fault != seconds_fault::none) {
            error = quoted + ": '" + printable(time) + "' " + seconds_fault_text(fault);
            return false;
        }
        if (action != '-') parsed.push_back({time_ns, make});
        if (action != '+') {
            // A bare release happens at its own time; a named key is released one tap after its
            // press.
            uint64_t release_ns = action == '-' ? time_ns : time_ns + key_tap_ns;
            parsed.push_back({release_ns, static_cast<uint8_t>(make | 0x80)});
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // The stable sort keeps script order among equal times, so "a-@1,a+@1" releases before it
    // presses. Only this script's bytes are sorted; events already in the vector are not merged
    // with them.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const key_event& a, const key_event& b) { return a.time_ns < b.time_ns; });
    events.insert(events.end(), parsed.begin(), parsed.end());
    return true;
}

}  // namespace frontend
