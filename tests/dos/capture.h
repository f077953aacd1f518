// DOSBox video captures (its Ctrl+Alt+F5 ZMBV .avi files, one frame per
// displayed frame) read back as the sequence of distinct pictures, each with
// the number of frames it stayed on screen. ffmpeg decodes the file.
//
// In a 256-colour mode DOSBox records 8-bit indices with its palette, each
// 6-bit DAC value v widened to (v << 2) | (v >> 4), so indices and DAC values
// come back exactly. Other modes come back as RGB.
#ifndef TESTS_DOS_CAPTURE_H
#define TESTS_DOS_CAPTURE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hw/pc/machine_types.h"
#include "screenshot.h"

namespace dosbox {

// One picture and how long it was shown: frames first .. first + frames - 1
// of its file (numbered from 0) were all this picture.
struct captured_picture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<uint8_t> indices;  // width * height, when indexed
    std::vector<rgb> palette;      // 256 entries as DOSBox rendered them, when indexed
    std::vector<rgb> pixels;       // width * height, when not indexed
    uint64_t first = 0;
    uint64_t frames = 0;
};

// What a capture file holds.
struct capture_info {
    int width = 0;
    int height = 0;
    bool indexed = false;
    uint64_t frames = 0;
    uint64_t pictures = 0;
};

// Decodes the file and calls `each` once per distinct picture, in order (two
// frames are the same picture when their indices and palette, or their RGB
// pixels, are equal). `each` returns false to stop early. False with a
// message naming the file and the fault when it cannot be decoded.
bool read_capture(const std::string& path, const std::function<bool(const captured_picture&)>& each, capture_info& info,
                  std::string& error);

// A 320x200 indexed picture as the emulated PC gives it: indices and 6-bit
// DAC values. False when the picture is another size, RGB, or has a colour
// that no 6-bit value widens to.
bool to_picture(const captured_picture& captured, pc::picture& p);

// How many pixels of the emulated PC's picture p the captured picture does
// not show as DOSBox would: a 320x200 indexed capture (the SVGA machines)
// index for index, with p's DAC colours widened; a 640x400 RGB one (the plain
// VGA machine, which doubles every pixel and renders through 16-bit colour)
// as 2x2 blocks, each of the colour of p's pixel through RGB565. -1 when the
// capture is neither, so not of the 320x200 256-colour mode.
long differing_pixels(const captured_picture& captured, const pc::picture& p);
// The captured picture is p as DOSBox shows it, down to the colours of the
// DAC entries that no pixel uses (in an indexed capture).
bool shows(const captured_picture& captured, const pc::picture& p);
// Every pixel is black.
bool black(const captured_picture& captured);

// Writes the captured picture as an RGB PNG of its own size.
bool write_capture_png(const char* path, const captured_picture& captured);

// FNV-1a over the indices and the palette (or the RGB pixels): a short name
// for a picture, to tell pictures apart in listings.
uint64_t picture_hash(const captured_picture& captured);

}  // namespace dosbox

#endif
