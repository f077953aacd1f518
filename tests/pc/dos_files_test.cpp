// The DOS file services on a host directory: handles, names, access, the
// error codes DOS gives for missing, read-only and closed files, the
// count-0 write and the seek results in DX:AX; and the host's own hazards:
// FIFOs and devices, files the host will not let us write, and symbolic
// links that lead out of the directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hw/hw.h"
#include "hw/pc/hw_pc.h"
#include "hw/pc/machine.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// DOS error codes, each returned in AX with carry set.
constexpr uint16_t file_not_found = 2, path_not_found = 3, too_many_open_files = 4, access_denied = 5,
                   invalid_handle = 6, invalid_function = 1, invalid_access = 0x0C;

// Each test gets a fresh temporary directory holding a 5000-byte Crystal.FNT, Sub/Inner.txt and
// locked.dat, and a machine on that directory whose hw_binding makes the hw::dos_* calls reach it.
class dos_files_test : public ::testing::Test {
protected:
    void SetUp() override {
        directory = temp.path();
        fs::create_directory(directory / "Sub");
        write_host("Crystal.FNT", std::string(5000, 'x'));
        write_host("Sub/Inner.txt", "inner");
        write_host("locked.dat", "locked");
        // No write bit for anyone: the DOS side treats the file as read-only.
        fs::permissions(directory / "locked.dat", fs::perms::owner_read | fs::perms::group_read);
        pc::machine_options options;
        options.directory = directory.string();
        m = std::make_unique<pc::machine>(options);
        bound = std::make_unique<pc::hw_binding>(*m);
    }

    void TearDown() override {
        // The binding, made from the machine, goes before it.
        bound.reset();
        m.reset();
    }

    void write_host(const std::string& name, const std::string& content) {
        std::ofstream(directory / name, std::ios::binary) << content;
    }

