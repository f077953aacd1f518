// Output files written whole or not at all. See output_file.h.
#include "util/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "util/printable.h"

namespace frontend {

namespace {

constexpr int most_links = 40;  // as the kernel follows at most

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Six letters or digits for a temporary file's name.
std::string random_letters() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 generator{std::random_device{}() ^ static_cast<unsigned>(getpid())};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof letters) - 2);
    std::string result;
    for (int i = 0; i < 6; ++i) result += letters[pick(generator)];
    return result;
}

// Where a write to `path` lands when nothing is there: the path itself, or
// the name its symbolic links lead to, which open() would create.
bool follow_links_to_nothing(const std::string& path, std::string& target, std::string& error) {
    target = path;
    std::vector<char> link(PATH_MAX);
    for (int links = 0; links <= most_links; ++links) {
        const ssize_t length = readlink(target.c_str(), link.data(), link.size());
        if (length < 0) {
            // Not a link (or no directory to hold it, which creating the
            // temporary file reports).
            if (errno == EINVAL || errno == ENOENT || errno == ENOTDIR) return true;
            error = std::strerror(errno);
            return false;
        }
        const std::string leads_to(link.data(), static_cast<std::size_t>(length));
        target = leads_to[0] == '/' ? leads_to : directory_of(target) + "/" + leads_to;
    }
    error = std::strerror(ELOOP);
    return false;
}

// The termination signals held back while temporary files exist: those
// that nobody handles, which would end the process with the files left.
struct held_signals {
    int files = 0;
    sigset_t before;
};
held_signals held;

void hold_signals() {
    if (held.files++ > 0) return;
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action;
        if (sigaction(signal, nullptr, &action) == 0 && !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL)
            sigaddset(&signals, signal);
    }
    pthread_sigmask(SIG_BLOCK, &signals, &held.before);
}

// A signal that came meanwhile takes effect here.
void release_signals() {
    if (--held.files > 0) return;
    pthread_sigmask(SIG_SETMASK, &held.before, nullptr);
}

// The output files that have a temporary file now. exit() removes their
// temporary files too, so that a library that ends the process on a fault of
// its own (Xlib, when the display goes away) leaves none behind. Never
// destroyed: exit() may run after static destructors began.
std::vector<const std::string*>& live_temporaries() {
    static std::vector<const std::string*>* live = [] {
        std::atexit([] {
            for (const std::string* temporary : live_temporaries()) unlink(temporary->c_str());
        });
        return new std::vector<const std::string*>;
    }();
    return *live;
}

// Makes a rename in `directory` last (a file system that cannot sync a
// directory keeps it all the same; the file's own data is synced).
void sync_directory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

// rename() where nothing is at `to`; -1 with EEXIST otherwise.
int rename_to_free_name(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system that cannot refuse by itself.
    struct stat status;
    if (lstat(to.c_str(), &status) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from.c_str(), to.c_str());
}

}  // namespace

struct output_file::io {
    static output_file& of(void* cookie) { return *static_cast<output_file*>(cookie); }

    // All of it or, at the first fault, nothing more.
    static ssize_t write(void* cookie, const char* bytes, std::size_t size) {
        output_file& file = of(cookie);
        for (std::size_t done = 0; done < size && !file.fault_errno_;) {
            const ssize_t written = ::write(file.fd_, bytes + done, size - done);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) file.fault_errno_ = written < 0 ? errno : EIO;
            if (written > 0) done += static_cast<std::size_t>(written);
        }
        if (!file.fault_errno_) return static_cast<ssize_t>(size);
        errno = file.fault_errno_;
        return 0;
    }

    static int seek(void* cookie, off64_t* offset, int whence) {
        output_file& file = of(cookie);
        const off64_t position = lseek64(file.fd_, *offset, whence);
        if (position < 0) {
            if (!file.fault_errno_) file.fault_errno_ = errno;
            return -1;
        }
        *offset = position;
        return 0;
    }

    static int close(void* cookie) {
        output_file& file = of(cookie);
        if (::close(file.fd_) != 0 && !file.fault_errno_) file.fault_errno_ = errno;
        file.fd_ = -1;
        return file.fault_errno_ ? -1 : 0;
    }
};

output_file::~output_file() { abandon(); }

