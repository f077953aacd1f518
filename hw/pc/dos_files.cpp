// The DOS file services on a host directory: see dos_files.h.
#include "hw/pc/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace pc {

namespace {

constexpr uint64_t dos_position_limit = 0xFFFFFFFF;  // a DOS file position is 32 bits

hw::dos_result success(uint16_t ax, uint16_t dx = 0) { return {false, ax, dx}; }

hw::dos_result failure(uint16_t code) { return {true, code, 0}; }

// The DOS error for a failed host call.
uint16_t error_from_errno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return dos_error::path_not_found;
    case EMFILE:
    case ENFILE: return dos_error::too_many_open_files;
    default: return dos_error::access_denied;
    }
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool allowed_in_name(unsigned char c) { return c >= 0x20 && c != 0x7F && !std::strchr("\"*+,:;<=>?[]|", c); }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return i == a.size() && !b[i];
}

// The entry of the open directory called `name` in any case: the one spelt
// exactly so if there is one, else the first in byte order, so that the
// choice does not depend on the host's directory order. Empty when there is
// none.
std::string find_entry(int directory_fd, const std::string& name) {
    const int fd = ::openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::string();
    DIR* dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::string();
    }
    std::string found;
    while (const dirent* entry = readdir(dir)) {
        if (!same_ignoring_case(name, entry->d_name)) continue;
        if (name == entry->d_name) {
            found = name;
            break;
        }
        if (found.empty() || std::strcmp(entry->d_name, found.c_str()) < 0) found = entry->d_name;
    }
    closedir(dir);
    return found;
}

