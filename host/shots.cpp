/*
 * Settles each --shot as pictures arrive: add() saves every request the new picture's time has
 * passed, with the picture shown until then, and finish() settles the rest at the stop time,
 * collecting write faults and untaken shots as messages.
 */
#include "host/shots.h"

#include <algorithm>

#include "host/png_shot.h"
#include "session/seconds.h"
#include "util/printable.h"

namespace host {

shot_taker::shot_taker(std::vector<shot_request> shots) : pending_(std::move(shots)) {
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const shot_request& a, const shot_request& b) { return a.time_ns > b.time_ns; });
}

void shot_taker::save(const shot_request& shot, const pc::picture& p) {
    std::string error;
    if (!write_png(shot.path, p, error)) errors_.push_back(error);
}

void shot_taker::add(const pc::picture& p) {
    while (!pending_.empty() && pending_.back().time_ns < p.time_ns) {
        // With no earlier picture, the new one is used: a shot at 0 s with the first picture at
        // 0.03 s saves that first picture.
        save(pending_.back(), last_ ? *last_ : p);
        pending_.pop_back();
    }
    // No shot is left, so the kept copy is dropped and later pictures are not copied.
    if (pending_.empty()) {
        last_.reset();
        return;
    }
    if (!last_) last_ = std::make_unique<pc::picture>();
    *last_ = p;
}

void shot_taker::finish(uint64_t end_ns) {
    while (!pending_.empty()) {
        const shot_request& shot = pending_.back();
        if (shot.time_ns <= end_ns && last_) {
            save(shot, *last_);
        } else {
            not_taken_.push_back("--shot " + frontend::format_seconds(shot.time_ns) + ":" +
                                 frontend::shown_path(shot.path) + ": not taken, the machine stopped at " +
                                 frontend::format_seconds(end_ns) + " s" +
                                 (last_ ? "" : " before showing any picture"));
        }
        pending_.pop_back();
    }
    last_.reset();
}

}  // namespace host
