// Keys from a keyboard. See keyboard.h.
#include "session/keyboard.h"

#include <algorithm>

#include "session/keys.h"

namespace frontend {

void keyboard_keys::press(pc::machine& m, uint8_t make, bool repeat) {
    m.key_at(m.now_ns(), make);
    // Repeats keep the first press's time, so the hold is measured from when the key went down.
    if (!repeat) pressed_at_[make] = m.now_ns();
}

void keyboard_keys::release(pc::machine& m, uint8_t make) {
    // The break code is sent no earlier than one tap after the press; a key never pressed counts
    // from time 0.
    m.key_at(std::max(m.now_ns(), pressed_at_[make] + key_tap_ns), static_cast<uint8_t>(make | 0x80));
}

void keyboard_keys::tap(pc::machine& m, uint8_t make) {
    press(m, make, false);
    release(m, make);
}

}  // namespace frontend
