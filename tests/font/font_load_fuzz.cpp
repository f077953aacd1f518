// Fuzz driver for font::load: random, generated and mutated font files,
// each loaded by the font module as the program on the emulated PC and
// checked as the credits check it (require_height), its outcome compared
// with a plain reading of the format: the same store, or the same message
// and exit status 1.
//
//   font_load_fuzz COUNT SEED [SEED_FONT]
//
// Prints how many inputs loaded and how many were refused, and every input
// whose outcome differs (saved as mismatch-N.fnt); exit status 1 if any.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "std/std.h"
#include "tests/font/font_test_support.h"

namespace {

using font_test::bytes;

using font_test::load_outcome;

const int glyph_count = 95;

class input_maker {
public:
    input_maker(unsigned seed, bytes seed_font) : random_(seed), seed_font_(std::move(seed_font)) {}

    bytes next() {
        switch (pick(seed_font_.empty() ? 3 : 4)) {
        case 0: return random_bytes(pick(3000));
        case 1: return mutated(generated());
        case 2: return generated();
        default: return mutated(seed_font_);
        }
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    uint8_t byte() { return uint8_t(pick(256)); }

    bytes random_bytes(int count) {
        bytes data(count);
        for (uint8_t& b : data) b = byte();
        return data;
    }

    // A font of packets of every kind that mostly fit their glyphs; now and
    // then tall and wide enough for a packed section of several read blocks.
    bytes generated() {
        const bool large = pick(20) == 0;
        const int height = large ? 200 + pick(56) : pick(25);
        bytes file(96);
        file[0] = uint8_t(height);
        for (int i = 0; i < glyph_count; ++i)
            file[1 + i] = uint8_t(pick(8) == 0 ? 0 : large ? 100 + pick(156) : pick(40));
        for (int i = 0; i < glyph_count; ++i) {
            int left = height * file[1 + i];
            while (left > 0) {
                int kind = pick(10);
                if (kind == 0) {
                    file.push_back(0x80);
                } else if (kind < 5 || left < 2) {
                    int count = 1 + pick(std::min(left, 128));
                    file.push_back(uint8_t(count - 1));
                    bytes literal = random_bytes(count);
                    file.insert(file.end(), literal.begin(), literal.end());
                    left -= count;
                } else {
                    int count = 2 + pick(std::min(left, 128) - 1);
                    file.push_back(uint8_t(257 - count));
                    file.push_back(byte());
                    left -= count;
                }
            }
        }
        return file;
    }

    bytes mutated(bytes data) {
        for (int n = 1 + pick(6); n > 0; --n) {
            std::size_t at = data.empty() ? 0 : std::size_t(pick(int(data.size())));
            switch (pick(6)) {
            case 0:
                if (!data.empty()) data[at] ^= uint8_t(1 << pick(8));
                break;
            case 1:
                if (!data.empty()) data[at] = byte();
                break;
            case 2: data.resize(at); break;
            case 3: {
                bytes extra = random_bytes(1 + pick(200));
                data.insert(data.begin() + long(at), extra.begin(), extra.end());
                break;
            }
            case 4:
                data.erase(data.begin() + long(at), data.begin() + long(std::min(data.size(), at + 1 + pick(300))));
                break;
            default:
                if (!data.empty()) data[pick(std::min<int>(96, int(data.size())))] = byte();  // the header
            }
        }
        return data;
    }

    std::mt19937 random_;
    bytes seed_font_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: font_load_fuzz COUNT SEED [SEED_FONT]\n");
        return 2;
    }
    const long count = std::atol(argv[1]);
    const unsigned seed = unsigned(std::atol(argv[2]));
    test::temp_dir directory;
    bytes seed_font;
    if (argc > 3) {
        std::FILE* in = std::fopen(argv[3], "rb");
        if (!in) {
            std::fprintf(stderr, "font_load_fuzz: %s cannot be opened\n", argv[3]);
            return 2;
        }
        for (int c; (c = std::fgetc(in)) != EOF;) seed_font.push_back(uint8_t(c));
        std::fclose(in);
    }

    input_maker inputs(seed, seed_font);
    // One machine for every input, with room for the largest store the
    // format can describe: each load starts the program afresh on it.
    font_test::program_machine pc(directory.path(), font_test::module_heap_bytes);
    long loaded = 0, refused_count = 0, mismatches = 0;
    for (long n = 0; n < count; ++n) {
        bytes file = inputs.next();
        load_outcome expected;
        font_test::reference_load(file.data(), file.size(), szSignature, expected);
        load_outcome actual = font_test::module_load(pc, directory, file);
        if (actual.status == 0)
            ++loaded;
        else
            ++refused_count;
        if (!(actual == expected)) {
            std::string name = "mismatch-" + std::to_string(n) + ".fnt";
            std::FILE* out = std::fopen(name.c_str(), "wb");
            if (out) {
                std::fwrite(file.data(), 1, file.size(), out);
                std::fclose(out);
            }
            std::printf("input %ld (%zu bytes, saved as %s): status %d, expected %d\n  said:     %s  expected: %s", n,
                        file.size(), name.c_str(), actual.status, expected.status, actual.console.c_str(),
                        expected.console.c_str());
            ++mismatches;
        }
    }
    std::printf("%ld inputs (seed %u): %ld loaded, %ld refused, %ld mismatches\n", count, seed, loaded, refused_count,
                mismatches);
    return mismatches == 0 ? 0 : 1;
}
