#include "host/recorder.h"

#include <utility>

#include "host/gif_recorder.h"
#include "host/video_recorder.h"

namespace host {

namespace {

// A recorder of either kind behind the one interface.
template <class Kind>
class recorder_of : public recorder {
public:
    template <class... Arguments>
    explicit recorder_of(Arguments&&... arguments) : kind_(std::forward<Arguments>(arguments)...) {}

    bool open(const std::string& path, std::string& error) override { return kind_.open(path, error); }
    void add(const pc::picture& p) override { kind_.add(p); }
    const std::string& fault() const override { return kind_.fault(); }
    bool finish(uint64_t end_ns, std::string& error) override { return kind_.finish(end_ns, error); }
    uint64_t frames() const override { return kind_.frames(); }

private:
    Kind kind_;
};

}  // namespace

std::unique_ptr<recorder> make_recorder(record_format format) {
    if (format == record_format::gif) return std::make_unique<recorder_of<gif_recorder>>();
    return std::make_unique<recorder_of<video_recorder>>(format);
}

}  // namespace host
