// The bootable 1.44 MB floppy image: FAT12 with a standard BIOS parameter
// block, the boot sector given, the loader in the reserved sectors right
// after it (hw/boot/boot.inc), and the files given as ordinary files of the
// root directory, each named as the last part of its path in capitals (8.3),
// in the order given. The build's credits.img (tools/make_floppy.cpp) and the
// disks that credits and the web page write with a text and a font of
// their own are made here, so that they differ only in those files.
#ifndef UTIL_FLOPPY_IMAGE_H
#define UTIL_FLOPPY_IMAGE_H

#include <string>
#include <string_view>
#include <vector>

namespace frontend {

struct floppy_file {
    std::string path;        // names the file on the disk and in messages
    std::string_view bytes;  // its contents
};

// The whole image into `image`. False, with one line naming the file and
// the fault in `error`, when the boot sector is none (512 bytes ending in
// 55h AAh), the loader does not fit in the reserved sectors, a name is no
// 8.3 name or is given twice, or the files do not fit on the disk.
bool floppy_image(const floppy_file& boot, const floppy_file& loader, const std::vector<floppy_file>& files,
                  std::string& image, std::string& error);

}  // namespace frontend

#endif
