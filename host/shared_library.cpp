// Shared libraries looked up when they are needed: see shared_library.h.
#include "host/shared_library.h"

namespace host {

void* open_library(const char* file, std::string& error) {
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = std::string("cannot load ") + file + (reason ? std::string(": ") + reason : std::string());
    }
    return library;
}

}  // namespace host
