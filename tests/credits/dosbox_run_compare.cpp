// Compares a run of CREDITS.COM in DOSBox, recorded frame by frame (DOSBox's
// video capture), with the emulated PC's run of the same program, and tells
// how long DOSBox showed each picture.
//
// After the black pictures of the set-up, DOSBox must show the emulated PC's
// pictures after frames 1, 2, 3 ... in order, each exactly (as
// dosbox::shows compares them, in the capture of either kind of machine),
// up to the frame that Esc or the end of the text ended; then only the end
// may follow: page 0 from its top while main clears it, at most two pictures.
// A picture between two frames' that is neither is wrong (a display start
// taken half old and half new, a page shown while it is drawn), and a frame
// whose picture never came is skipped: both are faults. With --pace, every
// picture of the credits but the last (which the end cuts short) must also
// have stayed on screen exactly two retraces.
//
// usage: dosbox_run_compare FONT_DIRECTORY [--text FILE] [--pace] [--min-frames N | --whole] [--diff DIR]
//                           CAPTURE.avi...
// --text: the credits show that text file, as credits --text shows it.
// Prints how many frames agree, how many pictures stayed for how many
// retraces, the wrong pictures and skipped frames, and the first of each.
// At least N frames must have come, or with --whole every frame of the
// credits but the last (which the end replaces before it is shown).
// --diff DIR writes the first wrong picture and the one expected there as
// DIR/dosbox.png and DIR/emulated.png. Exit status: 0 all holds, 1 it does
// not, 2 bad input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "emulated_run.h"

namespace {

// How many of each kind of fault are described.
const int described = 5;

// DOSBox's pictures matched against the emulated PC's, one at a time.
class run_check {
public:
    run_check(const std::vector<pc::picture>& emulated, std::string diff_dir)
        : emulated_(emulated), diff_dir_(std::move(diff_dir)) {}

    // False with `fault` set when the run cannot be followed further.
    bool next(const dosbox::captured_picture& captured) {
        if (frame_ == 0) {
            if (dosbox::differing_pixels(captured, emulated_[0]) < 0 || dosbox::black(captured))
                return true;  // the text mode before the program, the set-up
            if (!dosbox::shows(captured, emulated_[1])) {
                fault = "the first picture of the credits is not the emulated PC's picture after frame 1 (" +
                        std::to_string(dosbox::differing_pixels(captured, emulated_[1])) + " pixels differ)";
                first_unmatched_ = captured;
                write_diff();
                return false;
            }
            matched(captured, 1);
            return true;
        }
        if (dosbox::differing_pixels(captured, emulated_[0]) < 0) {
            fault = "after frame " + std::to_string(frame_) + ": a picture that is not of the 320x200 mode";
            return false;
        }
        if (has(frame_ + 1) && dosbox::shows(captured, emulated_[frame_ + 1])) {
            matched(captured, frame_ + 1);
        } else if (has(frame_ + 2) && dosbox::shows(captured, emulated_[frame_ + 2])) {
            if (++skipped <= described) std::printf("frame %ld: its picture never came\n", frame_ + 1);
            matched(captured, frame_ + 2);
        } else {
            if (unmatched_.empty()) first_unmatched_ = captured;
            unmatched_.push_back({captured.frames, has(frame_ + 1) ? differing_pixels(captured) : -1});
        }
        return true;
    }

    // After the last picture: what followed the last frame that came is the
    // end.
    void finish() {
        if (unmatched_.size() <= 2) return;
        fault = "after frame " + std::to_string(frame_) + " DOSBox showed " + std::to_string(unmatched_.size()) +
                " pictures that are not the emulated PC's next one";
        if (wrong == 0) write_diff();
    }

    long frames() const { return frame_; }

    std::map<uint64_t, long> held;  // retraces -> pictures of the credits, the last one aside
    long wrong = 0;
    long skipped = 0;
    std::string fault;

private:
    struct unmatched {
        uint64_t retraces;
        long differing;
    };

    bool has(long f) const { return f < static_cast<long>(emulated_.size()); }

    long differing_pixels(const dosbox::captured_picture& captured) const {
        return dosbox::differing_pixels(captured, emulated_[frame_ + 1]);
    }

