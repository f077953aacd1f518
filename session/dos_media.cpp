/*
 * Builds the credits for a real PC from the bytes the build embedded. credits_com_with adds a
 * stored text to the embedded program. read_dos_font reads crystal.fnt through the same DOS file
 * layer the program uses and checks that its glyphs decode. credits_disk puts the program and that
 * font onto a boot floppy image. credits_disk does not check the font itself, so any check on it
 * happens in read_dos_font. Each function returns false with one line in error, adding its own
 * context to the lower-level message.
 */
#include "session/dos_media.h"

#include <vector>

#include "font/font_codec.h"
#include "hw/pc/dos_files.h"
#include "session/dos_build.h"
#include "session/run_options.h"
#include "util/credits_com.h"
#include "util/floppy_image.h"

namespace frontend {

bool credits_com_with(std::string_view stored, std::string& com, std::string& error) {
    // The caller has already checked the text against the program's room, so a failure here is
    // blamed on the embedded program.
    if (credits_com(dos_build::program_without_text, stored, com, error)) return true;
    error = std::string("the CREDITS.COM this program holds: ") + error;
    return false;
}

bool read_dos_font(const std::string& dos_directory, const std::string& font_name, std::string& font,
                   std::string& error) {
    pc::dos_files files(dos_directory);
    // The file opened is always font_file_name; font_name is used only in messages.
    const hw::dos_result opened = files.open(font_file_name, 0);
    if (opened.carry) {
        error = font_name + ": cannot be opened (no such font), so it cannot go on the disk";
        return false;
    }
    const uint16_t handle = opened.ax;
    font.clear();
    // Reads 32 KiB at a time until a read returns 0 bytes, and closes the handle on every path
    // out.
    char block[32768];
    for (;;) {
        const hw::dos_result got = files.read(handle, block, sizeof block);
        if (got.carry) {
            files.close(handle);
            error = font_name + ": cannot be read";
            return false;
        }
        if (got.ax == 0) break;
        font.append(block, got.ax);
    }
    files.close(handle);
    const auto* bytes = reinterpret_cast<const BYTE*>(font.data());
    bool complete = false;
    // The first byte is the glyph height and must be nonzero; the widths that follow it go to the
    // unpacker.
    if (font.size() > FONT_HEADER_SIZE && bytes[0] != 0) {
        font_unpacker glyphs(bytes[0], bytes + 1, nullptr);
        DWORD at = FONT_HEADER_SIZE;
        while (at < font.size() && !glyphs.complete() && !glyphs.overrun()) {
            const DWORD used = glyphs.unpack(bytes + at, static_cast<DWORD>(font.size() - at));
            // A call that consumes nothing would otherwise loop forever.
            if (used == 0) break;
            at += used;
        }
        complete = glyphs.complete();
    }
    if (!complete) {
        error = font_name + ": not a font the credits can load (its glyphs do not decode)";
        return false;
    }
    return true;
}

bool credits_disk(std::string_view com, std::string_view font, const std::string& font_name, std::string& image,
                  std::string& error) {
    const std::vector<floppy_file> files = {{disk_program_name, com}, {disk_font_name, font}};
    if (!floppy_image({"boot sector", dos_build::boot_sector}, {"loader", dos_build::loader}, files, image, error)) {
        // The boot sector, loader and program are fixed, so a failure to fit is put down to the
        // font.
        error = font_name + ": does not fit on the boot disk beside " + disk_program_name + " (" + error + ")";
        return false;
    }
    return true;
}

}  // namespace frontend
