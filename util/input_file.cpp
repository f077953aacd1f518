/*
 * Opens input only when it is a regular file: open_input opens without blocking, checks the opened
 * descriptor with fstat, then restores blocking reads; open_input_file wraps that descriptor in a
 * stdio stream and closes it if wrapping fails.
 */
#include "util/input_file.h"
#include "util/printable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace frontend {

int open_input(const std::string& path, const std::string& name, std::string& error) {
    // Without O_NONBLOCK, opening a FIFO for reading waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = shown_path(name) + ": cannot be opened: " + std::strerror(errno);
        return -1;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        error = shown_path(name) + ": cannot be opened: it is not a regular file";
        return -1;
    }
    // Clearing O_NONBLOCK lets later reads block as usual, since the flag was only there to keep
    // open() itself from waiting.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::FILE* open_input_file(const std::string& path, std::string& error) {
    const int fd = open_input(path, path, error);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        error = shown_path(path) + ": cannot be opened: " + std::strerror(errno);
        ::close(fd);
    }
    return file;
}

}  // namespace frontend
