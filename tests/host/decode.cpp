#include "decode.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace test {

gif_file decode_gif(const std::string& path) {
    gif_file result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        ADD_FAILURE() << path << ": " << GifErrorString(error);
        return result;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return result;
    }
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    result.aspect_byte = gif->AspectByte;
    std::vector<uint8_t> indices(static_cast<std::size_t>(gif->SWidth * gif->SHeight), 0);
    std::vector<uint8_t> rgb(indices.size() * 3, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        GraphicsControlBlock control{};
        control.DelayTime = -1;
        DGifSavedExtensionToGCB(gif, i, &control);
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                uint8_t index = image.RasterBits[y * desc.Width + x];
                std::size_t at = static_cast<std::size_t>((desc.Top + y) * gif->SWidth + desc.Left + x);
                indices[at] = index;
                rgb[at * 3] = colours->Colors[index].Red;
                rgb[at * 3 + 1] = colours->Colors[index].Green;
                rgb[at * 3 + 2] = colours->Colors[index].Blue;
            }
        }
        result.frames.push_back({desc.Left, desc.Top, desc.Width, desc.Height, desc.ColorMap != nullptr,
                                 control.DelayTime, control.DisposalMode, indices, rgb});
    }
    DGifCloseFile(gif, &error);
    return result;
}

namespace {

// The libpng part stays free of C++ objects that a longjmp would skip.
bool read_png(FILE* file, png_file& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.bit_depth = png_get_bit_depth(png, info);
    out.colour_type = png_get_color_type(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries)) {
        out.palette.resize(static_cast<std::size_t>(entries) * 3);
        for (int i = 0; i < entries; ++i) {
            out.palette[i * 3] = palette[i].red;
            out.palette[i * 3 + 1] = palette[i].green;
            out.palette[i * 3 + 2] = palette[i].blue;
        }
    }
    out.indices.resize(png_get_rowbytes(png, info) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y) png_read_row(png, &out.indices[y * png_get_rowbytes(png, info)], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

png_file decode_png(const std::string& path) {
    png_file result;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        ADD_FAILURE() << path << ": cannot open";
        return result;
    }
    if (!read_png(file, result)) ADD_FAILURE() << path << ": not a readable PNG";
    std::fclose(file);
    return result;
}

namespace {

std::string quoted(const std::string& word) {
    std::string result = "'";
    for (char c : word) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// The standard output of a shell command; fails the current test when the
// command does not end with status 0.
std::string output_of(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;) output.append(block, got);
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ADD_FAILURE() << command << " failed";
    return output;
}

}  // namespace

video_stream probe_video(const std::string& path) {
    video_stream result;
    std::istringstream lines(
        output_of("ffprobe -v error -select_streams v:0 -show_entries "
                  "stream=codec_name,width,height,pix_fmt,sample_aspect_ratio,color_range,color_space,color_transfer,"
                  "color_primaries,r_frame_rate,avg_frame_rate,time_base -of default=noprint_wrappers=1 " +
                  quoted(path)));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "width") result.width = std::stoi(value);
        if (key == "height") result.height = std::stoi(value);
        if (key == "codec_name") result.codec = value;
        if (key == "pix_fmt") result.pix_fmt = value;
        if (key == "sample_aspect_ratio") result.sample_aspect_ratio = value;
        if (key == "color_range") result.color_range = value;
        if (key == "color_space") result.color_space = value;
        if (key == "color_transfer") result.color_transfer = value;
        if (key == "color_primaries") result.color_primaries = value;
        if (key == "r_frame_rate") result.r_frame_rate = value;
        if (key == "avg_frame_rate") result.avg_frame_rate = value;
        if (key == "time_base") result.time_base = value;
    }
    std::istringstream times(
        output_of("ffprobe -v error -select_streams v:0 -show_entries frame=pts -of csv=p=0 " + quoted(path)));
    for (std::string line; std::getline(times, line);)
        if (!line.empty()) result.pts.push_back(std::stoll(line));
    return result;
}

std::size_t decode_video(const std::string& path, int width, int height,
                         const std::function<void(const std::vector<uint8_t>& rgb)>& take) {
    const std::string command =
        "ffmpeg -v error -i " + quoted(path) + " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return 0;
    }
    std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    std::size_t frames = 0;
    for (;;) {
        const std::size_t got = std::fread(rgb.data(), 1, rgb.size(), pipe);
        if (got == 0) break;
        if (got != rgb.size()) {
            ADD_FAILURE() << path << ": a frame of " << got << " bytes, not " << width << "x" << height;
            break;
        }
        take(rgb);
        ++frames;
    }
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ADD_FAILURE() << command << " failed";
    return frames;
}

std::vector<std::string> mp4_boxes(const std::string& path) {
    std::vector<std::string> types;
    std::ifstream file(path, std::ios::binary);
    for (;;) {
        unsigned char head[16];
        const std::streamoff at = file.tellg();
        if (!file.read(reinterpret_cast<char*>(head), 8)) break;
        uint64_t size = uint64_t{head[0]} << 24 | uint64_t{head[1]} << 16 | uint64_t{head[2]} << 8 | head[3];
        types.emplace_back(reinterpret_cast<const char*>(head + 4), 4);
        if (size == 1) {  // a 64-bit size follows
            if (!file.read(reinterpret_cast<char*>(head + 8), 8)) break;
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | head[i];
        }
        if (size < 8) break;  // 0: the box goes to the end of the file
        file.seekg(at + static_cast<std::streamoff>(size));
    }
    return types;
}

}  // namespace test
