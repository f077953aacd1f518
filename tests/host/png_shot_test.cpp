// PNG pictures, read back with libpng: 8-bit indexed, the 256 DAC colours as
// palette, every index as scanned out; screenshots take the next free name;
// the font tool's glyph sheets show the colours the credits' pictures show.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "credits/credits.h"
#include "decode.h"
#include "host/png_shot.h"
#include "tests/temp_dir.h"
#include "tools/indexed_png.h"
#include "util/colours.h"
#include "util/output_file.h"

namespace {

constexpr int width = pc::picture::width;
constexpr int height = pc::picture::height;

// Each pixel is i % 251 plus its row number, cut to 8 bits, so indices vary along and across rows;
// each DAC level (i * 5) % 64 stays within 0..63, e.g. byte 13 gives 65 % 64 = 1.
pc::picture sample() {
    pc::picture p;
    for (int i = 0; i < width * height; ++i) p.pixels[i] = static_cast<uint8_t>(i % 251 + i / width);
    for (int i = 0; i < 256 * 3; ++i) p.dac[i] = static_cast<uint8_t>((i * 5) % 64);
    return p;
}

// Checks a written PNG against the picture: the size and 8-bit palette type, each palette byte as
// the widened DAC level, and the indices unchanged from the pixels.
void expect_png_of(const std::string& path, const pc::picture& p) {
    test::png_file png = test::decode_png(path);
    EXPECT_EQ(png.width, width);
    EXPECT_EQ(png.height, height);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bit_depth, 8);
    ASSERT_EQ(png.palette.size(), 256u * 3);
    for (int i = 0; i < 256 * 3; ++i)
        EXPECT_EQ(png.palette[i], frontend::dac_to_8bit(p.dac[i])) << "palette byte " << i;
    ASSERT_EQ(png.indices.size(), static_cast<std::size_t>(width * height));
    EXPECT_TRUE(std::equal(png.indices.begin(), png.indices.end(), p.pixels));
}

TEST(dac_colours, become_8_bits_by_repeating_the_top_bits) {
    // Each 6-bit level is shifted left by 2 and its top two bits fill the low two, e.g. 32 =
    // 100000 becomes 10000010 = 130 and 63 becomes 255.
    EXPECT_EQ(frontend::dac_to_8bit(0), 0);
    EXPECT_EQ(frontend::dac_to_8bit(1), 4);
    EXPECT_EQ(frontend::dac_to_8bit(32), 130);
    EXPECT_EQ(frontend::dac_to_8bit(63), 255);
}

// Each colour's three levels, widened, reach the packing in order r, g, b.
TEST(dac_colours, become_pixels_colour_by_colour) {
    uint8_t dac[256 * 3];
    // Levels i * 7 % 64 differ between neighbouring bytes, so a swapped r, g or b would show.
    for (int i = 0; i < 256 * 3; ++i) dac[i] = static_cast<uint8_t>(i * 7 % 64);
    uint32_t pixels[256];
    frontend::dac_to_pixels(dac, pixels,
                            [](uint8_t r, uint8_t g, uint8_t b) { return uint32_t{r} << 16 | uint32_t{g} << 8 | b; });
    for (int i = 0; i < 256; ++i) {
        const uint32_t r = frontend::dac_to_8bit(dac[i * 3]), g = frontend::dac_to_8bit(dac[i * 3 + 1]),
                       b = frontend::dac_to_8bit(dac[i * 3 + 2]);
        EXPECT_EQ(pixels[i], r << 16 | g << 8 | b) << "colour " << i;
    }
}

TEST(png_shot, keeps_palette_and_indices) {
    test::temp_dir dir;
    pc::picture p = sample();
    std::string error;
    ASSERT_TRUE(host::write_png(dir.file("shot.png"), p, error)) << error;
    expect_png_of(dir.file("shot.png"), p);
}