    std::string read_host(const std::string& name) {
        std::ifstream in(directory / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::temp_dir temp;
    fs::path directory;
    std::unique_ptr<pc::machine> m;
    std::unique_ptr<pc::hw_binding> bound;
};

// A failing DOS call sets carry and leaves its error code in AX.
void expect_error(const hw::dos_result& r, uint16_t code, const std::string& what) {
    EXPECT_TRUE(r.carry) << what;
    EXPECT_EQ(r.ax, code) << what;
}

// Only plain names relative to the directory open: a root, a drive, .., wildcards or a trailing
// backslash give path not found, a missing last part file not found.
TEST_F(dos_files_test, names_that_cannot_be_opened) {
    const struct {
        const char* name;
        uint16_t error;
    } cases[] = {
        {"missing.fnt", file_not_found},
        {"", file_not_found},
        {"Sub\\missing.txt", file_not_found},
        {"nodir\\Inner.txt", path_not_found},
        {"Crystal.FNT\\x", path_not_found},  // a file is no directory
        {"\\Crystal.FNT", path_not_found},
        {"/Crystal.FNT", path_not_found},
        {"C:Crystal.FNT", path_not_found},
        {"..\\Crystal.FNT", path_not_found},
        {"Sub\\..\\Crystal.FNT", path_not_found},
        {"Sub\\", path_not_found},
        {"Crys*.FNT", path_not_found},
        {"Sub", access_denied},  // a directory
        {".", access_denied},
    };
    for (const auto& c : cases) expect_error(hw::dos_open(c.name, 0x00), c.error, c.name);
}

// Handles 0 to 4 are taken by DOS, so the first file gets 5; each open of the same file gets a
// handle of its own, with either separator and with a leading dot directory.
TEST_F(dos_files_test, names_match_in_any_case_and_handles_start_at_5) {
    const char* names[] = {"crystal.fnt", "CRYSTAL.FNT", "sub\\inner.TXT", "SUB/Inner.txt", ".\\crystal.fnt"};
    uint16_t expected = 5;
    for (const char* name : names) {
        const hw::dos_result r = hw::dos_open(name, 0x00);
        EXPECT_FALSE(r.carry) << name;
        EXPECT_EQ(r.ax, expected++) << name;
    }
    // Freeing handle 6 leaves 5, 7, 8 and 9 open.
    EXPECT_FALSE(hw::dos_close(6).carry);
    EXPECT_EQ(hw::dos_open("CRYSTAL.FNT", 0x00).ax, 6);  // the lowest free handle again
}

TEST_F(dos_files_test, exact_spelling_wins_over_other_cases) {
    // The host now holds both Crystal.FNT and crystal.fnt; the open picks the one spelled as
    // asked, whose 5 bytes read back as lower, the zeroed buffer ending the string.
    write_host("crystal.fnt", "lower");
    const hw::dos_result r = hw::dos_open("crystal.fnt", 0x00);
    ASSERT_FALSE(r.carry);
    char buffer[8] = {};
    EXPECT_EQ(hw::dos_read(r.ax, buffer, 8).ax, 5);
    EXPECT_STREQ(buffer, "lower");
}

TEST_F(dos_files_test, read_only_file_opens_for_reading_only) {
    // Access 0 reads, 1 writes, 2 does both; any that writes is refused on a read-only file, as is
    // create, which would truncate it.
    expect_error(hw::dos_open("LOCKED.DAT", 0x02), access_denied, "read/write");
    expect_error(hw::dos_open("LOCKED.DAT", 0x01), access_denied, "write");
    expect_error(hw::dos_create("LOCKED.DAT", 0), access_denied, "create");
    const hw::dos_result r = hw::dos_open("LOCKED.DAT", 0x00);
    ASSERT_FALSE(r.carry);
    expect_error(hw::dos_write(r.ax, "x", 1), access_denied, "write on a read handle");
    EXPECT_EQ(read_host("locked.dat"), "locked");
}

TEST_F(dos_files_test, access_codes) {
    const uint8_t invalid[] = {0x03, 0x07, 0x08, 0x50, 0x70};
    // Bits 0 to 2 are the access mode and bits 4 to 6 the sharing mode: 3 and 7 are no access
    // mode, 0x08 sets bit 3, and 0x50 and 0x70 are sharing modes past deny none (0x40).
    for (uint8_t code : invalid)
        expect_error(hw::dos_open("Crystal.FNT", code), invalid_access, "access " + std::to_string(code));
    const hw::dos_result w = hw::dos_open("Crystal.FNT", 0x41);  // write, deny none
    ASSERT_FALSE(w.carry);
    char c;
    expect_error(hw::dos_read(w.ax, &c, 1), access_denied, "read on a write handle");
}

TEST_F(dos_files_test, closed_and_foreign_handles_are_invalid) {
    const uint16_t handle = hw::dos_open("Crystal.FNT", 0x02).ax;
    EXPECT_FALSE(hw::dos_close(handle).carry);
    char buffer[4];
    // 0 to 4 and 19 were never opened here; 20 and 0xFFFF lie past the last handle.
    const uint16_t handles[] = {handle, 0, 1, 2, 4, 19, 20, 0xFFFF};
    for (uint16_t h : handles) {
        const std::string what = "handle " + std::to_string(h);
        expect_error(hw::dos_close(h), invalid_handle, what);
        expect_error(hw::dos_read(h, buffer, 4), invalid_handle, what);
        expect_error(hw::dos_write(h, buffer, 4), invalid_handle, what);
        expect_error(hw::dos_seek(h, 0, 0, 0), invalid_handle, what);
    }
}

TEST_F(dos_files_test, fifteen_files_at_most) {
    // Handles 5 to 19: fifteen files, even of one name.
    for (uint16_t h = 5; h < 20; ++h) ASSERT_EQ(hw::dos_open("Crystal.FNT", 0x00).ax, h);
    expect_error(hw::dos_open("Crystal.FNT", 0x00), too_many_open_files, "open");
    expect_error(hw::dos_create("new.dat", 0), too_many_open_files, "create");
    // The refused create leaves no file behind.
    EXPECT_FALSE(fs::exists(directory / "new.dat"));
}

TEST_F(dos_files_test, reads_stop_at_the_end) {
    const uint16_t h = hw::dos_open("Crystal.FNT", 0x00).ax;
    std::vector<char> buffer(4096);
    // 5000 bytes come as 4096, then the 904 left, then 0, never with carry.
    EXPECT_EQ(hw::dos_read(h, buffer.data(), 4096).ax, 4096);
    const hw::dos_result rest = hw::dos_read(h, buffer.data(), 4096);
    EXPECT_FALSE(rest.carry);
    EXPECT_EQ(rest.ax, 5000 - 4096);
    const hw::dos_result end = hw::dos_read(h, buffer.data(), 4096);
    EXPECT_FALSE(end.carry);
    EXPECT_EQ(end.ax, 0);
}

// CX:DX is a signed 32-bit offset with its high word in CX, taken from the origin (0 start, 1
// here, 2 end); the last case is -65539 from 65538, which wraps to FFFFFFFFh.
TEST_F(dos_files_test, seek_returns_the_position_in_dx_ax) {
    const uint16_t h = hw::dos_open("Crystal.FNT", 0x00).ax;
    const struct {
        uint8_t origin;
        uint16_t cx, dx;
        uint32_t position;
    } cases[] = {
        {0, 0x0000, 100, 100},
        {1, 0x0000, 0, 100},      // from here by 0: where we are
        {1, 0xFFFF, 0xFFF6, 90},  // -10
        {2, 0x0000, 0, 5000},
        {2, 0xFFFF, 0xFFFF, 4999},        // end - 1
        {0, 0x0001, 0x0002, 0x10002},     // past the end
        {1, 0xFFFE, 0xFFFD, 0xFFFFFFFF},  // before the start: DOS refuses no position, it wraps
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const hw::dos_result r = hw::dos_seek(h, c.origin, c.cx, c.dx);
        EXPECT_FALSE(r.carry) << "case " << i;
        EXPECT_EQ(r.ax, c.position & 0xFFFF) << "case " << i;
        EXPECT_EQ(r.dx, c.position >> 16) << "case " << i;
    }
    expect_error(hw::dos_seek(h, 3, 0, 0), invalid_function, "origin 3");
    char c;
    // Reading at FFFFFFFFh, far past the end, gives 0 bytes.
    EXPECT_EQ(hw::dos_read(h, &c, 1).ax, 0);  // nothing out there
}

// A write of 0 bytes cuts or stretches the file to the current position: 5000 bytes become 100,
// then 300.
TEST_F(dos_files_test, write_of_zero_bytes_sets_the_length) {
    const uint16_t h = hw::dos_open("crystal.fnt", 0x02).ax;
    EXPECT_EQ(hw::dos_seek(h, 0, 0, 100).ax, 100);
    const hw::dos_result r = hw::dos_write(h, "", 0);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(fs::file_size(directory / "Crystal.FNT"), 100u);
    EXPECT_EQ(hw::dos_seek(h, 0, 0, 300).ax, 300);
    EXPECT_FALSE(hw::dos_write(h, "", 0).carry);  // and extends it too
    EXPECT_EQ(fs::file_size(directory / "Crystal.FNT"), 300u);
}

TEST_F(dos_files_test, create_truncates_and_opens_for_both) {
    // CRYSTAL.FNT matches Crystal.FNT, so create empties that file and returns a handle that both
    // writes and reads.
    const hw::dos_result r = hw::dos_create("CRYSTAL.FNT", 0);
    ASSERT_FALSE(r.carry);
    EXPECT_EQ(fs::file_size(directory / "Crystal.FNT"), 0u);  // the existing file, not a second one
    EXPECT_EQ(hw::dos_write(r.ax, "abcdef", 6).ax, 6);
    EXPECT_EQ(hw::dos_seek(r.ax, 0, 0, 2).ax, 2);
    char buffer[4] = {};
    EXPECT_EQ(hw::dos_read(r.ax, buffer, 3).ax, 3);
    // From offset 2 of abcdef three bytes give cde; the buffer's fourth zero ends the string.
    EXPECT_STREQ(buffer, "cde");
    EXPECT_FALSE(hw::dos_close(r.ax).carry);
    EXPECT_EQ(read_host("Crystal.FNT"), "abcdef");
}

TEST_F(dos_files_test, create_with_attributes) {
    // Attribute 0x01 makes the file read-only for later opens, while the create's own handle still
    // writes; 0x08 (volume label) and 0x10 (directory) are refused, as is a name that matches the
    // directory Sub in another case.
    const hw::dos_result r = hw::dos_create("new.dat", 0x01);  // read-only
    ASSERT_FALSE(r.carry);
    EXPECT_EQ(hw::dos_write(r.ax, "ok", 2).ax, 2);  // the new handle still writes
    hw::dos_close(r.ax);
    expect_error(hw::dos_open("NEW.DAT", 0x02), access_denied, "read-only after create");
    expect_error(hw::dos_create("label", 0x08), access_denied, "volume label");
    expect_error(hw::dos_create("dir", 0x10), access_denied, "directory");
    expect_error(hw::dos_create("sub", 0), access_denied, "existing directory");
    expect_error(hw::dos_create("nodir\\x.dat", 0), path_not_found, "missing directory");
    expect_error(hw::dos_create("..\\x.dat", 0), path_not_found, "leaving the directory");
    // The name with .. would land in the parent; nothing may appear there.
    EXPECT_FALSE(fs::exists(directory.parent_path() / "x.dat"));
}

TEST_F(dos_files_test, missing_current_directory_is_path_not_found) {
    pc::machine_options options;
    options.directory = (directory / "gone").string();
    // While bound_other lives the hw::dos_* calls reach this machine, whose directory does not
    // exist, so even the fixture's Crystal.FNT is not found.
    pc::machine other(options);
    const pc::hw_binding bound_other(other);
    expect_error(hw::dos_open("Crystal.FNT", 0x00), path_not_found, "open");
    expect_error(hw::dos_create("new.dat", 0), path_not_found, "create");
}

TEST_F(dos_files_test, only_regular_files_are_files) {
    // A FIFO would never see its end once opened read/write, and opening it
    // for reading alone waits for a writer; neither may happen.
    ASSERT_EQ(mkfifo((directory / "pipe.fnt").c_str(), 0666), 0);
    // null.fnt is both a link and a device; each of the two names is refused for every access and
    // for create.
    fs::create_symlink("/dev/null", directory / "null.fnt");
    for (const char* name : {"pipe.fnt", "null.fnt"}) {
        for (uint8_t access : {0x00, 0x01, 0x02})
            expect_error(hw::dos_open(name, access), access_denied,
                         std::string(name) + " open " + std::to_string(access));
        expect_error(hw::dos_create(name, 0), access_denied, std::string(name) + " create");
    }
    // The refused create left the FIFO in place rather than replacing it with a file.
    EXPECT_TRUE(fs::is_fifo(directory / "pipe.fnt"));
}

TEST_F(dos_files_test, symbolic_links_lead_nowhere) {
    // Sits next to the temporary directory, not inside it, so the test removes it itself at the
    // end.
    const fs::path outside = directory.string() + "_outside";
    fs::create_directory(outside);
    std::ofstream(outside / "secret.txt") << "secret";
    fs::create_symlink(outside / "secret.txt", directory / "linked.txt");
    fs::create_symlink(outside, directory / "Out");
    fs::create_symlink(outside / "made.txt", directory / "dangling.txt");
    fs::create_symlink("Crystal.FNT", directory / "alias.fnt");  // inside, but a link all the same

    const struct {
        const char* name;
        uint16_t error;
    } refused[] = {
        // clang-format off
        {"linked.txt", access_denied},
        {"dangling.txt", access_denied},
        {"alias.fnt", access_denied},
        {"Out", access_denied},
        {"Out\\secret.txt", path_not_found},
        {"out/made.txt", path_not_found},
    };
    // clang-format on
    for (const auto& c : refused) {
        // A link is refused by name as access denied whether it points outside, nowhere, or
        // inside; a path through the directory link Out, in either case, is path not found.
        for (uint8_t access : {0x00, 0x02})
            expect_error(hw::dos_open(c.name, access), c.error,
                         std::string(c.name) + " open " + std::to_string(access));
        expect_error(hw::dos_create(c.name, 0), c.error, std::string(c.name) + " create");
    }
    std::ifstream in(outside / "secret.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "secret");  // not truncated
    // Neither the create through dangling.txt nor the one through out/made.txt made the file they
    // lead to.
    EXPECT_FALSE(fs::exists(outside / "made.txt"));
    fs::remove_all(outside);
}

// Runs with the effective user "nobody" until destroyed (root only), so that
// the host refuses what root would be allowed.
class as_nobody {
public:
    // 65534 is taken as the user nobody; the switch succeeds only for root, and ok_ records
    // whether it did.
    as_nobody() : ok_(seteuid(65534) == 0) {}
    ~as_nobody() {
        // Back to root only if the switch happened.
        if (ok_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

TEST_F(dos_files_test, a_file_the_host_will_not_let_us_write_opens_for_reading) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to be another user than the file's owner";
    // Owned by root, mode 0644: its owner may write it, so DOS sees no
    // read-only attribute, but "nobody" may only read it.
    fs::permissions(directory, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    // The directory now lets others read and search it, so nobody can reach the file written here.
    write_host("shared.fnt", "shared");
    fs::permissions(directory / "shared.fnt",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    as_nobody nobody;
    ASSERT_TRUE(nobody.ok());
    // Read/write access falls back to reading: the open succeeds, reads and seeks work, and both a
    // write and a 0-byte write, which would set the length, are refused.
    const hw::dos_result r = hw::dos_open("SHARED.FNT", 0x02);
    ASSERT_FALSE(r.carry) << "error " << r.ax;
    char buffer[8] = {};
    EXPECT_EQ(hw::dos_read(r.ax, buffer, 8).ax, 6);
    EXPECT_STREQ(buffer, "shared");
    EXPECT_EQ(hw::dos_seek(r.ax, 0, 0, 0).ax, 0);
    expect_error(hw::dos_write(r.ax, "x", 1), access_denied, "write");
    expect_error(hw::dos_write(r.ax, "", 0), access_denied, "truncate");
    EXPECT_FALSE(hw::dos_close(r.ax).carry);
    // Create would truncate a file nobody may not write, so it is refused.
    expect_error(hw::dos_create("SHARED.FNT", 0), access_denied, "create");
    // The read-only attribute keeps its DOS meaning.
    expect_error(hw::dos_open("LOCKED.DAT", 0x02), access_denied, "read-only attribute");
    EXPECT_EQ(read_host("shared.fnt"), "shared");
}

}  // namespace
