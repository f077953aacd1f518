/*
 * Picks the window's whole scale from the usable desktop, the requested scale and a default limit.
 */
#include "host/window_fit.h"

#include <algorithm>

namespace host {

fitted_scale fit_scale(int usable_width, int usable_height, int requested, int default_limit) {
    if (usable_width <= 0 || usable_height <= 0) return {requested ? requested : default_limit, false};
    // 1366x768 gives min(4, 3) = 3; a desktop under 320x240 still gives 1.
    int largest = std::max(1, std::min(usable_width / 320, usable_height / 240));
    if (requested == 0) return {std::min(largest, default_limit), false};
    if (requested <= largest) return {requested, false};
    return {largest, true};
}

}  // namespace host