    void matched(const dosbox::captured_picture& captured, long f) {
        if (!unmatched_.empty() && wrong == 0) write_diff();
        for (const unmatched& u : unmatched_)
            if (++wrong <= described)
                std::printf("after frame %ld: a wrong picture held %llu retraces, %ld pixels off the next frame's\n",
                            frame_, static_cast<unsigned long long>(u.retraces), u.differing);
        unmatched_.clear();
        if (frame_ > 0) count_hold();
        frame_ = f;
        last_held_ = captured.frames;
    }

    void count_hold() {
        if (last_held_ != 2 && ++not_two_ <= described)
            std::printf("picture after frame %ld held %llu retraces\n", frame_,
                        static_cast<unsigned long long>(last_held_));
        ++held[last_held_];
    }

    // The first picture after frame_ that is not the next frame's, and that
    // frame's picture (none when the emulated run has ended).
    void write_diff() const {
        if (diff_dir_.empty()) return;
        dosbox::write_capture_png((diff_dir_ + "/dosbox.png").c_str(), first_unmatched_);
        if (has(frame_ + 1)) dosbox::write_png((diff_dir_ + "/emulated.png").c_str(), emulated_[frame_ + 1]);
    }

    const std::vector<pc::picture>& emulated_;
    std::string diff_dir_;
    long frame_ = 0;  // the frame whose picture came last
    uint64_t last_held_ = 0;
    long not_two_ = 0;
    std::vector<unmatched> unmatched_;  // pictures since that frame's
    dosbox::captured_picture first_unmatched_;
};

int usage() {
    std::fprintf(
        stderr,
        "usage: dosbox_run_compare FONT_DIRECTORY [--text FILE] [--pace] [--min-frames N | --whole] [--diff DIR] "
        "CAPTURE.avi...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string directory = argv[1];
    bool pace = false;
    bool whole = false;
    long min_frames = 1;
    std::string diff_dir, text;
    std::vector<std::string> captures;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--text") == 0 && i + 1 < argc) {
            text = argv[++i];
        } else if (std::strcmp(argv[i], "--pace") == 0) {
            pace = true;
        } else if (std::strcmp(argv[i], "--whole") == 0) {
            whole = true;
        } else if (std::strcmp(argv[i], "--min-frames") == 0 && i + 1 < argc) {
            min_frames = std::atol(argv[++i]);
        } else if (std::strcmp(argv[i], "--diff") == 0 && i + 1 < argc) {
            diff_dir = argv[++i];
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            captures.push_back(argv[i]);
        }
    }
    if (captures.empty()) return usage();

    const std::vector<pc::picture> emulated = test::emulated_run(directory, text);
    if (emulated.size() < 2) {
        std::fprintf(stderr, "dosbox_run_compare: the emulated PC showed no frame of the credits (font in %s?)\n",
                     directory.c_str());
        return 2;
    }
    if (whole) min_frames = static_cast<long>(emulated.size()) - 1;
    run_check check(emulated, diff_dir);
    for (const std::string& path : captures) {
        dosbox::capture_info info;
        std::string error;
        if (!dosbox::read_capture(
                path, [&](const dosbox::captured_picture& c) { return check.next(c); }, info, error)) {
            std::fprintf(stderr, "dosbox_run_compare: %s\n", error.c_str());
            return 2;
        }
        if (!check.fault.empty()) break;
    }
    if (check.fault.empty()) check.finish();

    std::printf("%ld frames of the credits agree, picture for picture\n", check.frames());
    for (const auto& [retraces, pictures] : check.held)
        std::printf("held %llu retraces: %ld pictures\n", static_cast<unsigned long long>(retraces), pictures);
    std::printf("wrong pictures: %ld, frames skipped: %ld\n", check.wrong, check.skipped);

    std::string fault = check.fault;
    long not_two = 0;
    for (const auto& [retraces, pictures] : check.held) not_two += retraces == 2 ? 0 : pictures;
    if (fault.empty() && (check.wrong > 0 || check.skipped > 0))
        fault = "DOSBox showed wrong pictures or skipped frames";
    if (fault.empty() && pace && not_two > 0)
        fault = std::to_string(not_two) + " pictures of the credits were not held exactly two retraces";
    if (fault.empty() && check.frames() < min_frames)
        fault =
            "only " + std::to_string(check.frames()) + " frames, at least " + std::to_string(min_frames) + " expected";
    if (!fault.empty()) {
        std::printf("FAILED: %s\n", fault.c_str());
        return 1;
    }
    if (pace) std::printf("every picture of the credits held exactly two retraces\n");
    return 0;
}
