// The video recorder's libraries (libavutil, libavcodec, libavformat)
// looked up when a video is recorded instead of linked: a run that records
// none then neither loads nor needs them and the codec libraries they bring,
// whose loading costs a good part of a headless run of the whole credits.
// The functions are theirs, with the types their headers give them, under
// their own names.
#ifndef HOST_VIDEO_LIBRARIES_H
#define HOST_VIDEO_LIBRARIES_H

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <string>

namespace host {

// The libraries, in the order they are loaded: each needs the ones before
// it.
enum video_library { libavutil, libavcodec, libavformat, video_library_count };

// The functions the video recorder calls, each with the library that has it.
// clang-format off
#define HOST_VIDEO_FUNCTIONS(F) \
    F(libavutil, av_dict_free) \
    F(libavutil, av_dict_set) \
    F(libavutil, av_frame_alloc) \
    F(libavutil, av_frame_free) \
    F(libavutil, av_frame_get_buffer) \
    F(libavutil, av_frame_make_writable) \
    F(libavutil, av_free) \
    F(libavutil, av_freep) \
    F(libavutil, av_log_set_level) \
    F(libavutil, av_malloc) \
    F(libavutil, av_opt_set) \
    F(libavutil, av_strerror) \
    F(libavcodec, av_packet_alloc) \
    F(libavcodec, av_packet_free) \
    F(libavcodec, av_packet_rescale_ts) \
    F(libavcodec, avcodec_alloc_context3) \
    F(libavcodec, avcodec_find_encoder_by_name) \
    F(libavcodec, avcodec_free_context) \
    F(libavcodec, avcodec_open2) \
    F(libavcodec, avcodec_parameters_from_context) \
    F(libavcodec, avcodec_receive_packet) \
    F(libavcodec, avcodec_send_frame) \
    F(libavformat, av_interleaved_write_frame) \
    F(libavformat, av_write_trailer) \
    F(libavformat, avformat_alloc_output_context2) \
    F(libavformat, avformat_free_context) \
    F(libavformat, avformat_new_stream) \
    F(libavformat, avformat_write_header) \
    F(libavformat, avio_alloc_context) \
    F(libavformat, avio_context_free) \
    F(libavformat, avio_flush)
// clang-format on

struct video_libraries {
#define HOST_VIDEO_POINTER(library, name) decltype(&::name) name = nullptr;
    HOST_VIDEO_FUNCTIONS(HOST_VIDEO_POINTER)
#undef HOST_VIDEO_POINTER
};

// A library as the program loads it: the file name the dynamic linker looks
// up (its SONAME, as the build found it) and the Debian package that holds
// it.
struct video_library_file {
    const char* file;
    const char* package;
};

// Each video_library's file.
extern const video_library_file video_library_files[video_library_count];

// The functions, loaded at the first call and kept; null when a library or
// one of its functions cannot be found, with one line in `error` that names
// the library, the fault and the package to install.
const video_libraries* load_video_libraries(std::string& error);

}  // namespace host

#endif
