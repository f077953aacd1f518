// What the build made for a PC without our tools, held by the executables
// that write the credits for one (session/dos_media.h): the DOS program
// linked with the empty text, and the boot floppy's boot sector and loader.
// The build writes their bytes into a source of its own (cmake/embed_files.cmake).
#ifndef SESSION_DOS_BUILD_H
#define SESSION_DOS_BUILD_H

#include <string_view>

namespace dos_build {

extern const std::string_view program_without_text;  // CREDITS.COM, its text to be appended
extern const std::string_view boot_sector;           // the floppy's first sector
extern const std::string_view loader;                // the floppy's loader, in its reserved sectors

}  // namespace dos_build

#endif
