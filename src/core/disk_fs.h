// The DOS's file system on a disk (disk_format.h), read and built without
// file I/O: what backs listing a .DSK image's files, extracting them, and
// building a new image from programs.
//
// Track 0 holds the directory in sectors 0-14, eight entries of 16 bytes a
// sector: type (T BASIC, B binary, D data, 01 deleted, 00 the end of the
// list), ':', the name padded with spaces to 8, the first track and sector,
// the start address and the end address + 1 (little-endian; 0 for D files).
// Sector 15 is the map: bit s mod 8 of byte 2(t-1) + (s >= 8) is set when
// sector s of track t (1-39) is in use. A file's sectors hold 126 bytes of
// data each, then the next track and sector (00 00 in the last).
//
// The three uses:
//   listing   disk_fs_list(disk) → the rows (type, name, first sector,
//             addresses, sectors used) and the free sectors;
//   extract   disk_fs_extract(disk, row) → the file's type, name, start and
//             bytes;
//   build     disk_fs_build(files) → a new formatted disk holding them, as
//             a .DSK image's bytes (or disk_fs_build_disk for the disk).
// The disk comes from dsk_read (dsk_image.h) or from a drive.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int disk_fs_directory_sectors = 15;
constexpr int disk_fs_entries_per_sector = 8;
constexpr size_t disk_fs_entry_bytes = 16;
constexpr int disk_fs_map_sector = 15;
constexpr size_t disk_fs_map_bytes = 2 * (40 - 1); // tracks 1-39
constexpr size_t disk_fs_name_max = 8;
constexpr size_t disk_fs_data_per_sector = 126;
constexpr int disk_fs_file_sectors = 39 * 16; // 624
// Entries a built disk may hold: the first 14 directory sectors, the count
// every DOS release is documented to allow at least.
constexpr int disk_fs_build_entries = 112;

constexpr uint8_t disk_fs_type_basic = 'T';
constexpr uint8_t disk_fs_type_binary = 'B';
constexpr uint8_t disk_fs_type_data = 'D';
constexpr uint8_t disk_fs_type_deleted = 0x01;
constexpr uint8_t disk_fs_type_end = 0x00;

// One row of the directory: a live entry (neither deleted nor the end).
struct DiskFsEntry {
    uint8_t type = 0;     // 'T', 'B', 'D', or the byte found on a damaged disk
    std::string name;     // as stored, trailing spaces removed
    uint8_t track = 0, sector = 0; // the first sector
    uint16_t start = 0;   // load address (T and B)
    uint16_t end = 0;     // the address after the last byte (T and B); 0 in D
    int sectors = 0;      // sectors in its chain, as far as it can be followed
    std::string damage;   // empty, or why the chain cannot be followed to its end
    int index = 0;        // the entry's place in the directory, 0-119
};

struct DiskFsListing {
    std::vector<DiskFsEntry> files;
    int free_sectors = 0;   // from the map; -1 when the map cannot be read
    std::string map_damage; // why the map cannot be read ("track 0 sector 15 has a bad checksum")
};

// The directory and the map's free count. False with a one-line `error`
// when a directory sector before the end of the list cannot be read (not
// found, or a bad sum: the DOS's DIR would fail there too).
bool disk_fs_list(const std::vector<uint8_t>& disk, DiskFsListing& out, std::string& error);

// A file's contents: T and B files are `end - start` bytes from `start`; a D
// file's bytes run to its first 00.
struct DiskFsFile {
    uint8_t type = disk_fs_type_basic;
    std::string name;
    uint16_t start = 0;
    std::vector<uint8_t> bytes;
};

// Follows `entry`'s chain and gathers its bytes. False with a one-line
// `error` when a sector cannot be read, the chain breaks off or loops, or it
// ends before the file's size.
bool disk_fs_extract(const std::vector<uint8_t>& disk, const DiskFsEntry& entry, DiskFsFile& out,
                     std::string& error);

// Why `name` cannot be a file's name on a disk, in one line: empty, longer
// than 8 characters, all spaces, or with a character a quoted name cannot
// hold (below space, past '_' — lower case among them — or '"'). Empty when
// it can.
std::string disk_fs_name_problem(const std::string& name);

// A new disk, every sector formatted as INIT records it, holding `files`
// saved one after the other as the DOS saves them: each takes the next
// directory entry and the first free sectors in map order (track 1 sector 0
// onwards), chained, with the map and the directory written last. T and B
// files keep their start address and end at start + size; D files' data
// ends with 00. False with a one-line `error`, building nothing, when a name
// is empty, too long or has characters a quoted name cannot hold, two
// files share a name, an address range runs past FFFF, a type is unknown,
// or the directory or the disk is full.
bool disk_fs_build_disk(const std::vector<DiskFsFile>& files, std::vector<uint8_t>& disk, std::string& error);
bool disk_fs_build(const std::vector<DiskFsFile>& files, std::vector<uint8_t>& image, std::string& error);
