// The window's size on the desktop: the largest whole scale of the 4:3
// frame (320 x 240) that fits the usable desktop area, so that the title
// bar stays within reach.
#ifndef HOST_WINDOW_FIT_H
#define HOST_WINDOW_FIT_H

namespace host {

constexpr int default_scale = 3;  // the largest scale the window takes unless --scale asks
constexpr int max_scale = 10;     // the largest --scale

struct fitted_scale {
    int scale;
    bool reduced;  // the requested scale did not fit
};

// `requested` is --scale, 0 when not given: then the largest scale that
// fits, `default_limit` at most. A requested scale that does not fit is
// reduced to the largest that does. Never below 1, whatever the desktop;
// an unknown desktop (width or height 0) takes the scale as asked.
fitted_scale fit_scale(int usable_width, int usable_height, int requested, int default_limit);

}  // namespace host

#endif
