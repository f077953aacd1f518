// Output files: what is at the path changes only when a file is committed
// whole, and no temporary file stays behind, whatever happened; links,
// FIFOs and devices at the path are kept; opening never waits; a signal
// that would end the process waits for the temporary file to go.
#include "util/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "tests/temp_dir.h"

namespace {

using frontend::output_file;

// The soft limit on the size of files the process writes, for a test.
class file_size_limit {
public:
    // Only the soft limit changes and the hard limit is kept, so the destructor can raise the soft
    // limit back to the saved value.
    explicit file_size_limit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restoring the limit when the object leaves scope keeps it from reaching later cases of a
    // test loop or the checks that read files back.
    ~file_size_limit() { setrlimit(RLIMIT_FSIZE, &before_); }

private:
    // The limits as they were before, saved so the destructor can put them back.
    rlimit before_;
};

// One way a test ends an open output file: `end` returns whether it committed, and `written` is
// both the return the test expects and whether "new text" should then be at the path.
struct ending {
    const char* what;
    std::function<bool(output_file&, std::string& error)> end;  // true: committed
    bool written;
};

// The four endings are a commit, an explicit abandon, destruction with neither, and a write fault
// followed by a commit that must fail and leave the path as it was.
const ending endings[] = {
    {"committed",
     [](output_file& file, std::string& error) {
         std::fputs("new text", file.stream());
         return file.commit(error);
     },
     true},
    {"abandoned",
     [](output_file& file, std::string&) {
         std::fputs("new text", file.stream());
         file.abandon();
         return false;
     },
     false},
    {"dropped unfinished",
     [](output_file& file, std::string&) {
         std::fputs("new text", file.stream());
         return false;
     },
     false},
    {"a write beyond the file size limit",
     [](output_file& file, std::string& error) {
         // The 10000-byte write goes past the 4096-byte limit, so it fails with EFBIG. The test
         // expects fault() to hold that reason already, before commit is called.
         file_size_limit limit(4096);
         const std::string block(10000, 'x');
         std::fwrite(block.data(), 1, block.size(), file.stream());
         EXPECT_EQ(file.fault(), std::strerror(EFBIG));
         return file.commit(error);
     },
     false},
};

// Each of the four endings runs both over an existing file and where nothing was, which gives
// eight cases. Each case gets a fresh temporary directory, so no case sees another's files.
TEST(output_file, changes_the_path_only_when_committed_whole) {
    frontend::report_write_signals_as_faults();
    for (bool existed : {true, false}) {
        for (const ending& e : endings) {
            SCOPED_TRACE(std::string(e.what) + (existed ? ", over a file" : ", where nothing was"));
            test::temp_dir dir;
            if (existed) {
                dir.write_text("out", "old text");
                // The unusual mode of the old file is checked at the end of the case, whether or
                // not anything was committed.
                chmod(dir.file("out").c_str(), 0640);
            }
            std::string error;
            {
                output_file file;
                ASSERT_TRUE(file.open(dir.file("out"), error)) << error;
                EXPECT_TRUE(file.replaces());
                EXPECT_EQ(e.end(file, error), e.written) << error;
            }
            if (e.written) {
                EXPECT_EQ(dir.read_text("out"), "new text");
            } else if (existed) {
                EXPECT_EQ(dir.read_text("out"), "old text");
            }
            // The listing is what proves that no temporary file stayed: it holds only "out" when
            // the file existed or was written, and nothing otherwise.
            EXPECT_EQ(dir.names(), existed || e.written ? std::set<std::string>{"out"} : std::set<std::string>{});
            struct stat status;
            if (existed) {
                ASSERT_EQ(stat(dir.file("out").c_str(), &status), 0);
                EXPECT_EQ(status.st_mode & 07777, 0640u);
            }
        }
    }
}

// The same output_file outlives the limit's scope, so the write fault recorded earlier must still
// be what commit reports. After that failed commit, stream() is null.
TEST(output_file, a_fault_is_reported_by_commit_with_the_systems_reason) {
    frontend::report_write_signals_as_faults();
    test::temp_dir dir;
    dir.write_text("out", "old text");
    output_file file;
    std::string error;
    ASSERT_TRUE(file.open(dir.file("out"), error)) << error;
    {
        file_size_limit limit(100);
        const std::string block(10000, 'x');
        std::fwrite(block.data(), 1, block.size(), file.stream());
    }
    EXPECT_FALSE(file.commit(error));
    EXPECT_EQ(error, std::strerror(EFBIG));
    EXPECT_EQ(dir.read_text("out"), "old text");
    EXPECT_EQ(file.stream(), nullptr);
}

// Both names are free when opened. "taken" is then made by another writer, so only that commit_new
// must fail with EEXIST and keep the other writer's text. The listing shows neither temporary file
// stayed.
TEST(output_file, commit_new_takes_a_name_only_while_it_is_free) {
    test::temp_dir dir;
    std::string error;
    output_file free_name, taken_name;
    ASSERT_TRUE(free_name.open(dir.file("free"), error)) << error;
    ASSERT_TRUE(taken_name.open(dir.file("taken"), error)) << error;
    std::fputs("new text", free_name.stream());
    std::fputs("new text", taken_name.stream());
    dir.write_text("taken", "another writer's");
    EXPECT_TRUE(free_name.commit_new(error)) << error;
    EXPECT_FALSE(taken_name.commit_new(error));
    EXPECT_EQ(error, std::strerror(EEXIST));
    EXPECT_EQ(dir.read_text("free"), "new text");
    EXPECT_EQ(dir.read_text("taken"), "another writer's");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"free", "taken"}));
}

