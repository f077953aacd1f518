// A fresh directory for the files a test writes, removed with its contents
// when the test ends: the one helper of every test that writes files.
#ifndef TESTS_TEMP_DIR_H
#define TESTS_TEMP_DIR_H

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

class temp_dir {
public:
    // Throws when no directory can be made (a test then fails with it).
    temp_dir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "credits_test_XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a directory from " + pattern);
        path_ = pattern;
    }
    ~temp_dir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(file(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + file(name));
    }
    std::vector<uint8_t> read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + file(name));
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void write_text(const std::string& name, const std::string& text) const {
        write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::string read_text(const std::string& name) const {
        const std::vector<uint8_t> bytes = read(name);
        return std::string(bytes.begin(), bytes.end());
    }

    // The names in the directory, or in its folder `folder`: a file that a
    // test expects gone, or a temporary file left behind, shows here.
    std::set<std::string> names(const std::string& folder = "") const {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? path_ : file(folder)))
            found.insert(entry.path().filename().string());
        return found;
    }

private:
    std::string path_;
};

}  // namespace test

#endif
