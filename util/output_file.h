// Files the Linux programs write, written whole or not at all.
//
// A regular file, or a name where nothing is yet, is written to a new
// temporary file in the same directory (a hidden name of its own, created
// exclusively) and renamed over the path by commit(), once its data is
// flushed and synced: until then, and after any failure or abandon(), the
// file at the path is as it was and the temporary file is gone. A replaced
// file keeps its permissions. A symbolic link at the path is followed: the
// file it leads to is replaced and the link stays.
//
// Anything else at the path (a FIFO, a character device such as /dev/null
// or a terminal, standard output as /dev/stdout when it is a pipe) cannot be
// replaced, and is written in place: the program's output goes there as it
// is written. Opening never waits: a FIFO that no process reads is refused
// at once instead of waiting for a reader.
//
// While a temporary file exists, SIGINT, SIGTERM and SIGHUP that would end
// the process by their default action are held back: they end it when the
// last temporary file has been renamed or removed, so that no signal leaves
// one behind. A program that handles these signals itself (to end a run
// cleanly) gets them at once. exit() removes the temporary files too (a
// library may call it on a fault of its own).
#ifndef UTIL_OUTPUT_FILE_H
#define UTIL_OUTPUT_FILE_H

#include <cstddef>
#include <cstdio>
#include <string>

namespace frontend {

class output_file {
public:
    output_file() = default;
    ~output_file();  // abandons a file that was not committed
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    // Opens the output for `path`. False, with the reason in `error` (the
    // system's text, or what is at the path), when it cannot be written;
    // then nothing was changed.
    bool open(const std::string& path, std::string& error);

    // The stream to write to, between open() and commit() or abandon();
    // otherwise null. It stops writing at the first fault, which commit()
    // reports.
    std::FILE* stream() const { return stream_; }

    // The file descriptor beneath stream(), for a writer that hands it on
    // (to a child process, say); -1 when no file is open. Flush stream()
    // first when both are written. Faults of writes made through it are the
    // writer's to see; commit() still reports those of the sync and close.
    // A temporary file (replaces()) can also be read through it, for a
    // writer that moves what it has written.
    int fd() const { return fd_; }

    // True when a temporary file is written and commit() renames it; false
    // for a FIFO or a device written in place.
    bool replaces() const { return !temporary_.empty(); }

    // The first fault writing the stream met, as the system's text; empty
    // while there is none. Lets a long writer stop at once.
    std::string fault() const;

    // Flushes, syncs and closes the file and renames the temporary file over
    // the path. False, with the reason in `error`, when anything failed since
    // open(): then the temporary file is removed and the path is as it was.
    bool commit(std::string& error);

    // As commit(), but a file that came to the path since open() is not
    // replaced: false with the text of EEXIST then (for a name chosen as a
    // free one).
    bool commit_new(std::string& error);

    // Drops what was written: the temporary file is removed and the path
    // stays as it was. Nothing happens when no file is open.
    void abandon();

private:
    struct io;  // the stream's calls to the system
    bool open_in_place(const std::string& path, std::string& error);
    bool open_temporary(const std::string& target, int mode, std::string& error);
    bool open_stream(std::string& error);
    bool close_stream();
    bool finish(bool replace, std::string& error);
    void release();

    std::FILE* stream_ = nullptr;
    int fd_ = -1;
    int fault_errno_ = 0;    // the first fault of a write, a seek or the close
    std::string target_;     // the file that commit() replaces
    std::string temporary_;  // empty when written in place
    bool holds_signals_ = false;
};

// `size` bytes at `data` into `path`, whole or not at all (see output_file);
// false with the reason in `error`.
bool write_whole_file(const std::string& path, const void* data, std::size_t size, std::string& error);

// True when both paths name one existing file (the same device and inode,
// through any links): an output that would overwrite an input.
bool same_file(const std::string& a, const std::string& b);

// Sets SIGPIPE and SIGXFSZ to be ignored, so that a reader that quits and a
// file size limit come back as write faults (EPIPE, EFBIG) that the program
// reports, instead of ending it without a word.
void report_write_signals_as_faults();

}  // namespace frontend

#endif
