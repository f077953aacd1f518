// --record FILE: every displayed picture into a file of the kind its name
// asks for (record_format_of, options.h): FILE.gif exact and lossless
// (gif_recorder.h), FILE.mp4 or FILE.webm a video to share
// (video_recorder.h). The run drives either through this interface. The
// file is written whole or not at all (util/output_file.h): the path keeps
// what it held until finish() succeeds.
#ifndef HOST_RECORDER_H
#define HOST_RECORDER_H

#include <cstdint>
#include <memory>
#include <string>

#include "hw/pc/machine_types.h"

namespace host {

// The kinds of file: an exact GIF, or a video to share.
enum class record_format { none, gif, mp4, webm };

class recorder {
public:
    virtual ~recorder() = default;
    // Opens the file; false with an error naming the file and the reason
    // when it cannot.
    virtual bool open(const std::string& path, std::string& error) = 0;
    // The sink: pictures in time order.
    virtual void add(const pc::picture& p) = 0;
    // The first write fault, naming the file and the reason; empty while
    // there is none. Nothing more is written after it.
    virtual const std::string& fault() const = 0;
    // The machine stopped at `end_ns`: the file is completed and put in
    // place. False with the first write fault; then the path keeps what it
    // held.
    virtual bool finish(uint64_t end_ns, std::string& error) = 0;
    // Frames written so far, for the progress line.
    virtual uint64_t frames() const = 0;
};

}  // namespace host

#endif