// Opens the entry `name` of the open directory only if it is a regular
// file, never through a symbolic link and never waiting (a FIFO without a
// writer, a device); -1 with errno set otherwise.
int open_regular(int directory_fd, const std::string& name, int flags, mode_t mode = 0) {
    const int fd = ::openat(directory_fd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// What DOS says about an existing entry, read without following a link: 0
// for a regular file, "access denied" for anything else.
uint16_t entry_status(int directory_fd, const std::string& name, struct stat& st) {
    if (fstatat(directory_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return error_from_errno(errno);
    return S_ISREG(st.st_mode) ? 0 : dos_error::access_denied;
}

bool has_read_only_attribute(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

// The host refuses to write a file whose attributes allow it.
bool host_refuses_writing(int error) { return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY; }

}  // namespace

dos_files::dos_files(std::string directory) : directory_(std::move(directory)) {}

dos_files::~dos_files() {
    for (open_file& f : files_)
        if (f.fd >= 0) ::close(f.fd);
}

dos_files::resolved::~resolved() {
    if (directory_fd >= 0) ::close(directory_fd);
}

void dos_files::resolve(const char* path, resolved& r) const {
    if (!*path) {
        r.error = dos_error::file_not_found;
        return;
    }
    // Split into components; an empty one (leading, doubled or trailing
    // separator) means an absolute path or no file name.
    std::vector<std::string> components(1);
    for (const char* p = path; *p; ++p) {
        if (is_separator(*p))
            components.emplace_back();
        else
            components.back() += *p;
    }
    for (const std::string& c : components) {
        bool valid = !c.empty() && c != "..";
        for (char ch : c) valid = valid && allowed_in_name(static_cast<unsigned char>(ch));
        if (!valid) {
            r.error = dos_error::path_not_found;
            return;
        }
    }
    r.directory_fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (r.directory_fd < 0) {
        r.error = dos_error::path_not_found;
        return;
    }
    for (size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        if (components[i] == ".") {
            if (last) {
                r.name = ".";
                r.exists = true;
            }
            continue;
        }
        const std::string entry = find_entry(r.directory_fd, components[i]);
        if (last) {
            r.exists = !entry.empty();
            r.name = entry.empty() ? components[i] : entry;
            return;
        }
        const int next = entry.empty() ? -1
                                       : ::openat(r.directory_fd, entry.c_str(),
                                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (next < 0) {
            r.error = dos_error::path_not_found;
            return;
        }
        ::close(r.directory_fd);
        r.directory_fd = next;
    }
}

dos_files::open_file* dos_files::file(uint16_t handle) {
    if (handle < first_handle || handle >= handle_count || files_[handle].fd < 0) return nullptr;
    return &files_[handle];
}

int dos_files::free_handle() const {
    for (int h = first_handle; h < handle_count; ++h)
        if (files_[h].fd < 0) return h;
    return -1;
}

hw::dos_result dos_files::create(const char* path, uint16_t attributes) {
    constexpr uint16_t volume_label_or_directory = 0x18;
    if (attributes & volume_label_or_directory) return failure(dos_error::access_denied);
    const int handle = free_handle();
    if (handle < 0) return failure(dos_error::too_many_open_files);
    resolved r;
    resolve(path, r);
    if (r.error) return failure(r.error);
    if (r.exists) {
        struct stat st;
        if (const uint16_t error = entry_status(r.directory_fd, r.name, st)) return failure(error);
        if (has_read_only_attribute(st)) return failure(dos_error::access_denied);
    }
    const mode_t mode = (attributes & read_only_attribute) ? 0444 : 0666;
    const int fd = open_regular(r.directory_fd, r.name, O_RDWR | O_CREAT | O_TRUNC, mode);
    if (fd < 0) return failure(error_from_errno(errno));
    files_[handle] = {fd, access_mode::read_write, false};
    return success(static_cast<uint16_t>(handle));
}

hw::dos_result dos_files::open(const char* path, uint8_t access) {
    // AL: D2..D0 access (0 read, 1 write, 2 both), D3 reserved, D6..D4
    // sharing mode (0..4), D7 inheritance.
    const uint8_t mode = access & 0x07;
    if (mode > 2 || (access & 0x08) || ((access >> 4) & 0x07) > 4) return failure(dos_error::invalid_access_code);
    const int handle = free_handle();
    if (handle < 0) return failure(dos_error::too_many_open_files);
    resolved r;
    resolve(path, r);
    if (r.error) return failure(r.error);
    if (!r.exists) return failure(dos_error::file_not_found);
    struct stat st;
    if (const uint16_t error = entry_status(r.directory_fd, r.name, st)) return failure(error);
    const access_mode wanted = static_cast<access_mode>(mode);
    const bool writing = wanted != access_mode::read;
    if (writing && has_read_only_attribute(st)) return failure(dos_error::access_denied);
    const int flags = wanted == access_mode::read ? O_RDONLY : wanted == access_mode::write ? O_WRONLY : O_RDWR;
    int fd = open_regular(r.directory_fd, r.name, flags);
    bool write_protected = false;
    if (fd < 0 && writing && host_refuses_writing(errno)) {
        fd = open_regular(r.directory_fd, r.name, O_RDONLY);
        write_protected = true;
    }
    if (fd < 0) return failure(error_from_errno(errno));
    files_[handle] = {fd, wanted, write_protected};
    return success(static_cast<uint16_t>(handle));
}

hw::dos_result dos_files::close(uint16_t handle) {
    open_file* f = file(handle);
    if (!f) return failure(dos_error::invalid_handle);
    ::close(f->fd);
    *f = open_file();
    return success(0);
}

hw::dos_result dos_files::read(uint16_t handle, void* buffer, uint16_t count) {
    open_file* f = file(handle);
    if (!f) return failure(dos_error::invalid_handle);
    if (f->access == access_mode::write) return failure(dos_error::access_denied);
    uint8_t* to = static_cast<uint8_t*>(buffer);
    uint16_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(f->fd, to + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done ? success(done) : failure(dos_error::access_denied);
        if (n == 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    return success(done);
}

hw::dos_result dos_files::write(uint16_t handle, const void* buffer, uint16_t count) {
    open_file* f = file(handle);
    if (!f) return failure(dos_error::invalid_handle);
    if (f->access == access_mode::read || f->write_protected) return failure(dos_error::access_denied);
    const off_t position = lseek(f->fd, 0, SEEK_CUR);
    if (position < 0) return failure(dos_error::access_denied);
    if (count == 0) {
        if (ftruncate(f->fd, position) != 0) return failure(error_from_errno(errno));
        return success(0);
    }
    // A file cannot grow past what a 32-bit position addresses: the rest of
    // the data is not written, as on a full disk.
    const uint64_t room =
        static_cast<uint64_t>(position) < dos_position_limit ? dos_position_limit - static_cast<uint64_t>(position) : 0;
    const uint16_t wanted = room < count ? static_cast<uint16_t>(room) : count;
    const uint8_t* from = static_cast<const uint8_t*>(buffer);
    uint16_t done = 0;
    while (done < wanted) {
        const ssize_t n = ::write(f->fd, from + done, wanted - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == ENOSPC) break;  // a full disk gives a short count
        if (n < 0) return done ? success(done) : failure(dos_error::access_denied);
        done = static_cast<uint16_t>(done + n);
    }
    return success(done);
}

hw::dos_result dos_files::seek(uint16_t handle, uint8_t origin, uint16_t high, uint16_t low) {
    open_file* f = file(handle);
    if (!f) return failure(dos_error::invalid_handle);
    if (origin > 2) return failure(dos_error::invalid_function);
    // CX:DX is added to the start, the current position or the end, and the
    // pointer wraps as a 32-bit number: DOS does not refuse a position before
    // the start, reads there simply find nothing.
    const uint32_t offset = static_cast<uint32_t>(high) << 16 | low;
    off_t base = 0;
    if (origin == 1) {
        base = lseek(f->fd, 0, SEEK_CUR);
    } else if (origin == 2) {
        struct stat st;
        base = fstat(f->fd, &st) == 0 ? st.st_size : -1;
    }
    if (base < 0) return failure(dos_error::access_denied);
    const uint32_t position = static_cast<uint32_t>(static_cast<uint64_t>(base) + offset);
    if (lseek(f->fd, position, SEEK_SET) < 0) return failure(dos_error::access_denied);
    return success(static_cast<uint16_t>(position), static_cast<uint16_t>(position >> 16));
}

}  // namespace pc