// "to_file" leads to an existing file, "to_nothing" dangles into sub, and "to_link" leads there
// through "to_nothing" by an absolute path. Each write must keep the link itself and write the
// final target. "to_link" overwrites the "sub/new" made through "to_nothing", so each check runs
// right after its own write.
TEST(output_file, follows_links_and_keeps_them) {
    test::temp_dir dir;
    dir.write_text("file", "old text");
    std::filesystem::create_symlink("file", dir.file("to_file"));
    std::filesystem::create_symlink("sub/new", dir.file("to_nothing"));
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_symlink(dir.file("to_nothing"), dir.file("to_link"));
    struct {
        const char* link;
        const char* file;
    } cases[] = {{"to_file", "file"}, {"to_nothing", "sub/new"}, {"to_link", "sub/new"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        std::string error;
        ASSERT_TRUE(frontend::write_whole_file(dir.file(c.link), c.link, std::strlen(c.link), error)) << error;
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file(c.link)));
        EXPECT_EQ(dir.read_text(c.file), c.link);
    }
    // No temporary file stayed beside the links or in sub, where the dangling link's target was
    // made.
    EXPECT_EQ(dir.names(), (std::set<std::string>{"file", "sub", "to_file", "to_link", "to_nothing"}));
    EXPECT_EQ(dir.names("sub"), std::set<std::string>{"new"});
}

// Each case is refused by open with its own reason and a null stream. The unchanged listing shows
// that nothing was created. "a" and "b" lead to each other, hence ELOOP. A missing directory is
// reported as the directory where the temporary file would have gone.
TEST(output_file, what_cannot_be_written_is_refused_at_once_with_the_reason) {
    test::temp_dir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("directory"));
    std::filesystem::create_symlink("a", dir.file("b"));
    std::filesystem::create_symlink("b", dir.file("a"));
    struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir.file("fifo"), "it is a FIFO that no process reads"},
        {dir.file("directory"), std::strerror(EISDIR)},
        {dir.file("directory/"), std::strerror(EISDIR)},
        {dir.file("missing/out"),
         std::string(std::strerror(ENOENT)) + " (a temporary file in " + dir.file("missing") + ")"},
        {dir.file("a"), std::strerror(ELOOP)},
        {"", std::strerror(ENOENT)},
    };
    const auto names = dir.names();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        output_file file;
        std::string error;
        EXPECT_FALSE(file.open(c.path, error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(file.stream(), nullptr);
    }
    EXPECT_EQ(dir.names(), names);
}