TEST(png_shot, a_file_that_cannot_be_made_is_named) {
    test::temp_dir dir;
    // The subdirectory does not exist, so the file cannot be created and the error must contain
    // the full path.
    std::string path = dir.file("missing/shot.png");
    std::string error;
    EXPECT_FALSE(host::write_png(path, sample(), error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(png_shot, screenshots_take_the_next_free_number_in_the_current_directory) {
    test::temp_dir dir;
    std::filesystem::path before = std::filesystem::current_path();
    // Screenshots are named in the current directory; the old one is restored before any ASSERT
    // can leave the test early.
    std::filesystem::current_path(dir.path());
    // A taken name that is not the first free one; number 1 must be skipped and this file left at
    // its five bytes.
    std::ofstream(dir.file("credits-001.png")) << "taken";

    pc::picture p = sample();
    std::string name, error;
    bool saved = host::save_screenshot(p, name, error);
    std::string second_name;
    // The second call must see the first call's file and move on to 003.
    bool saved_again = host::save_screenshot(p, second_name, error);
    std::filesystem::current_path(before);

    ASSERT_TRUE(saved && saved_again) << error;
    EXPECT_EQ(name, "credits-002.png");
    EXPECT_EQ(second_name, "credits-003.png");
    expect_png_of(dir.file(name), p);
    EXPECT_EQ(std::filesystem::file_size(dir.file("credits-001.png")), 5u);
}

TEST(png_shot, a_write_that_fails_leaves_the_directory_as_it_was_and_says_why) {
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; the expectations
    // below need the writes to fail with EFBIG instead, so this call comes first.
    frontend::report_write_signals_as_faults();
    test::temp_dir dir;
    dir.write("shot.png", {'o', 'l', 'd'});
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    rlimit limit, no_room;
    getrlimit(RLIMIT_FSIZE, &limit);
    no_room = limit;
    // A soft limit of 0 makes any write past the first byte fail.
    no_room.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &no_room);
    std::string shot_error, screenshot_error, name;
    const bool shot = host::write_png(dir.file("shot.png"), sample(), shot_error);
    const bool screenshot = host::save_screenshot(sample(), name, screenshot_error);
    // The limit and the directory are put back before the EXPECTs, so the rest of the run can
    // write again.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::filesystem::current_path(before);

    EXPECT_FALSE(shot);
    EXPECT_EQ(shot_error, "cannot write " + dir.file("shot.png") + ": " + std::strerror(EFBIG));
    EXPECT_FALSE(screenshot);
    // Only shot.png is present, so the first free screenshot name is credits-001.png.
    EXPECT_EQ(screenshot_error, std::string("cannot write credits-001.png: ") + std::strerror(EFBIG));
    EXPECT_EQ(dir.read("shot.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // No other file may be left behind, such as a partly written screenshot.
    EXPECT_EQ(dir.names(), std::set<std::string>{"shot.png"});
}

TEST(glyph_sheet_colours, are_those_of_a_picture_of_the_credits) {
    test::temp_dir dir;
    pc::picture credits;
    // The credits' palette is copied in as DAC levels, so write_png widens it as it would for any
    // picture.
    for (int i = 0; i < 256; ++i) {
        credits.dac[i * 3] = lpBall_Palette[i].r;
        credits.dac[i * 3 + 1] = lpBall_Palette[i].g;
        credits.dac[i * 3 + 2] = lpBall_Palette[i].b;
    }
    std::string error;
    ASSERT_TRUE(host::write_png(dir.file("picture.png"), credits, error)) << error;
    // A 16 by 6 indexed image only carries the font tool's palette, which must equal the widened
    // credits palette byte for byte.
    ASSERT_TRUE(fonttools::write_indexed_png(dir.file("sheet.png"), fonttools::indexed_image(16, 6), error)) << error;
    EXPECT_EQ(test::decode_png(dir.file("sheet.png")).palette, test::decode_png(dir.file("picture.png")).palette);
}

}  // namespace
