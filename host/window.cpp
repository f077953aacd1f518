#include "host/window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/colours.h"
#include "host/keys.h"
#include "host/options.h"
#include "host/png_shot.h"
#include "host/window_fit.h"

namespace host {

namespace {

constexpr int width = pc::picture::width;
constexpr int height = pc::picture::height;
constexpr int aspect_width = 320;   // the 4:3 frame the picture fills
constexpr int aspect_height = 240;


// The video drivers that show a window to somebody, for SDL to try in turn.
// Left to itself SDL would end with its offscreen driver, which "opens" a
// window nobody sees; Wayland without a runtime directory cannot connect and
// only prints a complaint. SDL_VIDEODRIVER in the environment still decides
// (SDL_VIDEODRIVER=offscreen runs the window code without a display).
const char* display_drivers() {
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    bool wayland_possible = std::getenv("XDG_RUNTIME_DIR") || (wayland_display && wayland_display[0] == '/');
    return wayland_possible ? "x11,wayland,KMSDRM" : "x11,KMSDRM";
}

}  // namespace

window::~window() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_started_) SDL_Quit();
}

bool window::open(int scale, bool fullscreen, std::string& error) {
    SDL_SetMainReady();
    // Ctrl+C in the terminal ends the process as usual instead of arriving
    // as a window close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, display_drivers());
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    sdl_started_ = true;
    SDL_Rect desktop = {0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) desktop = {0, 0, 0, 0};
    fitted_scale fitted = fit_scale(desktop.w, desktop.h, scale, default_scale);
    if (fitted.reduced) {
        std::fprintf(stderr, "credits: --scale %d (%dx%d) does not fit the desktop's %dx%d: using %d (%dx%d)\n",
                     scale, aspect_width * scale, aspect_height * scale, desktop.w, desktop.h, fitted.scale,
                     aspect_width * fitted.scale, aspect_height * fitted.scale);
    }
    scale = fitted.scale;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("credits", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, aspect_width * scale,
                               aspect_height * scale, flags);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (!texture_) {
        error = SDL_GetError();
        return false;
    }
    if (fullscreen) SDL_ShowCursor(SDL_DISABLE);
    last_ = std::make_unique<pc::picture>();
    upload();
    present();
    return true;
}

void window::show(const pc::picture& p) {
    // A still picture is not drawn again, so that a waiting program costs
    // next to nothing.
    if (std::memcmp(last_->pixels, p.pixels, sizeof p.pixels) == 0 && std::memcmp(last_->dac, p.dac, sizeof p.dac) == 0)
        return;
    *last_ = p;
    upload();
    present();
}

// Converts the kept picture to the texture's colours.
void window::upload() {
    const pc::picture& p = *last_;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = 0xFF000000u | uint32_t(dac_to_8bit(p.dac[i * 3])) << 16 |
                     uint32_t(dac_to_8bit(p.dac[i * 3 + 1])) << 8 | dac_to_8bit(p.dac[i * 3 + 2]);
    }
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &texels, &pitch) == 0) {
        for (int y = 0; y < height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + y * pitch);
            const uint8_t* source = p.pixels + y * width;
            for (int x = 0; x < width; ++x) row[x] = colours[source[x]];
        }
        SDL_UnlockTexture(texture_);
    }
}

// The picture fills the largest 4:3 area that fits, centred, with black bars.
void window::present() {
    int output_width = 0, output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    SDL_Rect area;
    if (output_width * aspect_height > output_height * aspect_width) {
        area.h = output_height;
        area.w = output_height * aspect_width / aspect_height;
    } else {
        area.w = output_width;
        area.h = output_width * aspect_height / aspect_width;
    }
    area.x = (output_width - area.w) / 2;
    area.y = (output_height - area.h) / 2;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &area);
    SDL_RenderPresent(renderer_);
}

void window::toggle_fullscreen() {
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    present();
}

void window::screenshot() {
    std::string name, error;
    if (!save_screenshot(*last_, name, error)) {
        std::fprintf(stderr, "credits: %s\n", error.c_str());
        return;
    }
    std::vector<char> directory(4096);
    const char* where = getcwd(directory.data(), directory.size()) ? directory.data() : ".";
    std::fprintf(stderr, "credits: screenshot saved as %s/%s\n", where, name.c_str());
}

void window::set_paused(bool paused) {
    paused_ = paused;
    SDL_SetWindowTitle(window_, paused ? "credits (paused: Alt+Pause resumes)" : "credits");
    if (pause_listener_) pause_listener_(paused);
}

void window::pump(pc::machine& m) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, m);
    while (paused_) {
        if (SDL_WaitEvent(&event)) handle(event, m);
    }
}

void window::handle(const SDL_Event& event, pc::machine& m) {
    switch (event.type) {
    case SDL_QUIT:
        if (closed_once_) throw pc::program_end{3};
        closed_once_ = true;
        m.key_at(m.now_ns(), 0x01);
        m.key_at(m.now_ns() + key_tap_ns, 0x81);
        // The Esc must reach a running machine.
        if (paused_) set_paused(false);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED)
            present();
        break;
    case SDL_KEYDOWN: {
        SDL_Scancode key = event.key.keysym.scancode;
        SDL_Keymod mods = static_cast<SDL_Keymod>(event.key.keysym.mod);
        if ((mods & KMOD_ALT) && (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER)) {
            swallowed_.insert(key);
            if (!event.key.repeat) toggle_fullscreen();
        } else if ((mods & KMOD_CTRL) && key == SDL_SCANCODE_F5) {
            swallowed_.insert(key);
            if (!event.key.repeat) screenshot();
        } else if ((mods & KMOD_ALT) && key == SDL_SCANCODE_PAUSE) {
            swallowed_.insert(key);
            if (!event.key.repeat) set_paused(!paused_);
        } else if (uint8_t make = scan_code_of_usage(static_cast<uint16_t>(key))) {
            // A held key repeats its make code, as the keyboard's typematic does.
            m.key_at(m.now_ns(), make);
            if (!event.key.repeat) pressed_at_[make] = m.now_ns();
        }
        break;
    }
    case SDL_KEYUP: {
        SDL_Scancode key = event.key.keysym.scancode;
        if (swallowed_.erase(key)) break;
        if (uint8_t make = scan_code_of_usage(static_cast<uint16_t>(key))) {
            // Events are handled in batches, so a short press can come
            // with its release; the machine sees every press held for
            // at least key_tap_ns, like a tap of the key script.
            uint64_t release_ns = std::max(m.now_ns(), pressed_at_[make] + key_tap_ns);
            m.key_at(release_ns, static_cast<uint8_t>(make | 0x80));
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace host
