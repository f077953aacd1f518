// Font files for the tools through the format's codec. See font_io.h.
#include "tools/font_io.h"

#include <cstdio>
#include <stdexcept>

#include "util/input_file.h"
#include "util/output_file.h"
#include "util/printable.h"

namespace fonttools {
namespace {

// Throws when the image breaks the format's limits: a fault of the caller,
// not of any file.
void check_consistent(const font_image& image) {
    // Height and every width are each stored in one byte of the header by encode_font, so a value
    // of 256 would otherwise wrap to 0 in the file.
    if (image.height < 0 || image.height > 255) throw std::invalid_argument("font height out of 0..255");
    // Each glyph's buffer must hold exactly width x height bytes, because encode_font packs
    // glyph.size() bytes. For example, width 6 at height 10 needs 60 bytes.
    for (int i = 0; i < glyph_count; ++i)
        if (image.widths[i] < 0 || image.widths[i] > 255 ||
            image.glyphs[i].size() != static_cast<std::size_t>(image.widths[i]) * image.height)
            throw std::invalid_argument("glyph " + std::to_string(i) + " does not match its width and height");
}

// Appends the stream to `bytes` in 64 KiB blocks until fread returns 0. Both end of file and a
// read error end the loop, so ferror tells them apart.
bool read_whole(std::FILE* file, std::vector<uint8_t>& bytes) {
    uint8_t block[65536];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + count);
    return !std::ferror(file);
}

}  // namespace

std::size_t font_image::glyph_bytes() const {
    std::size_t total = 0;
    for (int width : widths) total += static_cast<std::size_t>(width) * height;
    return total;
}

int font_image::string_width(const std::string& text) const {
    int width = 0;
    // Reading a char as unsigned keeps codes above 127 positive. A code outside 32..126, such as
    // 31 (index -1) or 200 (index 168), then falls outside the array, and at() throws
    // std::out_of_range.
    for (unsigned char c : text) width += widths.at(c - first_code);
    return width;
}

bool decode_font(const std::vector<uint8_t>& file, font_image& image, font_fault& fault) {
    // The image is reset first, so that after any false return the caller holds an empty font
    // rather than part of an earlier one.
    image = font_image();
    if (file.size() < FONT_HEADER_SIZE) {
        fault = {FONT_ENDS_IN_HEADER, 0};
        return false;
    }
    const uint8_t height = file[0];
    const uint8_t* widths = file.data() + 1;
    const uint8_t* packed = file.data() + FONT_HEADER_SIZE;
    const std::size_t packed_size = file.size() - FONT_HEADER_SIZE;
    // The length and the packets are checked before any block is allocated,
    // so that a damaged file whose header claims a large store costs
    // nothing more.
    if (packed_size < least_packed_length(height, widths)) {
        fault = {FONT_TOO_SHORT, 0};
        return false;
    }
    // The first pass gets no glyph buffers (nullptr) and only walks the packets. It stops once
    // every glyph is complete, on an overrun, or when the packed bytes run out.
    font_unpacker check(height, widths, nullptr);
    for (std::size_t used = 0; used < packed_size && !check.complete() && !check.overrun();)
        used += check.unpack(packed + used, packed_size - used);
    // A fault kind other than FONT_NO_FAULT carries the place where the packets went wrong; bytes
    // left after the last glyph were never read, so they raise no fault.
    fault = check.fault();
    if (fault.Kind != FONT_NO_FAULT) return false;

    uint8_t* glyphs[glyph_count];
    image.height = height;
    for (int i = 0; i < glyph_count; ++i) {
        image.widths[i] = widths[i];
        // Glyph buffers are sized only now, after both the length and the packets have been
        // checked.
        image.glyphs[i].resize(glyph_size(widths[i], height));
        glyphs[i] = image.glyphs[i].data();
    }
    font_unpacker unpacker(height, widths, glyphs);
    // This loop has no bound on `used` because the checking pass above found every glyph complete
    // within packed_size.
    for (std::size_t used = 0; !unpacker.complete();) used += unpacker.unpack(packed + used, packed_size - used);
    return true;
}

std::vector<uint8_t> encode_font(const font_image& image) {
    check_consistent(image);
    std::vector<uint8_t> file;
    // The header is the height byte followed by one width byte per glyph, the layout decode_font
    // reads back from file[0] and file[1..].
    file.push_back(static_cast<uint8_t>(image.height));
    for (int width : image.widths) file.push_back(static_cast<uint8_t>(width));
    for (const std::vector<uint8_t>& glyph : image.glyphs) {
        const WORD size = static_cast<WORD>(glyph.size());
        // Each glyph is cut into packets by next_packet, starting at `position`. Each packet is
        // appended to the file, and position advances by its wCount until the whole glyph is
        // covered, so no packet spans two glyphs.
        for (WORD position = 0; position < size;) {
            const font_packet packet = next_packet(glyph.data(), size, position);
            const std::size_t end = file.size();
            file.resize(end + packet_length(packet));
            write_packet(packet, glyph.data() + position, file.data() + end);
            position = static_cast<WORD>(position + packet.wCount);
        }
    }
    return file;
}

std::string font_fault_message(const std::string& path, font_fault fault) {
    char text[64];
    describe_font_fault(fault, text, sizeof text);
    return "Font file " + frontend::shown_path(path) + " " + text;
}

bool load_font_file(const std::string& path, font_image& image, std::string& error) {
    image = font_image();
    std::string unused;
    std::FILE* file = frontend::open_input_file(path, unused);
    if (!file) {
        error = font_fault_message(path, {FONT_CANNOT_BE_OPENED, 0});
        return false;
    }
    std::vector<uint8_t> bytes;
    const bool read = read_whole(file, bytes);
    std::fclose(file);
    // The fault starts as FONT_CANNOT_BE_READ so that a failed read_whole reports that. When the
    // read succeeds, decode_font sets the fault itself.
    font_fault fault = {FONT_CANNOT_BE_READ, 0};
    if (!read || !decode_font(bytes, image, fault)) {
        error = font_fault_message(path, fault);
        image = font_image();
        return false;
    }
    return true;
}

bool save_font_file(const std::string& path, const font_image& image, std::string& error) {
    // Encoding comes first, so an inconsistent image throws std::invalid_argument before the
    // height-0 check and before any file is opened.
    const std::vector<uint8_t> bytes = encode_font(image);
    if (image.height == 0) {
        error = "Font file " + frontend::shown_path(path) +
                " is not written: its glyphs would be 0 pixels high, and the credits "
                "draw text one pixel row at a time";
        return false;
    }
    frontend::output_file file;
    std::string reason;
    if (!file.open(path, reason)) {
        error = font_fault_message(path, {FONT_CANNOT_BE_CREATED, 0}) + ": " + reason;
        return false;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file.stream());
    if (!file.commit(reason)) {
        error = font_fault_message(path, {FONT_CANNOT_BE_WRITTEN, 0}) + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace fonttools
