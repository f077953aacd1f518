// SDL2 looked up when the window opens instead of linked: a run without a
// window then never loads SDL and the fifty libraries it brings, whose
// loading costs more than a headless run of the whole credits. The
// functions are SDL's own, with the types <SDL.h> gives them.
#ifndef HOST_SDL_LIBRARY_H
#define HOST_SDL_LIBRARY_H

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <string>

namespace host {

// The SDL functions the window calls, without their SDL_ prefix.
// clang-format off
#define HOST_SDL_FUNCTIONS(F) \
    F(CreateRenderer) \
    F(CreateTexture) \
    F(CreateWindow) \
    F(DestroyRenderer) \
    F(DestroyTexture) \
    F(DestroyWindow) \
    F(FillRect) \
    F(GL_GetProcAddress) \
    F(GetDisplayUsableBounds) \
    F(GetError) \
    F(GetRendererInfo) \
    F(GetRendererOutputSize) \
    F(GetWindowFlags) \
    F(GetWindowSurface) \
    F(Init) \
    F(LockSurface) \
    F(LockTexture) \
    F(MapRGB) \
    F(PollEvent) \
    F(Quit) \
    F(RenderClear) \
    F(RenderCopy) \
    F(RenderPresent) \
    F(SetHint) \
    F(SetMainReady) \
    F(SetRenderDrawColor) \
    F(SetWindowFullscreen) \
    F(SetWindowTitle) \
    F(ShowCursor) \
    F(ShowSimpleMessageBox) \
    F(UnlockSurface) \
    F(UnlockTexture) \
    F(UpdateWindowSurface) \
    F(UpdateWindowSurfaceRects) \
    F(WaitEventTimeout)
// clang-format on

struct sdl_library {
#define HOST_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
    HOST_SDL_FUNCTIONS(HOST_SDL_POINTER)
#undef HOST_SDL_POINTER
};

// SDL2's functions, loaded at the first call and kept; null with the
// reason when the library or one of them cannot be found.
const sdl_library* load_sdl(std::string& error);

}  // namespace host

#endif
