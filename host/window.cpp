#include "host/window.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/png_shot.h"
#include "host/program_name.h"
#include "host/sdl_library.h"
#include "host/stop_signals.h"
#include "host/window_fit.h"
#include "session/keys.h"
#include "util/colours.h"
#include "util/pixel_rows.h"
#include "util/printable.h"

namespace host {

namespace {

constexpr int width = pc::picture::width;
constexpr int height = pc::picture::height;
constexpr int aspect_width = 320;  // the 4:3 frame the picture fills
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

// Whether the renderer draws on the CPU: SDL's software renderer, or OpenGL
// from Mesa's software rasterizers (what a machine without a GPU has).
bool renders_on_cpu(const sdl_library& sdl, SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (sdl.GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;  // opengl and opengles2
    using gl_get_string = const unsigned char* (*)(unsigned int);
    constexpr unsigned int gl_renderer = 0x1F01;
    auto get_string = reinterpret_cast<gl_get_string>(sdl.GL_GetProcAddress("glGetString"));
    const char* name = get_string ? reinterpret_cast<const char*>(get_string(gl_renderer)) : nullptr;
    if (!name) return false;
    for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "swrast"}) {
        if (std::strstr(name, cpu)) return true;
    }
    return false;
}

// The largest 4:3 area that fits in the output, centred.
SDL_Rect letterbox(int output_width, int output_height) {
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
    return area;
}

// The picture row or column that nearest scaling shows at output position
// `i` of `size`: the one under the position's centre, as a texture samples.
int nearest(int i, int size, int source_size) {
    return static_cast<int>((2 * int64_t(i) + 1) * source_size / (2 * int64_t(size)));
}

// Pictures are compared, and drawn on the surface, in tiles of this many
// pixels square (320 and 200 are multiples of it).
constexpr int tile = 8;
static_assert(width % tile == 0 && height % tile == 0);

// The parts of `now` whose pixels differ from `before`: in each row of
// tiles, each run of tiles with a pixel that differs. Empty when none does.
void changed_tiles(const pc::picture& before, const pc::picture& now, std::vector<picture_area>& areas) {
    areas.clear();
    constexpr int columns = width / tile;
    for (int top = 0; top < height; top += tile) {
        bool changed[columns + 1] = {};  // the last, never changed, ends a run at the right edge
        for (int y = top; y < top + tile; ++y) {
            const uint8_t* row = now.pixels + y * width;
            const uint8_t* shown = before.pixels + y * width;
            // A pixel that differs marks its tile; the search goes on in the next.
            for (int x = frontend::first_difference(row, shown, 0, width); x < width;
                 x = frontend::first_difference(row, shown, (x / tile + 1) * tile, width))
                changed[x / tile] = true;
        }
        for (int column = 0, run = -1; column <= columns; ++column) {
            if (changed[column] && run < 0) run = column;
            if (!changed[column] && run >= 0) {
                areas.push_back({run * tile, top, column * tile - 1, top + tile - 1});
                run = -1;
            }
        }
    }
}

}  // namespace

window::window() = default;

window::~window() {
    if (texture_) sdl_->DestroyTexture(texture_);
    if (renderer_) sdl_->DestroyRenderer(renderer_);
    if (window_) sdl_->DestroyWindow(window_);
    if (sdl_started_) sdl_->Quit();
}

bool window::open(int scale, bool fullscreen, std::string& error) {
    sdl_ = load_sdl(error);
    if (!sdl_) return false;
    sdl_->SetMainReady();
    // Ctrl+C in the terminal ends the run through credits' own handler
    // (stop_signals.h) instead of arriving as a window close.
    sdl_->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl_->SetHint(SDL_HINT_VIDEODRIVER, display_drivers());
    if (sdl_->Init(SDL_INIT_VIDEO) != 0) {
        error = sdl_->GetError();
        return false;
    }
    sdl_started_ = true;
    SDL_Rect desktop = {0, 0, 0, 0};
    if (sdl_->GetDisplayUsableBounds(0, &desktop) != 0) desktop = {0, 0, 0, 0};
    fitted_scale fitted = fit_scale(desktop.w, desktop.h, scale, default_scale);
    if (fitted.reduced) {
        std::fprintf(stderr, "%s: --scale %d (%dx%d) does not fit the desktop's %dx%d: using %d (%dx%d)\n",
                     program_name().c_str(), scale, aspect_width * scale, aspect_height * scale, desktop.w, desktop.h,
                     fitted.scale, aspect_width * fitted.scale, aspect_height * fitted.scale);
    }
    scale = fitted.scale;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = sdl_->CreateWindow(program_name().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 aspect_width * scale, aspect_height * scale, flags);
    if (!window_ || !open_renderer()) {
        error = sdl_->GetError();
        return false;
    }
    if (fullscreen) sdl_->ShowCursor(SDL_DISABLE);
    last_ = std::make_unique<pc::picture>();
    upload();
    present();
    return true;
}

