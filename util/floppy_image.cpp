#include "util/floppy_image.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "hw/boot/boot.inc"

namespace frontend {
namespace {

const int TOTAL_SECTORS = 2880;  // 80 cylinders, 2 heads, 18 sectors a track
const int SECTORS_PER_TRACK = 18;
const int HEADS = 2;
const int FATS = 2;
const int SECTORS_PER_FAT = 9;
const int ROOT_ENTRIES = 224;
const int ROOT_SECTORS = ROOT_ENTRIES * DIR_ENTRY_BYTES / SECTOR_BYTES;
const uint8_t MEDIA = 0xF0;  // a 3.5" 1.44 MB disk
const uint32_t VOLUME_SERIAL = 0x43524544;
const char VOLUME_LABEL[] = "CREDITS    ";
const uint16_t FAT_EPOCH = 0x0021;  // 1 January 1980, the date of every entry

// The directory's form of a file's name, "NAME    EXT", from the last part of
// its path in capitals; false when that is no 8.3 name.
bool directory_name(const std::string& path, char name[DIR_NAME_BYTES]) {
    std::string base = path.substr(path.find_last_of('/') + 1);
    size_t dot = base.find('.');
    std::string stem = base.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : base.substr(dot + 1);
    if (stem.empty() || stem.size() > 8 || extension.size() > 3 || extension.find('.') != std::string::npos)
        return false;
    std::string padded = stem + std::string(8 - stem.size(), ' ') + extension + std::string(3 - extension.size(), ' ');
    const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~ ";
    for (int i = 0; i < DIR_NAME_BYTES; ++i) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(padded[i])));
        if (allowed.find(c) == std::string::npos) return false;
        name[i] = c;
    }
    return stem.find(' ') == std::string::npos && extension.find(' ') == std::string::npos;
}

size_t directory_entry(int root_start, size_t index) {
    return static_cast<size_t>(root_start) * SECTOR_BYTES + index * DIR_ENTRY_BYTES;
}

void put16(std::string& image, size_t at, uint16_t value) {
    image[at] = static_cast<char>(value & 0xFF);
    image[at + 1] = static_cast<char>(value >> 8);
}

void put32(std::string& image, size_t at, uint32_t value) {
    put16(image, at, static_cast<uint16_t>(value));
    put16(image, at + 2, static_cast<uint16_t>(value >> 16));
}

void write_bios_parameter_block(std::string& image, int reserved_sectors) {
    const char oem[] = "CREDITS ";  // the system that wrote the disk
    std::copy(oem, oem + 8, image.begin() + BPB_OEM_NAME);
    put16(image, BPB_BYTES_PER_SECTOR, SECTOR_BYTES);
    image[BPB_SECTORS_PER_CLUSTER] = 1;
    put16(image, BPB_RESERVED_SECTORS, static_cast<uint16_t>(reserved_sectors));
    image[BPB_FATS] = FATS;
    put16(image, BPB_ROOT_ENTRIES, ROOT_ENTRIES);
    put16(image, BPB_TOTAL_SECTORS, TOTAL_SECTORS);
    image[BPB_MEDIA] = static_cast<char>(MEDIA);
    put16(image, BPB_SECTORS_PER_FAT, SECTORS_PER_FAT);
    put16(image, BPB_SECTORS_PER_TRACK, SECTORS_PER_TRACK);
    put16(image, BPB_HEADS, HEADS);
    put32(image, BPB_HIDDEN_SECTORS, 0);
    put32(image, BPB_TOTAL_SECTORS_32, 0);  // unused: the word count holds it
    image[BPB_DRIVE] = 0;                   // drive A:
    image[BPB_SIGNATURE] = EXTENDED_BPB_SIGNATURE;
    put32(image, BPB_SERIAL, VOLUME_SERIAL);
    std::copy(VOLUME_LABEL, VOLUME_LABEL + DIR_NAME_BYTES, image.begin() + BPB_LABEL);
    const char type[] = "FAT12   ";
    std::copy(type, type + 8, image.begin() + BPB_FILE_SYSTEM);
}

void set_fat_entry(std::string& fat, unsigned cluster, uint16_t value) {
    size_t at = cluster + cluster / 2;
    if (cluster & 1) {
        fat[at] = static_cast<char>((fat[at] & 0x0F) | ((value << 4) & 0xF0));
        fat[at + 1] = static_cast<char>(value >> 4);
    } else {
        fat[at] = static_cast<char>(value & 0xFF);
        fat[at + 1] = static_cast<char>((fat[at + 1] & 0xF0) | (value >> 8));
    }
}

}  // namespace

