/*
 * Paces virtual time against a wall clock through one origin: wait_until sleeps until origin plus
 * t. pause/resume and lag forgiveness only move that origin forward. The clock and sleep functions
 * are passed in, and the default constructor binds the steady clock and the thread's sleep.
 */
#include "session/pacer.h"

#include <chrono>
#include <thread>

namespace frontend {

pacer::pacer()
    : pacer(
          [] {
              // The steady clock does not jump when the system time is changed.
              return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count());
          },
          [](uint64_t ns) { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }) {}

pacer::pacer(clock_fn clock, sleep_fn sleep) : clock_(std::move(clock)), sleep_(std::move(sleep)) {}

void pacer::start() {
    started_ = true;
    origin_ns_ = clock_();
}

void pacer::wait_until(uint64_t virtual_ns) {
    if (!started_) start();
    uint64_t now = clock_();
    uint64_t due = origin_ns_ + virtual_ns;
    if (now < due) {
        sleep_(due - now);
        // Sleeps may end early; never go on before the wall clock is there.
        while ((now = clock_()) < due) sleep_(due - now);
    } else if (now - due > max_lag_ns) {
        // For example, 250 ms behind with a 100 ms limit moves the origin 150 ms, leaving 100 ms
        // to be caught up at full speed.
        origin_ns_ += now - due - max_lag_ns;
    }
}

void pacer::pause() {
    if (paused_) return;
    paused_ = true;
    paused_at_ns_ = clock_();
}

void pacer::resume() {
    if (!paused_) return;
    paused_ = false;
    // The paused span is added to the origin, so virtual time goes on from where it stopped.
    origin_ns_ += clock_() - paused_at_ns_;
}

}  // namespace frontend