bool output_file::open(const std::string& path, std::string& error) {
    abandon();
    fault_errno_ = 0;
    if (path.empty()) {
        error = std::strerror(ENOENT);
        return false;
    }
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) return open_in_place(path, error);
        // Replaced through its links: the links stay.
        char* real = realpath(path.c_str(), nullptr);
        if (!real) {
            error = std::strerror(errno);
            return false;
        }
        std::string target = real;
        std::free(real);
        // A file its owner made read-only is not replaced, as it would
        // not be overwritten.
        if (access(target.c_str(), W_OK) != 0) {
            error = std::strerror(errno);
            return false;
        }
        return open_temporary(target, static_cast<int>(existing.st_mode & 07777), error);
    }
    if (errno != ENOENT) {
        error = std::strerror(errno);
        return false;
    }
    std::string target;
    if (!follow_links_to_nothing(path, target, error)) return false;
    if (target.back() == '/') {
        error = std::strerror(EISDIR);
        return false;
    }
    return open_temporary(target, -1, error);
}

bool output_file::open_in_place(const std::string& path, std::string& error) {
    // Without O_NONBLOCK, opening a FIFO waits for a reader.
    fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        struct stat status;
        const bool fifo = errno == ENXIO && stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
        error = fifo ? "it is a FIFO that no process reads" : std::strerror(errno);
        return false;
    }
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    target_ = path;
    return open_stream(error);
}

// `mode`: the permissions of the file replaced, or -1 for a new file (made
// as open() would make it).
bool output_file::open_temporary(const std::string& target, int mode, std::string& error) {
    const std::string directory = directory_of(target);
    // Hidden, and short enough for any name the target may have.
    const std::string prefix = directory + "/." + name_of(target).substr(0, 200) + ".";
    hold_signals();
    holds_signals_ = true;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = prefix + random_letters();
        fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error = std::string(std::strerror(errno)) + " (a temporary file in " + shown_path(directory) + ")";
        temporary_.clear();
        release();
        return false;
    }
    live_temporaries().push_back(&temporary_);
    if (mode >= 0) fchmod(fd_, static_cast<mode_t>(mode));
    target_ = target;
    return open_stream(error);
}

bool output_file::open_stream(std::string& error) {
    cookie_io_functions_t calls = {nullptr, &io::write, &io::seek, &io::close};
    stream_ = fopencookie(this, "w", calls);
    if (stream_) return true;
    error = std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
    release();
    return false;
}

std::string output_file::fault() const { return fault_errno_ ? std::strerror(fault_errno_) : std::string(); }

bool output_file::close_stream() {
    if (std::fflush(stream_) != 0 && !fault_errno_) fault_errno_ = errno ? errno : EIO;
    if (replaces() && !fault_errno_ && fsync(fd_) != 0) fault_errno_ = errno;
    if (std::fclose(stream_) != 0 && !fault_errno_) fault_errno_ = errno ? errno : EIO;
    stream_ = nullptr;
    return fault_errno_ == 0;
}

bool output_file::commit(std::string& error) { return finish(true, error); }

bool output_file::commit_new(std::string& error) { return finish(false, error); }

bool output_file::finish(bool replace, std::string& error) {
    if (!stream_) {
        error = std::strerror(EBADF);
        return false;
    }
    bool written = close_stream();
    if (written && replaces()) {
        written = (replace ? std::rename(temporary_.c_str(), target_.c_str())
                           : rename_to_free_name(temporary_, target_)) == 0;
        if (written) {
            temporary_.clear();
            sync_directory(directory_of(target_));
        } else {
            fault_errno_ = errno;
        }
    }
    if (!written) error = std::strerror(fault_errno_);
    release();
    return written;
}

void output_file::abandon() {
    if (!stream_) return;
    std::fclose(stream_);
    stream_ = nullptr;
    release();
}

void output_file::release() {
    std::vector<const std::string*>& live = live_temporaries();
    live.erase(std::remove(live.begin(), live.end(), &temporary_), live.end());
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
    if (holds_signals_) release_signals();
    holds_signals_ = false;
}

bool write_whole_file(const std::string& path, const void* data, std::size_t size, std::string& error) {
    output_file file;
    if (!file.open(path, error)) return false;
    std::fwrite(data, 1, size, file.stream());
    return file.commit(error);
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

void report_write_signals_as_faults() {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

}  // namespace frontend
