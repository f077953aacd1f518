// The credits on the headless emulated PC, checked picture by picture
// against a model of the scroll: after frame f the bottom screen line shows
// row f of the "tape" (every text line's glyph rows one after the other),
// the line above it row f - 1, and so on; in the low four bits of each pixel
// lie the 25 balls at the positions of frame f, each ball drawn at (x, y)
// shown from screen line y - 2.
#ifndef TESTS_CREDITS_MODEL_H
#define TESTS_CREDITS_MODEL_H

#include "program_test_support.h"

#include <cstdint>
#include <string>
#include <vector>

#include "font/font.h"
#include "tests/machine_sinks.h"

const int width = pc::picture::width;
const int height = pc::picture::height;

struct shown {
    uint16_t display_start;
    std::vector<uint8_t> pixels;
};

// The low four bits of the picture after frame f, the balls alone.
std::vector<uint8_t> ball_layer(long f);

// The lines of a text whose lines end in CR LF.
std::vector<std::string> lines_of(const char* text);

class credits_test : public program_test {
protected:
    credits_test() { install_default_font(); }

    // Runs the whole program; one entry per distinct display start, in order:
    // entry 0 is the set-up, entry f the picture after frame f. The last
    // frame is never shown (the program clears page 0 and ends before the
    // next vertical sync), so a run of N frames leaves N entries: the
    // pictures of frames 1 to N - 1 are there because frame N waited for
    // two more syncs.
    int run_and_watch(uint64_t power_off_ns = 0) {
        pc::machine_options options;
        options.power_off_ns = power_off_ns;
        options.memory_bytes = machine->options().memory_bytes;
        boot(options);
        machine->set_picture_sink(
            [](void* test, const pc::picture& picture) { static_cast<credits_test*>(test)->note(picture); }, this);
        return run_credits_program();
    }

    // Keeps `picture` when it shows another display start than the last kept.
    void note(const pc::picture& picture) {
        uint16_t start = machine->vga.display_start;
        if (!frames.empty() && frames.back().display_start == start) return;
        frames.push_back({start, std::vector<uint8_t>(picture.pixels, picture.pixels + width * height)});
    }

    // Forgets the cleared page 0 shown from row 0 after the last frame, there
    // when a vertical sync falls within main's final clear.
    void drop_final_blank() {
        if (frames.size() > 1 && frames.back().display_start == 0) frames.pop_back();
    }

    // The glyph rows of each text line centred as the scroller centres them.
    void build_tape(const std::vector<std::string>& lines) {
        run([&] {
            font Font("crystal.fnt");
            Font.load();
            font_height = Font.bFont_Height;
            for (const std::string& line : lines) {
                int x0 = static_cast<WORD>(320 - Font.string_width(line.c_str())) >> 1;
                for (int row = 0; row < font_height; ++row) {
                    std::vector<uint8_t> pixels(width, 0);
                    int x = x0;
                    for (char c : line) {
                        int glyph = c - 32, w = Font.lpFont_Width[glyph];
                        for (int col = 0; col < w; ++col, ++x)
                            if (x < width) pixels[x] = Font.lpFont_Data[glyph][row * w + col];
                    }
                    tape.push_back(pixels);
                }
            }
        });
    }

    // Text in the high four bits (the font's pixels have none in the low
    // four), balls in the low four.
    void expect_frame_matches_tape(size_t f) {
        ASSERT_LT(f, frames.size());
        const std::vector<uint8_t>& pixels = frames[f].pixels;
        std::vector<uint8_t> balls = ball_layer(static_cast<long>(f));
        for (int y = 0; y < height; ++y) {
            long t = static_cast<long>(f) - (height - 1 - y);
            for (int x = 0; x < width; ++x) {
                uint8_t text = t >= 0 && t < static_cast<long>(tape.size()) ? tape[t][x] : 0;
                ASSERT_EQ(text & 0x0F, 0) << "a font pixel with low bits";
                uint8_t ball_shade = balls[y * width + x];
                text_over_ball += text != 0 && ball_shade != 0;
                ASSERT_EQ(pixels[y * width + x], text | ball_shade)
                    << "frame " << f << " line " << y << " column " << x;
            }
        }
    }

    // Display start after frame f: page 1 for odd frames, page 0 for even,
    // from page row D = f + 1 counted in 1..200.
    static uint16_t display_start_after(size_t f) {
        uint16_t page = f % 2 ? 0x8000 : 0x0000;
        return static_cast<uint16_t>(page + ((f % 200) + 1) * 80);
    }

    std::vector<shown> frames;
    std::vector<std::vector<uint8_t>> tape;
    int font_height = 0;
    long text_over_ball = 0;  // pixels checked where text lies over a ball
};

#endif
