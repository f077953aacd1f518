// SDL2 looked up when the window opens: see sdl_library.h.
#include "host/sdl_library.h"

#include <dlfcn.h>

namespace host {

const sdl_library* load_sdl(std::string& error) {
    static sdl_library sdl;
    static bool loaded = false;
    if (loaded) return &sdl;
    constexpr const char* file = "libSDL2-2.0.so.0";
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = std::string("cannot load ") + file + (reason ? std::string(": ") + reason : std::string());
        return nullptr;
    }
    const char* missing = nullptr;
#define HOST_SDL_LOOK_UP(name)                                                     \
    sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, "SDL_" #name)); \
    if (!sdl.name && !missing) missing = "SDL_" #name;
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
