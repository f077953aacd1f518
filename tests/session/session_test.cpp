// A run as every front end makes it: the keyboard's keys held at least a
// tap's length, and the options of a run read with the same words for the
// window's command line and the page's URL.
#include <gtest/gtest.h>

#include <vector>

#include "session/keyboard.h"
#include "session/run_options.h"

namespace {

constexpr uint64_t ms = 1000000;

// The bytes that reach the keyboard until `until_ns`, each with the time the
// BIOS took it.
std::vector<frontend::key_event> arrivals(pc::machine& m, uint64_t until_ns) {
    std::vector<frontend::key_event> bytes;
    while (m.now_ns() < until_ns) {
        m.idle();
        for (uint8_t byte : m.bios.keyboard_buffer) bytes.push_back({m.now_ns(), byte});
        m.bios.keyboard_buffer.clear();
    }
    return bytes;
}

TEST(keyboard_keys, every_press_is_held_a_tap_at_least) {
    pc::machine m;
    frontend::keyboard_keys keys;
    keys.press(m, 0x1E, false);
    keys.release(m, 0x1E);  // at once: held a tap anyway
    std::vector<frontend::key_event> bytes = arrivals(m, 100 * ms);
    keys.press(m, 0x30, false);
    std::vector<frontend::key_event> more = arrivals(m, 180 * ms);
    keys.press(m, 0x30, true);  // the typematic's repeat does not start the press again
    keys.release(m, 0x30);      // held longer than a tap: released now
    const uint64_t released_ns = m.now_ns();
    keys.tap(m, 0x01);
    bytes.insert(bytes.end(), more.begin(), more.end());
    more = arrivals(m, 400 * ms);
    bytes.insert(bytes.end(), more.begin(), more.end());

    ASSERT_EQ(bytes.size(), 7u);
    const uint8_t order[] = {0x1E, 0x9E, 0x30, 0x30, 0xB0, 0x01, 0x81};
    for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i].scan_code, order[i]) << "byte " << i;
    // Pressed at 0 and released at once; pressed at 100 ms, released at
    // 180 ms; tapped then.
    EXPECT_GE(bytes[1].time_ns, frontend::key_tap_ns);
    EXPECT_LT(bytes[4].time_ns - released_ns, 1 * ms);
    EXPECT_GE(bytes[6].time_ns, released_ns + frontend::key_tap_ns);
}

TEST(run_options, are_read_with_the_same_words_for_every_front_end) {
    const struct {
        const char* name;
        const char* value;
        std::string fault;
    } seconds[] = {
        {"--seconds", "2.5", ""},
        {"--seconds", "0", "--seconds: '0' is not above 0"},
        {"seconds", "soon", "seconds: 'soon' is not a time in seconds"},
        {"seconds", "1\x1b[2J", "seconds: '1\\x1B[2J' is not a time in seconds"},
        // Every digit read, each time judged by the range.
        {"seconds", "999999999.999999999000", ""},
        {"seconds", "0001000000000", "seconds: '0001000000000' is not a time below 1,000,000,000 seconds"},
        {"seconds", "99999999999999999999999",
         "seconds: '99999999999999999999999' is not a time below 1,000,000,000 seconds"},
        {"seconds", "1.0000000001", "seconds: '1.0000000001' is not a time in whole nanoseconds"},
    };
    for (const auto& c : seconds) {
        uint64_t ns = 0;
        EXPECT_EQ(frontend::read_power_off(c.name, c.value, ns), c.fault) << c.value;
    }
    std::vector<frontend::key_event> keys;
    EXPECT_EQ(frontend::read_key_script("keys", "esc@1", keys), "");
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(frontend::read_key_script("--keys", "hyper@1", keys), "--keys: 'hyper@1': unknown key 'hyper'");
}

}  // namespace
