// The window: its size on a table of desktops, and Alt+Pause on SDL's
// offscreen driver, with the events pushed as SDL would deliver them.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/window.h"
#include "host/window_fit.h"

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

}  // namespace
