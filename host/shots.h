// --shot: saves the picture shown at given virtual times. The picture shown
// at time T is the last one scanned out at or before T (the first one when T
// comes before any picture), so a shot is decided when the next picture
// arrives or when the machine stops.
#ifndef HOST_SHOTS_H
#define HOST_SHOTS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hw/pc/machine_types.h"

namespace host {

// --shot SECONDS:FILE.png
struct shot_request {
    uint64_t time_ns;
    std::string path;
};

class shot_taker {
public:
    explicit shot_taker(std::vector<shot_request> shots);

    bool empty() const { return pending_.empty(); }

    // The sink: takes every picture in time order.
    void add(const pc::picture& p);

    // The machine stopped at `end_ns`: shots up to then show the last
    // picture; later ones are not taken.
    void finish(uint64_t end_ns);

    // Files that could not be written (each message names the file).
    const std::vector<std::string>& errors() const { return errors_; }
    // Shots after the end of the run, one message each.
    const std::vector<std::string>& not_taken() const { return not_taken_; }

private:
    void save(const shot_request& shot, const pc::picture& p);

    std::vector<shot_request> pending_;  // latest time first, so the next is at the back
    std::unique_ptr<pc::picture> last_;  // the picture on the screen now
    std::vector<std::string> errors_;
    std::vector<std::string> not_taken_;
};

}  // namespace host

#endif
