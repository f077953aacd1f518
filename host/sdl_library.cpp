// SDL2 looked up when the window opens: see sdl_library.h.
#include "host/sdl_library.h"

#include "host/shared_library.h"

namespace host {

const sdl_library* load_sdl(std::string& error) {
    static sdl_library sdl;
    static bool loaded = false;
    // A failure leaves loaded false, so a later call opens the library again; after a success
    // every call returns the same table.
    if (loaded) return &sdl;
    constexpr const char* file = "libSDL2-2.0.so.0";
    void* library = open_library(file, error);
    if (!library) return nullptr;
    const char* missing = nullptr;
#define HOST_SDL_LOOK_UP(name) look_up(library, "SDL_" #name, sdl.name, missing);
    // One look_up per listed function, named with the SDL_ prefix; missing keeps only the first
    // name that is absent.
    HOST_SDL_FUNCTIONS(HOST_SDL_LOOK_UP)
#undef HOST_SDL_LOOK_UP
    if (missing) {
        error = std::string(file) + " has no " + missing;
        dlclose(library);
        return nullptr;
    }
    loaded = true;
    return &sdl;
}

}  // namespace host
