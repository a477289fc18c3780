// Fuzz target: .DSK images through the reader, and the disks it reads
// through the file system. The first byte chooses what the rest is: 0, a
// .DSK file as it is; 1, changes to a disk image built here (three bytes of
// offset and one to XOR there, in groups), so that small inputs reach
// damaged directories, maps and chains. A refused image gives one line and
// no disk; an accepted one is a disk, written back in the common layout
// that reads again; its directory, when it can be read, lists entries that
// extract to bytes of the sizes they claim, or give one line why not.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "disk_format.h"
#include "disk_fs.h"
#include "dsk_image.h"
#include "fuzz_check.h"

namespace {

bool one_line(const std::string& s) { return !s.empty() && s.find('\n') == std::string::npos; }

const std::vector<uint8_t>& built_image()
{
    static const std::vector<uint8_t> image = [] {
        std::vector<DiskFsFile> files(4);
        const char types[] = {'T', 'B', 'D', 'B'};
        const char* names[] = {"GAME", "CODE", "SCORES", "PICTURE"};
        const size_t sizes[] = {700, 2000, 300, 2048};
        for (size_t i = 0; i < files.size(); ++i) {
            files[i].type = static_cast<uint8_t>(types[i]);
            files[i].name = names[i];
            files[i].start = types[i] == 'D' ? 0 : static_cast<uint16_t>(0x7000 + 0x1000 * i);
            for (size_t k = 0; k < sizes[i]; ++k) files[i].bytes.push_back(static_cast<uint8_t>(1 + (k * 7 + i) % 255));
        }
        std::vector<uint8_t> out;
        std::string error;
        FUZZ_CHECK(disk_fs_build(files, out, error));
        return out;
    }();
    return image;
}

void check_file_system(const std::vector<uint8_t>& disk)
{
    DiskFsListing listing;
    std::string error;
    if (!disk_fs_list(disk, listing, error)) {
        FUZZ_CHECK(one_line(error));
        return;
    }
    FUZZ_CHECK(listing.files.size() <= static_cast<size_t>(disk_fs_directory_sectors * disk_fs_entries_per_sector));
    FUZZ_CHECK(listing.free_sectors >= -1 && listing.free_sectors <= disk_fs_file_sectors);
    for (const DiskFsEntry& e : listing.files) {
        FUZZ_CHECK(e.name.size() <= disk_fs_name_max);
        FUZZ_CHECK(e.sectors >= 0 && e.sectors <= disk_fs_file_sectors);
        FUZZ_CHECK(e.damage.empty() || one_line(e.damage));
        DiskFsFile f;
        if (!disk_fs_extract(disk, e, f, error)) {
            FUZZ_CHECK(one_line(error));
            continue;
        }
        FUZZ_CHECK(f.type == e.type && f.name == e.name);
        if (e.type == disk_fs_type_data)
            FUZZ_CHECK(f.bytes.empty() || std::memchr(f.bytes.data(), 0, f.bytes.size()) == nullptr);
        else FUZZ_CHECK(f.bytes.size() == size_t{e.end} - e.start && f.start == e.start);
    }
}

void check_image(const uint8_t* file, size_t size)
{
    std::vector<uint8_t> disk = {7};
    std::string error;
    if (!dsk_read(file, size, size & 1, disk, error)) {
        FUZZ_CHECK(one_line(error));
        FUZZ_CHECK(disk.size() == 1 && disk[0] == 7);
        return;
    }
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(disk_is_media(disk));
    FUZZ_CHECK(((disk[0] & disk_flag_protected) != 0) == ((size & 1) != 0));
    const std::vector<uint8_t> out = dsk_write(disk);
    FUZZ_CHECK(out.size() >= dsk_image_bytes && out.size() <= dsk_max_bytes);
    std::vector<uint8_t> again;
    FUZZ_CHECK(dsk_read(out.data(), out.size(), false, again, error));
    check_file_system(disk);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    if (data[0] == 0) {
        check_image(data + 1, size - 1);
        return 0;
    }
    std::vector<uint8_t> image = built_image();
    for (size_t i = 1; i + 4 <= size; i += 4) {
        const size_t at = (size_t{data[i]} << 16 | size_t{data[i + 1]} << 8 | data[i + 2]) % image.size();
        image[at] ^= data[i + 3];
    }
    check_image(image.data(), image.size());
    return 0;
}
