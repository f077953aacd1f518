/*
 * Opens a path for reading only when it names a regular file: the open cannot block, and fstat
 * checks the type of the very descriptor that was opened, so the check and the read concern the
 * same file; blocking mode is then restored and the descriptor wrapped in a FILE.
 */
#include "tools/input_file.h"
#include "frontend_shared/printable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fonttools {

std::FILE* open_input_file(const std::string& path, std::string& error) {
    // Without O_NONBLOCK, opening a FIFO for reading waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = frontend::shown_path(path) + ": cannot be opened: " + std::strerror(errno);
        return nullptr;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        error = frontend::shown_path(path) + ": cannot be opened: it is not a regular file";
        return nullptr;
    }
    // Clears O_NONBLOCK so later reads behave as ordinary blocking reads.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        error = frontend::shown_path(path) + ": cannot be opened: " + std::strerror(errno);
        ::close(fd);
    }
    return file;
}

}  // namespace fonttools
