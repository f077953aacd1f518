// Writes a bootable 1.44 MB floppy image (util/floppy_image.h): the boot
// sector and the loader given, and the files given as ordinary files of the
// root directory, each named as its file in capitals (8.3).
//
//   make_floppy OUTPUT.img BOOT_SECTOR LOADER FILE...
//
// The image is written whole or not at all.
#include <cstdio>
#include <string>
#include <vector>

#include "util/floppy_image.h"
#include "util/input_file.h"
#include "util/output_file.h"

namespace {

// The most bytes a file on the disk can have.
const std::size_t DISK_BYTES = 2880 * 512;

bool read_input(const std::string& path, std::string& bytes, std::string& error) {
    std::FILE* file = frontend::open_input_file(path, error);
    if (!file) return false;
    bytes.clear();
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, count);
        if (bytes.size() > DISK_BYTES) break;  // it cannot fit anyway
    }
    bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) {
        error = path + ": cannot be read";
        return false;
    }
    if (bytes.size() > DISK_BYTES) {
        error = path + ": larger than a 1.44 MB disk";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: make_floppy OUTPUT.img BOOT_SECTOR LOADER FILE...\n");
        return 2;
    }
    std::string error;
    std::vector<std::string> contents(static_cast<std::size_t>(argc - 2));
    std::vector<frontend::floppy_file> inputs;
    for (int i = 2; i < argc; ++i) {
        std::string& bytes = contents[static_cast<std::size_t>(i - 2)];
        if (!read_input(argv[i], bytes, error)) {
            std::fprintf(stderr, "make_floppy: %s\n", error.c_str());
            return 1;
        }
        inputs.push_back({argv[i], bytes});
    }
    const std::vector<frontend::floppy_file> files(inputs.begin() + 2, inputs.end());
    std::string image;
    if (!frontend::floppy_image(inputs[0], inputs[1], files, image, error)) {
        std::fprintf(stderr, "make_floppy: %s\n", error.c_str());
        return 1;
    }
    if (!frontend::write_whole_file(argv[1], image.data(), image.size(), error)) {
        std::fprintf(stderr, "make_floppy: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
