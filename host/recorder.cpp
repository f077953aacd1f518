/*
 * Picks the recorder for a format: a gif_recorder for gif, a video_recorder given the format for
 * any other.
 */
#include "host/recorder.h"

#include "host/gif_recorder.h"
#include "host/video_recorder.h"

namespace host {

std::unique_ptr<recorder> make_recorder(record_format format) {
    if (format == record_format::gif) return std::make_unique<gif_recorder>();
    return std::make_unique<video_recorder>(format);
}

}  // namespace host