// A renderer with a streaming texture where it draws on a GPU; otherwise
// no renderer (the picture goes to the window's surface) when the surface
// has 32-bit pixels.
bool window::open_renderer() {
    renderer_ = sdl_->CreateRenderer(window_, -1, 0);
    if (renderer_ && renders_on_cpu(*sdl_, renderer_)) {
        sdl_->DestroyRenderer(renderer_);
        renderer_ = nullptr;
        // The surface as the X server's shared memory image, not a texture
        // of a renderer again.
        sdl_->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* surface = sdl_->GetWindowSurface(window_);
        if (surface && surface->format->BytesPerPixel == 4) return true;
        renderer_ = sdl_->CreateRenderer(window_, -1, 0);
    }
    if (!renderer_) return false;
    sdl_->SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    texture_ = sdl_->CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    return texture_ != nullptr;
}

void window::show(const pc::picture& p) {
    // A still picture is not drawn again, so that a waiting program costs
    // next to nothing.
    if (p.same_as_previous) return;
    if (!texture_) {
        // Only the tiles that changed go to the window's surface; all of
        // it when a colour did.
        const bool one_table = last_->colour_changes.empty() && p.colour_changes.empty();
        if (one_table && std::memcmp(last_->dac, p.dac, sizeof p.dac) == 0) {
            changed_tiles(*last_, p, changed_);
            if (changed_.empty()) return;
        } else {
            changed_.assign(1, {0, 0, width - 1, height - 1});
        }
        *last_ = p;
        draw_on_surface(changed_);
        return;
    }
    if (last_->colour_changes.empty() && p.colour_changes.empty() &&
        std::memcmp(last_->pixels, p.pixels, sizeof p.pixels) == 0 && std::memcmp(last_->dac, p.dac, sizeof p.dac) == 0)
        return;
    *last_ = p;
    upload();
    present();
}

// Converts the kept picture to the texture's colours.
void window::upload() {
    if (!texture_) return;
    const pc::picture& p = *last_;
    const auto argb = [](uint8_t r, uint8_t g, uint8_t b) {
        return 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;  // ARGB8888
    };
    uint32_t colours[256];
    frontend::dac_to_pixels(p.dac, colours, argb);
    const bool mixed = !p.colour_changes.empty();
    if (mixed) {
        resolved_.resize(static_cast<std::size_t>(width) * height);
        frontend::picture_to_pixels(p, resolved_.data(), argb);
    }
    void* texels = nullptr;
    int pitch = 0;
    if (sdl_->LockTexture(texture_, nullptr, &texels, &pitch) == 0) {
        for (int y = 0; y < height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + y * pitch);
            const uint8_t* source = p.pixels + y * width;
            if (mixed)
                std::memcpy(row, resolved_.data() + y * width, width * 4);
            else
                for (int x = 0; x < width; ++x) row[x] = colours[source[x]];
        }
        sdl_->UnlockTexture(texture_);
    }
}

// The picture fills the largest 4:3 area that fits, centred, with black bars.
void window::present() {
    if (!texture_) {
        draw_on_surface({{0, 0, width - 1, height - 1}});
        return;
    }
    int output_width = 0, output_height = 0;
    sdl_->GetRendererOutputSize(renderer_, &output_width, &output_height);
    const SDL_Rect area = letterbox(output_width, output_height);
    sdl_->SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl_->RenderClear(renderer_);
    sdl_->RenderCopy(renderer_, texture_, nullptr, &area);
    sdl_->RenderPresent(renderer_);
}

