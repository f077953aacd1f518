// The video recorder's libraries looked up when a video is recorded: see
// video_libraries.h. The build gives each library's file name and package
// (host/CMakeLists.txt).
#include "host/video_libraries.h"

#include "host/shared_library.h"

namespace host {

const video_library_file video_library_files[video_library_count] = {
    {HOST_LIBAVUTIL_FILE, HOST_LIBAVUTIL_PACKAGE},
    {HOST_LIBAVCODEC_FILE, HOST_LIBAVCODEC_PACKAGE},
    {HOST_LIBAVFORMAT_FILE, HOST_LIBAVFORMAT_PACKAGE},
};

const video_libraries* load_video_libraries(std::string& error) {
    static video_libraries av;
    static bool loaded = false;
    if (loaded) return &av;
    // Each library is looked into before the next, which needs it, is
    // loaded: a fault is then told of the library that has it.
    void* opened[video_library_count] = {};
    for (int i = 0; i < video_library_count; ++i) {
        const video_library_file& file = video_library_files[i];
        std::string fault;
        const char* missing = nullptr;
        void* library = opened[i] = open_library(file.file, fault);
#define HOST_VIDEO_LOOK_UP(in, name) \
    if (library && in == i) look_up(library, #name, av.name, missing);
        HOST_VIDEO_FUNCTIONS(HOST_VIDEO_LOOK_UP)
#undef HOST_VIDEO_LOOK_UP
        if (missing) fault = std::string(file.file) + " has no " + missing;
        if (!fault.empty()) {
            error = fault + "; install " + file.package;
            for (void* opened_library : opened)
                if (opened_library) dlclose(opened_library);
            return nullptr;
        }
    }
    loaded = true;
    return &av;
}

}  // namespace host
