// The SDL2 window: shows each displayed picture at 4:3 with sharp (nearest)
// scaling, letterboxed in whatever size the window has, and turns the host's
// keyboard into scan code bytes for the machine. With a GPU the renderer
// scales a texture; where OpenGL would run on the CPU, the picture is scaled
// here straight into the window's own surface instead, which costs far less.
// Keys: Esc and every other mapped key go to the machine as they are pressed
// and released (held for at least 50 ms of virtual time); closing the window sends Esc (press, release 50 ms later),
// closing it again powers the machine off; Alt+Enter toggles full screen;
// Ctrl+F5 saves the picture as NAME-NNN.png (png_shot.h) in the current directory;
// Alt+Pause pauses the machine and resumes it (the picture stays).
#ifndef HOST_WINDOW_H
#define HOST_WINDOW_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hw/pc/machine.h"
#include "session/keyboard.h"

union SDL_Event;
struct SDL_Rect;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

struct sdl_library;

// A rectangle of picture pixels, edges included.
struct picture_area {
    int left, top, right, bottom;
};

class window {
public:
    window();
    ~window();
    window(const window&) = delete;
    window& operator=(const window&) = delete;

    // Opens a window of 320x240 times the scale fit_scale gives for the
    // usable desktop (`scale` 0: not asked for; a reduced scale is reported
    // on stderr), or full screen. False with SDL's reason when there is no
    // display.
    bool open(int scale, bool fullscreen, std::string& error);

    // Called with true when Alt+Pause pauses the machine and with false
    // when it resumes; the wall clock that paces the machine stops between.
    void on_pause(std::function<void(bool paused)> listener) { pause_listener_ = std::move(listener); }

    // Draws the picture (unless it is the one on screen) and keeps it for
    // redraws and screenshots.
    void show(const pc::picture& p);

    // Handles the events that are waiting: keys become bytes for `m` at its
    // current time. Throws pc::program_end{3} when the window is closed a
    // second time. While paused it waits here for the events that resume.
    void pump(pc::machine& m);

    // Shows `message` in a box over the window until it is dismissed: the
    // fault that ended the program.
    void show_fault(const std::string& message);

private:
    void handle(const SDL_Event& event, pc::machine& m);
    void set_paused(bool paused);
    bool open_renderer();
    void upload();
    void present();
    void draw_on_surface(const std::vector<picture_area>& changed);
    void toggle_fullscreen();
    void screenshot();

    const sdl_library* sdl_ = nullptr;  // loaded by open()
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;  // null when drawing on the window's surface
    bool sdl_started_ = false;
    std::unique_ptr<pc::picture> last_;
    std::vector<uint32_t> resolved_;  // a picture of several colour tables, pixel by pixel
    // Surface drawing: the tiles that changed, the output rectangles drawn,
    // and the scaling for an output of scaled_width_ x scaled_height_.
    std::vector<picture_area> changed_;
    std::vector<SDL_Rect> shown_;
    int scaled_width_ = 0, scaled_height_ = 0;
    std::vector<uint16_t> columns_;  // the picture column of each output column
    std::vector<int> first_column_;  // picture column (or width) -> its first output column
    std::vector<int> first_row_;     // picture row (or height) -> its first output row
    bool closed_once_ = false;
    bool paused_ = false;
    std::function<void(bool)> pause_listener_;
    std::set<int> swallowed_;           // keys whose press was a window command: their release is not sent
    frontend::keyboard_keys keyboard_;  // every press held a tap's length at least
};

}  // namespace host

#endif