// A FIFO that a process reads, and a device, are written in place.
TEST(output_file, writes_fifos_and_devices_in_place) {
    frontend::report_write_signals_as_faults();
    test::temp_dir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // Opening the read end without O_NONBLOCK would wait for a writer. Opening it first gives the
    // FIFO a reader, so open takes the in-place path and replaces() is false.
    const int reader = ::open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string error;
    output_file fifo;
    ASSERT_TRUE(fifo.open(dir.file("fifo"), error)) << error;
    EXPECT_FALSE(fifo.replaces());
    std::fputs("through", fifo.stream());
    EXPECT_TRUE(fifo.commit(error)) << error;
    // The buffer is zeroed so that the 7 bytes read are followed by a terminator for EXPECT_STREQ.
    char received[16] = {};
    EXPECT_EQ(read(reader, received, sizeof received), 7);
    EXPECT_STREQ(received, "through");
    ::close(reader);
    EXPECT_EQ(dir.names(), std::set<std::string>{"fifo"});

    // Devices of the test's own (the system's /dev/null would be at stake
    // if writing in place failed), where the test may make them.
    if (mknod(dir.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
        mknod(dir.file("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        EXPECT_TRUE(frontend::write_whole_file(dir.file("null"), "x", 1, error)) << error;
        EXPECT_FALSE(frontend::write_whole_file(dir.file("full"), "x", 1, error));
        EXPECT_EQ(error, std::strerror(ENOSPC));
        EXPECT_TRUE(std::filesystem::is_character_file(dir.file("null")));
        EXPECT_TRUE(std::filesystem::is_character_file(dir.file("full")));
        EXPECT_EQ(dir.names(), (std::set<std::string>{"fifo", "full", "null"}));
    }

    // A pipe whose reader quits: the fault, not the end of the process.
    int ends[2];
    // The only way left to the pipe is the descriptor opened through /dev/fd, because both ends
    // made by pipe() are closed before the write. So the write meets a pipe with no reader.
    ASSERT_EQ(pipe(ends), 0);
    output_file piped;
    ASSERT_TRUE(piped.open("/dev/fd/" + std::to_string(ends[1]), error)) << error;
    ::close(ends[0]);
    ::close(ends[1]);
    std::fputs("lost", piped.stream());
    EXPECT_FALSE(piped.commit(error));
    EXPECT_EQ(error, std::strerror(EPIPE));
}

// Runs `child` in a process of its own; its exit status as waitpid gives it,
// and the byte it wrote to `report` (0 when none).
struct child_end {
    int status;
    char report;
};
// _exit keeps the child from returning into the test framework or running exit handlers it copied
// from the parent.
child_end in_a_child(const std::function<void(int report)>& child) {
    int ends[2];
    if (pipe(ends) != 0) return {-1, 0};
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(ends[0]);
        child(ends[1]);
        _exit(0);
    }
    ::close(ends[1]);
    char report = 0;
    // The parent closed its own write end above, so this read returns 0 at end of file once the
    // child has ended, even if the child wrote nothing; the report is then 0.
    if (read(ends[0], &report, 1) != 1) report = 0;
    ::close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {status, report};
}

// Set only by the child's SIGTERM handler; volatile sig_atomic_t is the type a handler may write.
volatile sig_atomic_t handled = 0;

// Without a handler, raise must not end the child at once. The child reports 'w', commits or
// abandons, and is then ended by SIGTERM. With a handler, it runs at once, so the child reports
// 'h' and leaves by _exit(0). In every case, no temporary file stays.
TEST(output_file, a_signal_that_would_end_the_process_waits_for_the_temporary_file_to_go) {
    struct {
        bool commit;
        bool handler;  // the program handles SIGTERM itself
        const char* text_after;
    } cases[] = {
        {true, false, "new text"},
        {false, false, "old text"},
        {true, true, "new text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.commit ? "committed" : "abandoned") + (c.handler ? ", handled" : ""));
        test::temp_dir dir;
        dir.write_text("out", "old text");
        child_end end = in_a_child([&](int report) {
            if (c.handler) signal(SIGTERM, [](int) { handled = 1; });
            output_file file;
            std::string error;
            if (!file.open(dir.file("out"), error)) return;
            std::fputs("new text", file.stream());
            raise(SIGTERM);
            // Here only when the signal waits, or was handled at once.
            const char still_here = handled ? 'h' : 'w';
            if (write(report, &still_here, 1) != 1) return;
            if (c.commit)
                file.commit(error);
            else
                file.abandon();
        });
        if (c.handler) {
            EXPECT_EQ(end.report, 'h');
            EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
        } else {
            EXPECT_EQ(end.report, 'w');
            EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGTERM) << end.status;
        }
        EXPECT_EQ(dir.read_text("out"), c.text_after);
        EXPECT_EQ(dir.names(), std::set<std::string>{"out"});
    }
}

// std::exit does not run the destructor of the local output_file. The test shows the old text
// stays, no temporary file remains and the status is 3.
TEST(output_file, exit_leaves_no_temporary_file) {
    test::temp_dir dir;
    dir.write_text("out", "old text");
    child_end end = in_a_child([&](int) {
        output_file file;
        std::string error;
        if (!file.open(dir.file("out"), error)) return;
        std::fputs("new text", file.stream());
        std::exit(3);
    });
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 3) << end.status;
    EXPECT_EQ(dir.read_text("out"), "old text");
    EXPECT_EQ(dir.names(), std::set<std::string>{"out"});
}

// The directory is opened to every user, so a temporary file could be made beside "out". The
// refusal therefore has to come from the file's own mode, not from the directory.
TEST(output_file, a_file_made_read_only_is_not_replaced) {
    test::temp_dir dir;
    dir.write_text("out", "old text");
    chmod(dir.file("out").c_str(), 0444);
    // Root may write any file: the check runs as another user.
    chmod(dir.path().c_str(), 0777);
    child_end end = in_a_child([&](int report) {
        // The group is set before the user, because once the user is changed the process may no
        // longer change its group. If either call fails, the child reports nothing and the 'r'
        // check fails.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return;
        std::string error;
        const char refused = frontend::write_whole_file(dir.file("out"), "x", 1, error) ? 'w' : 'r';
        if (write(report, &refused, 1) != 1) return;
    });
    EXPECT_EQ(end.report, 'r');
    EXPECT_EQ(dir.read_text("out"), "old text");
    EXPECT_EQ(dir.names(), std::set<std::string>{"out"});
}

}  // namespace
