// The window's pacing on a fake wall clock: virtual time never runs ahead of
// it, a long lag is forgiven rather than caught up at full speed, and a
// pause stops virtual time.
#include <gtest/gtest.h>

#include "session/pacer.h"

namespace {

constexpr uint64_t ms = 1000000;

struct fake_clock {
    uint64_t now = 1000 * ms;
    uint64_t slept = 0;
    // A sleep that ends early the first time, as a signal can make it.
    bool wake_early = false;
    frontend::pacer make() {
        return frontend::pacer([this] { return now; },
                               [this](uint64_t ns) {
                                   uint64_t part = wake_early ? ns / 2 : ns;
                                   wake_early = false;
                                   now += part;
                                   slept += part;
                               });
    }
};

TEST(pacer, waits_for_the_wall_clock_even_when_a_sleep_ends_early) {
    fake_clock wall;
    frontend::pacer pacer = wall.make();
    pacer.start();
    wall.now += 3 * ms;  // the host worked 3 ms
    wall.wake_early = true;
    pacer.wait_until(14 * ms);
    EXPECT_EQ(wall.now, 1014 * ms);
    wall.now += 20 * ms;  // behind by 20 ms: no sleep
    pacer.wait_until(28 * ms);
    EXPECT_EQ(wall.slept, 11 * ms);
}

TEST(pacer, forgives_a_long_lag) {
    fake_clock wall;
    frontend::pacer pacer = wall.make();
    pacer.start();
    wall.now += 2000 * ms;  // the host stalled for 2 s
    pacer.wait_until(100 * ms);
    EXPECT_EQ(wall.slept, 0u);
    // Virtual time now lags by the largest lag allowed, no more: the next
    // step waits for its full length once that lag is used up.
    uint64_t before = wall.now;
    pacer.wait_until(100 * ms + frontend::pacer::max_lag_ns + 14 * ms);
    EXPECT_EQ(wall.now - before, 14 * ms);
}

TEST(pacer, a_pause_stops_virtual_time_without_catching_up_after) {
    fake_clock wall;
    frontend::pacer pacer = wall.make();
    pacer.start();
    pacer.wait_until(10 * ms);
    pacer.pause();
    wall.now += 60000 * ms;  // a minute paused
    pacer.resume();
    uint64_t before = wall.now;
    pacer.wait_until(25 * ms);  // 15 ms on: a full 15 ms of waiting
    EXPECT_EQ(wall.now - before, 15 * ms);
    pacer.resume();  // resuming twice changes nothing
    pacer.wait_until(30 * ms);
    EXPECT_EQ(wall.now - before, 20 * ms);
}

}  // namespace
