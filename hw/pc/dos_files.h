// The DOS file services (interrupt 21h, functions 3Ch-3Fh, 40h, 42h) on a
// host directory that serves as the DOS current directory. Results are
// DOS's: carry clear with AX (and DX), or carry set with the error code in
// AX. Handles are the process's job file table: 20 entries, of which 0-4
// belong to the standard devices, so files get handles 5 to 19. The
// standard devices themselves are not modelled (the program writes its
// console output through its own routine): handles 0-4 are invalid here.
// Names are matched case-insensitively, as DOS does, taken whole (DOS would
// cut a long name to 8.3); '\' and '/' both separate directories; a name
// may not leave the directory, so drive letters, absolute paths and ".."
// fail with "path not found", as does a name with a character DOS forbids.
// Nor does any other route lead out: every step is taken from the open
// directory above it without following symbolic links, a link to a
// directory is no directory ("path not found") and a link to a file no file
// ("access denied", also for creating through it). Only regular files are
// files: a FIFO or a device is "access denied" too, and is never opened in a
// way that could wait. A new file keeps the case it was given. A host file
// without its owner's write permission is a read-only file; a file that the
// host will not let us write although its attributes allow it (another
// owner's, or on a read-only mount) opens for reading, and writes to it are
// "access denied", as on a write-protected disk. Calls take no virtual time.
// Reference: MS-DOS Programmer's Reference, interrupt 21h.
#ifndef PC_DOS_FILES_H
#define PC_DOS_FILES_H

#include <array>
#include <cstdint>
#include <string>

#include "hw/hw.h"

namespace pc {

namespace dos_error {
constexpr uint16_t invalid_function = 0x01;
constexpr uint16_t file_not_found = 0x02;
constexpr uint16_t path_not_found = 0x03;
constexpr uint16_t too_many_open_files = 0x04;
constexpr uint16_t access_denied = 0x05;
constexpr uint16_t invalid_handle = 0x06;
constexpr uint16_t invalid_access_code = 0x0C;
}  // namespace dos_error

class dos_files {
public:
    static constexpr uint16_t first_handle = 5;
    static constexpr uint16_t handle_count = 20;
    static constexpr uint16_t read_only_attribute = 0x01;

    explicit dos_files(std::string directory);
    ~dos_files();
    dos_files(const dos_files&) = delete;
    dos_files& operator=(const dos_files&) = delete;

    hw::dos_result create(const char* path, uint16_t attributes);        // 3Ch: create or truncate, open read/write
    hw::dos_result open(const char* path, uint8_t access);               // 3Dh: AL = access and sharing mode
    hw::dos_result close(uint16_t handle);                               // 3Eh
    hw::dos_result read(uint16_t handle, void* buffer, uint16_t count);  // 3Fh
    hw::dos_result write(uint16_t handle, const void* buffer, uint16_t count);          // 40h: count 0 sets the length
    hw::dos_result seek(uint16_t handle, uint8_t origin, uint16_t high, uint16_t low);  // 42h

    const std::string& directory() const { return directory_; }

private:
    enum class access_mode : uint8_t { read = 0, write = 1, read_write = 2 };
    struct open_file {
        int fd = -1;  // host descriptor, -1 for a free entry
        access_mode access = access_mode::read;
        bool write_protected = false;  // the host refused to open it for writing
    };
    // A DOS name resolved in the host directory: the open host directory that
    // holds it and its name there.
    struct resolved {
        uint16_t error = 0;  // 0, or the DOS error for a name that cannot be reached
        int directory_fd = -1;
        std::string name;
        bool exists = false;
        resolved() = default;
        resolved(const resolved&) = delete;
        resolved& operator=(const resolved&) = delete;
        ~resolved();
    };

    void resolve(const char* path, resolved& r) const;
    open_file* file(uint16_t handle);
    int free_handle() const;

    std::string directory_;
    std::array<open_file, handle_count> files_;
};

}  // namespace pc

#endif