// Scales the parts `changed` of the kept picture into the window's surface
// and shows them: each colour is looked up once per picture pixel, and
// output rows that show the same picture row are copies. The whole picture
// is drawn with its bars.
void window::draw_on_surface(const std::vector<picture_area>& changed) {
    SDL_Surface* surface = sdl_->GetWindowSurface(window_);  // a new one after a resize
    if (!surface) return;
    const SDL_Rect area = letterbox(surface->w, surface->h);
    if (area.w <= 0 || area.h <= 0) return;
    const bool whole = changed.size() == 1 && changed[0].left == 0 && changed[0].top == 0 &&
                       changed[0].right == width - 1 && changed[0].bottom == height - 1;
    if (whole) sdl_->FillRect(surface, nullptr, sdl_->MapRGB(surface->format, 0, 0, 0));

    const pc::picture& p = *last_;
    const auto mapped = [&](uint8_t r, uint8_t g, uint8_t b) { return sdl_->MapRGB(surface->format, r, g, b); };
    uint32_t colours[256];
    frontend::dac_to_pixels(p.dac, colours, mapped);
    // A picture of several colour tables: every pixel's colour at once.
    const bool mixed = !p.colour_changes.empty();
    if (mixed) {
        resolved_.resize(static_cast<std::size_t>(width) * height);
        frontend::picture_to_pixels(p, resolved_.data(), mapped);
    }
    if (scaled_width_ != area.w || scaled_height_ != area.h) {
        // For this size: the picture column of each output column, and the
        // first output column and row that show each picture column and row.
        scaled_width_ = area.w;
        scaled_height_ = area.h;
        columns_.resize(static_cast<std::size_t>(area.w));
        for (int x = 0; x < area.w; ++x) columns_[x] = static_cast<uint16_t>(nearest(x, area.w, width));
        first_column_.assign(width + 1, area.w);
        for (int x = area.w - 1; x >= 0; --x) first_column_[columns_[x]] = x;
        for (int c = width - 1; c >= 0; --c) first_column_[c] = std::min(first_column_[c], first_column_[c + 1]);
        first_row_.assign(height + 1, area.h);
        for (int y = area.h - 1; y >= 0; --y) first_row_[nearest(y, area.h, height)] = y;
        for (int r = height - 1; r >= 0; --r) first_row_[r] = std::min(first_row_[r], first_row_[r + 1]);
    }
    const int repeat = area.w % width == 0 ? area.w / width : 0;  // a whole number of output columns each

    if (SDL_MUSTLOCK(surface) && sdl_->LockSurface(surface) != 0) return;
    shown_.clear();
    for (const picture_area& part : changed) {
        // The output columns from..to-1 and rows top..bottom-1 show it.
        const int from = first_column_[part.left], to = first_column_[part.right + 1];
        const int top = first_row_[part.top], bottom = first_row_[part.bottom + 1];
        if (from >= to || top >= bottom) continue;
        const std::size_t row_bytes = static_cast<std::size_t>(to - from) * 4;
        uint8_t* origin = static_cast<uint8_t*>(surface->pixels) + area.y * surface->pitch + (area.x + from) * 4;
        const uint32_t* drawn = nullptr;  // the previous output row, when it shows the same picture row
        int drawn_row = -1;
        for (int y = top; y < bottom; ++y) {
            const int row = nearest(y, area.h, height);
            uint32_t* out = reinterpret_cast<uint32_t*>(origin + y * surface->pitch);
            if (row == drawn_row) {
                std::memcpy(out, drawn, row_bytes);
            } else if (repeat) {
                const uint8_t* source = p.pixels + row * width;
                const uint32_t* shown = mixed ? resolved_.data() + row * width : nullptr;
                uint32_t* o = out;
                for (int x = part.left; x <= part.right; ++x) {
                    const uint32_t colour = mixed ? shown[x] : colours[source[x]];
                    for (int r = 0; r < repeat; ++r) *o++ = colour;
                }
            } else {
                const uint8_t* source = p.pixels + row * width;
                const uint32_t* shown = mixed ? resolved_.data() + row * width : nullptr;
                for (int x = from; x < to; ++x)
                    out[x - from] = mixed ? shown[columns_[x]] : colours[source[columns_[x]]];
            }
            drawn = out;
            drawn_row = row;
        }
        shown_.push_back({area.x + from, area.y + top, to - from, bottom - top});
    }
    if (SDL_MUSTLOCK(surface)) sdl_->UnlockSurface(surface);
    if (whole) {
        sdl_->UpdateWindowSurface(window_);
    } else if (!shown_.empty()) {
        sdl_->UpdateWindowSurfaceRects(window_, shown_.data(), static_cast<int>(shown_.size()));
    }
}

void window::toggle_fullscreen() {
    bool full = sdl_->GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl_->SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    sdl_->ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    present();
}

void window::screenshot() {
    std::string name, error;
    if (!save_screenshot(*last_, name, error)) {
        frontend::print_message(program_name().c_str(), error);
        return;
    }
    std::vector<char> directory(4096);
    const char* where = getcwd(directory.data(), directory.size()) ? directory.data() : ".";
    frontend::print_message(program_name().c_str(), "screenshot saved as " + std::string(where) + "/" + name);
}

void window::set_paused(bool paused) {
    paused_ = paused;
    const std::string title = paused ? program_name() + " (paused: Alt+Pause resumes)" : program_name();
    sdl_->SetWindowTitle(window_, title.c_str());
    if (pause_listener_) pause_listener_(paused);
}

void window::show_fault(const std::string& message) {
    const std::string line = program_name() + ": " + message;
    sdl_->ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, program_name().c_str(), line.c_str(), window_);
}

void window::pump(pc::machine& m) {
    SDL_Event event;
    while (sdl_->PollEvent(&event)) handle(event, m);
    // A stop signal ends a paused run too: it is looked at between events.
    while (paused_) {
        if (sdl_->WaitEventTimeout(&event, 100)) handle(event, m);
        stop_if_signalled();
    }
}

void window::handle(const SDL_Event& event, pc::machine& m) {
    switch (event.type) {
    case SDL_QUIT:
        if (closed_once_) throw pc::program_end{3};
        closed_once_ = true;
        keyboard_.tap(m, frontend::scan_code_of("esc"));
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
        } else if (uint8_t make = frontend::scan_code_of_usage(static_cast<uint16_t>(key))) {
            keyboard_.press(m, make, event.key.repeat != 0);
        }
        break;
    }
    case SDL_KEYUP: {
        SDL_Scancode key = event.key.keysym.scancode;
        if (swallowed_.erase(key)) break;
        if (uint8_t make = frontend::scan_code_of_usage(static_cast<uint16_t>(key))) keyboard_.release(m, make);
        break;
    }
    default: break;
    }
}

}  // namespace host
