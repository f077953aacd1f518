// Keys for the emulated keyboard: names, SDL keys and browser keys to PC/XT
// scan code set 1 (make code; the break code is make | 80h) from one table,
// and the --keys script.
// Only single-byte codes: the arrows and the editing keys are the XT keypad
// codes, as an XT keyboard sends them, without the E0h prefix of later
// keyboards.
#ifndef SESSION_KEYS_H
#define SESSION_KEYS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

// One byte that reaches the keyboard controller at a virtual time.
struct key_event {
    uint64_t time_ns;
    uint8_t scan_code;

    bool operator==(const key_event& other) const { return time_ns == other.time_ns && scan_code == other.scan_code; }
};

// How long a key of the script is held when it is only named ("esc@2.5").
constexpr uint64_t key_tap_ns = 50000000;

// Make code of a key name (case ignored): esc, enter, space, tab, backspace,
// a-z, 0-9, f1-f12, up, down, left, right, home, end, pgup, pgdn, ins, del,
// shift, ctrl, alt, minus, equals. 0 for an unknown name.
uint8_t scan_code_of(std::string_view name);
// Make code of a host key given as its USB HID keyboard usage (an SDL
// scancode); 0 for a key the machine's keyboard does not have.
uint8_t scan_code_of_usage(uint16_t usage);
// Every host key a browser names (KeyboardEvent.code: "KeyA", "ArrowUp")
// that the keyboard has, with its make code: the web page's keys.
struct browser_key {
    const char* code;
    uint8_t make;
};
std::vector<browser_key> browser_keys();

// The names scan_code_of knows, for the help text: two lines.
const char* key_names_summary();

// Reads a script "KEY@SECONDS,KEY+@SECONDS,KEY-@SECONDS": a named key is
// pressed and released key_tap_ns later, "+" presses it only, "-" releases it
// only. Appends the bytes in time order (the script's order among equal
// times). On a fault returns false and says which item and why.
bool parse_key_script(std::string_view script, std::vector<key_event>& events, std::string& error);

}  // namespace frontend

#endif
