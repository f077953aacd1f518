// The credits to take to a PC: CREDITS.COM with the text in place
// (session/program_text.h), and the boot floppy with that program and a
// font as CRYSTAL.FNT. Both are made as the build makes its own
// (util/credits_com.h, util/floppy_image.h) from what the build made
// (session/dos_build.h), so that for the build's text and font they are the
// build's CREDITS.COM and credits.img byte for byte.
#ifndef SESSION_DOS_MEDIA_H
#define SESSION_DOS_MEDIA_H

#include <string>
#include <string_view>

namespace frontend {

// The names the program and the font have on the disk.
constexpr const char* disk_program_name = "CREDITS.COM";
constexpr const char* disk_font_name = "CRYSTAL.FNT";

// CREDITS.COM with the stored text `stored`, which the caller has checked
// against the program's room, into `com`. False with one line in `error`
// only when the program this executable holds is damaged.
bool credits_com_with(std::string_view stored, std::string& com, std::string& error);

// The whole crystal.fnt that the program loads from `dos_directory`, found
// as DOS finds it, into `font`. False with one line in `error` naming it as
// `font_name` when it cannot be read or the font format's codec does not
// decode all of its glyphs.
bool read_dos_font(const std::string& dos_directory, const std::string& font_name, std::string& font,
                   std::string& error);

// The boot floppy with `com` and `font` (named as `font_name` in messages).
// False with one line in `error` when they do not fit on it.
bool credits_disk(std::string_view com, std::string_view font, const std::string& font_name, std::string& image,
                  std::string& error);

}  // namespace frontend

#endif
