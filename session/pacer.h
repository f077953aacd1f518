// Real time for the window: virtual time never runs ahead of the wall clock.
// wait_until(t) sleeps until the wall clock has reached virtual time t. When
// the host falls behind (a slow host, a window being dragged) the virtual
// clock lags; a lag beyond `max_lag_ns` is forgiven instead of being caught
// up at full speed.
#ifndef SESSION_PACER_H
#define SESSION_PACER_H

#include <cstdint>
#include <functional>

namespace frontend {

class pacer {
public:
    using clock_fn = std::function<uint64_t()>;  // wall clock in ns
    using sleep_fn = std::function<void(uint64_t ns)>;

    static constexpr uint64_t max_lag_ns = 100000000;

    // The steady clock and the thread's sleep.
    pacer();
    pacer(clock_fn clock, sleep_fn sleep);

    // Virtual time 0 is now (the machine powers on); the first wait_until
    // starts the clock otherwise.
    void start();

    void wait_until(uint64_t virtual_ns);

    // Between pause() and resume() the wall clock does not count: virtual
    // time stands still and goes on from there, without catching up.
    void pause();
    void resume();

private:
    clock_fn clock_;
    sleep_fn sleep_;
    bool started_ = false;
    uint64_t origin_ns_ = 0;  // wall-clock time of virtual time 0
    bool paused_ = false;
    uint64_t paused_at_ns_ = 0;
};

}  // namespace frontend

#endif
