// Shared libraries looked up when they are needed instead of linked (SDL2
// when a window opens, sdl_library.h; the video libraries when a video is
// recorded, video_libraries.h): a run that needs none of them never loads
// them. Each is opened by the file name the dynamic linker looks up (its
// SONAME) and stays loaded.
#ifndef HOST_SHARED_LIBRARY_H
#define HOST_SHARED_LIBRARY_H

#include <dlfcn.h>

#include <string>

namespace host {

// The library the dynamic linker finds by the name `file`; null with
// "cannot load FILE: why" in `error` when it cannot be loaded.
void* open_library(const char* file, std::string& error);

// Sets `function` to the function `name` of `library`, null when it has
// none; the first name not found is kept in `missing`.
template <typename function_type>
void look_up(void* library, const char* name, function_type& function, const char*& missing) {
    function = reinterpret_cast<function_type>(dlsym(library, name));
    if (!function && !missing) missing = name;
}

}  // namespace host

#endif
