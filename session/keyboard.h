// Keys from a keyboard, the window's or the page's, for the machine at its
// current time.
#ifndef SESSION_KEYBOARD_H
#define SESSION_KEYBOARD_H

#include <cstdint>
#include <map>

#include "hw/pc/machine.h"

namespace frontend {

// Events come in batches, so a short press may come with its release: the
// machine sees every press held for at least key_tap_ns, like a tap of a
// key script.
class keyboard_keys {
public:
    // A held key repeats its make code, as the keyboard's typematic does;
    // `repeat` says that this is such a repeat.
    void press(pc::machine& m, uint8_t make, bool repeat);
    void release(pc::machine& m, uint8_t make);
    // A press and its release a tap later.
    void tap(pc::machine& m, uint8_t make);

private:
    std::map<uint8_t, uint64_t> pressed_at_;  // make code -> virtual time of its press
};

}  // namespace frontend

#endif
