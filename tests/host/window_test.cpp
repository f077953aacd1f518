// The window: its size on a table of desktops, Alt+Pause on SDL's
// offscreen driver, with the events pushed as SDL would deliver them, and
// what it shows after pictures that change in parts.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "host/window.h"
#include "host/window_fit.h"
#include "util/colours.h"

namespace {

struct fit_case {
    int usable_width, usable_height, requested;
    int scale;
    bool reduced;
};

TEST(window_fit, takes_the_largest_scale_that_fits_the_usable_desktop) {
    const fit_case cases[] = {
        // Not asked: the largest that fits, 3 at most.
        {1280, 1024, 0, 3, false},
        {1280, 994, 0, 3, false},  // a 30-pixel panel
        {3840, 2160, 0, 3, false},
        {1024, 740, 0, 3, false},  // 960 x 720 just fits
        {1024, 719, 0, 2, false},  // one row short
        {800, 600, 0, 2, false},
        {639, 480, 0, 1, false},
        {300, 200, 0, 1, false},  // nothing fits: 1 all the same
        {0, 0, 0, 3, false},      // the desktop is unknown
        // Asked: kept when it fits, otherwise reduced.
        {1280, 1024, 4, 4, false},
        {1280, 1024, 5, 4, true},
        {1280, 1024, 10, 4, true},
        {1280, 994, 4, 4, false},
        {1280, 950, 4, 3, true},
        {3840, 2160, 10, 9, true},
        {3840, 2160, 1, 1, false},
        {300, 200, 2, 1, true},
        {0, 0, 7, 7, false},
    };
    for (const fit_case& c : cases) {
        host::fitted_scale fitted = host::fit_scale(c.usable_width, c.usable_height, c.requested, 3);
        EXPECT_EQ(fitted.scale, c.scale) << c.usable_width << "x" << c.usable_height << " asked " << c.requested;
        EXPECT_EQ(fitted.reduced, c.reduced) << c.usable_width << "x" << c.usable_height << " asked " << c.requested;
    }
}

SDL_Event key(Uint32 type, SDL_Scancode code, Uint16 mods) {
    SDL_Event event = {};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    event.key.keysym.mod = mods;
    return event;
}

void push(std::vector<SDL_Event> events) {
    for (SDL_Event& event : events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class alt_pause : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        ASSERT_TRUE(screen.open(1, false, error)) << error;
        screen.on_pause([this](bool paused) { pauses.push_back(paused); });
    }

    host::window screen;
    pc::machine machine;
    std::vector<bool> pauses;
};

TEST_F(alt_pause, pauses_until_pressed_again_and_keys_go_on_meanwhile) {
    push({key(SDL_KEYDOWN, SDL_SCANCODE_PAUSE, KMOD_LALT), key(SDL_KEYUP, SDL_SCANCODE_PAUSE, KMOD_LALT),
          key(SDL_KEYDOWN, SDL_SCANCODE_A, 0), key(SDL_KEYUP, SDL_SCANCODE_A, 0)});
    // A second thread is not needed: the events that resume are queued
    // before pump waits, so pump returns only after handling them.
    push({key(SDL_KEYDOWN, SDL_SCANCODE_PAUSE, KMOD_RALT), key(SDL_KEYUP, SDL_SCANCODE_PAUSE, KMOD_RALT)});
    screen.pump(machine);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

TEST_F(alt_pause, plain_pause_is_no_command) {
    push({key(SDL_KEYDOWN, SDL_SCANCODE_PAUSE, 0), key(SDL_KEYUP, SDL_SCANCODE_PAUSE, 0)});
    screen.pump(machine);
    EXPECT_TRUE(pauses.empty());
}

TEST_F(alt_pause, closing_the_window_resumes_so_that_its_esc_arrives) {
    SDL_Event close = {};
    close.type = SDL_QUIT;
    push({key(SDL_KEYDOWN, SDL_SCANCODE_PAUSE, KMOD_LALT), close});
    screen.pump(machine);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

// The window as SDL has it: the one window there is.
SDL_Window* only_window() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// Every pixel of the window's surface against `p` scaled to the largest 4:3
// area (nearest pixel, as a texture samples) with black around it.
void expect_shown(SDL_Window* sdl_window, const pc::picture& p, const char* after) {
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_window);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    const int w = surface->w, h = surface->h;
    const int area_w = w * 3 > h * 4 ? h * 4 / 3 : w, area_h = w * 3 > h * 4 ? h : w * 3 / 4;
    const int area_x = (w - area_w) / 2, area_y = (h - area_h) / 2;
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x) {
            uint32_t expected = SDL_MapRGB(surface->format, 0, 0, 0);
            if (x >= area_x && x < area_x + area_w && y >= area_y && y < area_y + area_h) {
                const int px = (2 * (x - area_x) + 1) * pc::picture::width / (2 * area_w);
                const int py = (2 * (y - area_y) + 1) * pc::picture::height / (2 * area_h);
                const uint8_t* dac = p.dac + 3 * p.pixels[py * pc::picture::width + px];
                expected = SDL_MapRGB(surface->format, frontend::dac_to_8bit(dac[0]), frontend::dac_to_8bit(dac[1]),
                                      frontend::dac_to_8bit(dac[2]));
            }
            if (row[x] != expected && ++wrong <= 3)
                ADD_FAILURE() << after << ": " << w << "x" << h << " pixel " << x << "," << y;
        }
    }
}

TEST(window_drawing, shows_the_last_picture_whatever_changed_between) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    host::window screen;
    std::string error;
    ASSERT_TRUE(screen.open(2, false, error)) << error;
    SDL_Window* sdl_window = only_window();
    ASSERT_NE(sdl_window, nullptr);
    if (SDL_GetRenderer(sdl_window)) GTEST_SKIP() << "the window draws with a GPU renderer here";
    pc::machine machine;

    auto p = std::make_unique<pc::picture>();
    uint32_t noise = 1;
    for (uint8_t& pixel : p->pixels) pixel = static_cast<uint8_t>((noise = noise * 1103515245 + 12345) >> 24);
    for (int i = 0; i < 768; ++i) p->dac[i] = static_cast<uint8_t>(i * 7 % 64);
    const struct {
        const char* what;
        void (*change)(pc::picture&);
    } steps[] = {
        {"the first picture", [](pc::picture&) {}},
        {"single pixels in corners and at tile edges",
         [](pc::picture& q) {
             for (int at : {0, 7, 8, 319, 320 * 8 - 1, 320 * 8, 320 * 199, 320 * 200 - 1, 320 * 100 + 160})
                 q.pixels[at] ^= 0x55;
         }},
        {"a block across tiles",
         [](pc::picture& q) {
             for (int y = 13; y < 42; ++y)
                 for (int x = 30; x < 77; ++x) q.pixels[y * 320 + x] = static_cast<uint8_t>(x + y);
         }},
        {"a colour", [](pc::picture& q) { q.dac[3 * q.pixels[0]] ^= 0x3F; }},
        {"nothing", [](pc::picture&) {}},
    };
    for (int size : {0, 1}) {
        if (size == 1) {
            // A size that is no multiple of the picture: the window draws
            // it all again at once, and the parts after that at that scale.
            SDL_SetWindowSize(sdl_window, 701, 507);
            screen.pump(machine);
        }
        for (const auto& step : steps) {
            step.change(*p);
            screen.show(*p);
            expect_shown(sdl_window, *p, step.what);
        }
    }
}

}  // namespace
