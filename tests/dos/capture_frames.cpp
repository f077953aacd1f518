// capture_frames: lists the distinct pictures of DOSBox video captures and
// how many frames (retraces) each stayed on screen.
//
//   capture_frames [--png DIR] CAPTURE.avi...
//
// For each file:
//   file PATH WIDTHxHEIGHT indexed|rgb frames N pictures M
//   picture K first F held H hash X      one line per picture, K from 1
//   held H pictures C                    how many pictures were held H frames
// --png DIR writes every 320x200 indexed picture as DIR/NAME_K.png (NAME: the
// file's name without .avi), indexed with the DAC colours widened as DOSBox
// widens them. Exit status 0, or 1 with a message naming the file and the
// fault.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "capture.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: capture_frames [--png DIR] CAPTURE.avi...\n");
    return 1;
}

std::string stem(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

int main(int argc, char** argv) {
    std::string png_dir;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0) {
            if (++i == argc) return usage();
            png_dir = argv[i];
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) return usage();

    for (const std::string& path : files) {
        std::vector<std::string> lines;
        std::map<uint64_t, uint64_t> held;
        std::string error;
        bool written = true;
        dosbox::capture_info info;
        auto each = [&](const dosbox::captured_picture& captured) {
            uint64_t number = lines.size() + 1;
            char line[128];
            std::snprintf(line, sizeof line, "picture %" PRIu64 " first %" PRIu64 " held %" PRIu64 " hash %016" PRIx64,
                          number, captured.first, captured.frames, dosbox::picture_hash(captured));
            lines.push_back(line);
            ++held[captured.frames];
            pc::picture p;
            if (!png_dir.empty() && dosbox::to_picture(captured, p)) {
                std::string png = png_dir + "/" + stem(path) + "_" + std::to_string(number) + ".png";
                if (!dosbox::write_png(png.c_str(), p)) {
                    error = png + ": cannot write";
                    written = false;
                    return false;
                }
            }
            return true;
        };
        if (!dosbox::read_capture(path, each, info, error) || !written) {
            std::fprintf(stderr, "capture_frames: %s\n", error.c_str());
            return 1;
        }
        std::printf("file %s %dx%d %s frames %" PRIu64 " pictures %" PRIu64 "\n", path.c_str(), info.width, info.height,
                    info.indexed ? "indexed" : "rgb", info.frames, info.pictures);
        for (const std::string& line : lines) std::printf("%s\n", line.c_str());
        for (const auto& [frames, count] : held) std::printf("held %" PRIu64 " pictures %" PRIu64 "\n", frames, count);
    }
    return 0;
}