bool floppy_image(const floppy_file& boot, const floppy_file& loader, const std::vector<floppy_file>& files,
                  std::string& image, std::string& error) {
    if (boot.bytes.size() != SECTOR_BYTES || static_cast<uint8_t>(boot.bytes[510]) != 0x55 ||
        static_cast<uint8_t>(boot.bytes[511]) != 0xAA) {
        error = boot.path + ": not a boot sector (512 bytes ending in 55h AAh)";
        return false;
    }
    int loader_sectors = static_cast<int>((loader.bytes.size() + SECTOR_BYTES - 1) / SECTOR_BYTES);
    if (loader_sectors == 0 || loader_sectors > LOADER_SECTORS_MAX) {
        error = loader.path + ": a loader of " + std::to_string(loader.bytes.size()) + " bytes; 1 to " +
                std::to_string(LOADER_SECTORS_MAX * SECTOR_BYTES) + " fit";
        return false;
    }
    if (files.size() + 1 > ROOT_ENTRIES) {
        error = "more files than the root directory's " + std::to_string(ROOT_ENTRIES) + " entries";
        return false;
    }
    int reserved = 1 + loader_sectors;
    int fat_start = reserved;
    int root_start = fat_start + FATS * SECTORS_PER_FAT;
    int data_start = root_start + ROOT_SECTORS;
    unsigned clusters = TOTAL_SECTORS - data_start;

    image.assign(static_cast<size_t>(TOTAL_SECTORS) * SECTOR_BYTES, '\0');
    std::copy(boot.bytes.begin(), boot.bytes.end(), image.begin());
    write_bios_parameter_block(image, reserved);
    std::copy(loader.bytes.begin(), loader.bytes.end(), image.begin() + SECTOR_BYTES);

    // The volume label comes first in the root directory.
    size_t label = directory_entry(root_start, 0);
    std::copy(VOLUME_LABEL, VOLUME_LABEL + DIR_NAME_BYTES, image.begin() + static_cast<long>(label + DIR_NAME));
    image[label + DIR_ATTRIBUTES] = ATTR_VOLUME_LABEL;
    put16(image, label + DIR_DATE, FAT_EPOCH);

    std::string fat(SECTORS_PER_FAT * SECTOR_BYTES, '\0');
    set_fat_entry(fat, 0, 0xF00 | MEDIA);
    set_fat_entry(fat, 1, FAT12_END);
    unsigned next_cluster = FAT12_FIRST_CLUSTER;
    std::vector<std::string> names;
    for (size_t i = 0; i < files.size(); ++i) {
        const floppy_file& file = files[i];
        char name[DIR_NAME_BYTES];
        if (!directory_name(file.path, name)) {
            error = file.path + ": not a name a FAT12 root directory holds (8.3 characters)";
            return false;
        }
        std::string key(name, DIR_NAME_BYTES);
        for (const std::string& other : names) {
            if (other == key) {
                error = file.path + ": a second file of that name";
                return false;
            }
        }
        names.push_back(key);
        unsigned size_clusters = static_cast<unsigned>((file.bytes.size() + SECTOR_BYTES - 1) / SECTOR_BYTES);
        if (size_clusters > clusters - (next_cluster - FAT12_FIRST_CLUSTER)) {
            error =
                file.path + ": " + std::to_string(file.bytes.size()) + " bytes; the files do not fit on a 1.44 MB disk";
            return false;
        }
        unsigned first = size_clusters ? next_cluster : 0;
        for (unsigned c = 0; c < size_clusters; ++c) {
            unsigned cluster = next_cluster + c;
            set_fat_entry(fat, cluster, static_cast<uint16_t>(c + 1 == size_clusters ? FAT12_END : cluster + 1));
        }
        if (size_clusters)
            std::copy(file.bytes.begin(), file.bytes.end(),
                      image.begin() + static_cast<long>(data_start + first - FAT12_FIRST_CLUSTER) * SECTOR_BYTES);
        next_cluster += size_clusters;

        size_t entry = directory_entry(root_start, i + 1);
        std::copy(name, name + DIR_NAME_BYTES, image.begin() + static_cast<long>(entry + DIR_NAME));
        image[entry + DIR_ATTRIBUTES] = ATTR_ARCHIVE;
        put16(image, entry + DIR_DATE, FAT_EPOCH);
        put16(image, entry + DIR_FIRST_CLUSTER, static_cast<uint16_t>(first));
        put32(image, entry + DIR_SIZE, static_cast<uint32_t>(file.bytes.size()));
    }
    for (int copy = 0; copy < FATS; ++copy)
        std::copy(fat.begin(), fat.end(), image.begin() + (fat_start + copy * SECTORS_PER_FAT) * SECTOR_BYTES);
    return true;
}

}  // namespace frontend
