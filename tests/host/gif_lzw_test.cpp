// The recorder's LZW coder against giflib's encoder: the same bytes for
// pictures that need one code, many codes, and several table clears.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "host/gif_lzw.h"

namespace {

int append(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// What giflib writes for the image data of a width x height picture: the
// whole file, less the part before the data and the trailer.
std::vector<uint8_t> giflib_image_data(const std::vector<uint8_t>& pixels, int width, int height) {
    std::vector<uint8_t> file;
    int code = 0;
    GifFileType* gif = EGifOpen(&file, append, &code);
    ColorMapObject* colours = GifMakeMapObject(256, nullptr);
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, colours), GIF_OK);
    const std::size_t before_image = file.size();
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
    const std::size_t data_start = before_image + 10;  // ',' and four words and the flags
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::copy(pixels.begin() + y * width, pixels.begin() + (y + 1) * width, line.begin());
        EXPECT_EQ(EGifPutLine(gif, line.data(), width), GIF_OK);
    }
    EGifCloseFile(gif, &code);
    GifFreeMapObject(colours);
    return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(data_start), file.end() - 1);
}

struct picture_case {
    const char* name;
    int width, height;
    std::function<uint8_t(int x, int y)> pixel;
};

TEST(gif_lzw_test, codes_the_bytes_giflib_writes) {
    uint32_t noise = 12345;
    const picture_case cases[] = {
        {"one pixel", 1, 1, [](int, int) { return uint8_t{7}; }},
        {"one colour", 320, 200, [](int, int) { return uint8_t{0}; }},
        {"stripes", 17, 300, [](int x, int y) { return static_cast<uint8_t>(x * 3 + y % 5); }},
        {"gradient", 320, 200, [](int x, int y) { return static_cast<uint8_t>((x + y) / 3); }},
        {"noise: table clears", 320, 200,
         [&](int, int) { return static_cast<uint8_t>((noise = noise * 1103515245 + 12345) >> 16); }},
        {"few colours of noise", 300, 100,
         [&](int, int) { return static_cast<uint8_t>(((noise = noise * 1103515245 + 12345) >> 16) & 3); }},
        {"runs of any length across rows and table clears", 320, 200,
         [&, left = 0, byte = uint8_t{0}](int, int) mutable {
             if (left-- == 0) {
                 noise = noise * 1103515245 + 12345;
                 left = static_cast<int>(noise >> 16) % 700;
                 byte = static_cast<uint8_t>(noise >> 8) & 7;
             }
             return byte;
         }},
        {"rows of noise among rows of one byte: the table fills while a run is taken", 320, 200,
         [state = uint32_t{12345}](int, int y) mutable {
             if (y >= 5 && y % 4 != 3) return uint8_t{7};
             state = state * 1103515245 + 12345;
             return static_cast<uint8_t>(state >> 16);
         }},
    };
    host::gif_lzw_encoder encoder;  // one coder for all, as the recorder keeps it from frame to frame
    for (const picture_case& c : cases) {
        std::vector<uint8_t> pixels(static_cast<std::size_t>(c.width * c.height));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) pixels[y * c.width + x] = c.pixel(x, y);
        std::vector<uint8_t> ours;
        encoder.encode(pixels.data(), c.width, c.width, c.height, ours);
        EXPECT_EQ(ours, giflib_image_data(pixels, c.width, c.height)) << c.name;
    }
}

// Rows of a rectangle inside a larger picture are taken a stride apart.
TEST(gif_lzw_test, codes_a_rectangle_of_a_larger_picture) {
    std::vector<uint8_t> picture(320 * 200), part(40 * 30);
    for (int i = 0; i < 320 * 200; ++i) picture[i] = static_cast<uint8_t>(i * 7 + i / 320);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) part[y * 40 + x] = picture[(y + 50) * 320 + x + 100];
    host::gif_lzw_encoder encoder;
    std::vector<uint8_t> from_picture, from_part;
    encoder.encode(picture.data() + 50 * 320 + 100, 320, 40, 30, from_picture);
    encoder.encode(part.data(), 40, 40, 30, from_part);
    EXPECT_EQ(from_picture, from_part);
    EXPECT_EQ(from_part, giflib_image_data(part, 40, 30));
}

}  // namespace
