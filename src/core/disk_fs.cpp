// The DOS's file system: the directory and map read, chains followed, and
// new disks built as INIT and SAVE leave them (see disk_fs.h).
#include "disk_fs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "disk_format.h"
#include "dsk_image.h"

namespace {

using Sector = uint8_t[disk_sector_bytes];

// Where each sector's ID lies on its track: the first good ID of that track
// and sector in ring order, as disk_read_sector finds it; -1 for none.
// Found once for the whole disk, so that following chains costs a lookup a
// sector.
struct SectorIndex {
    // Ring offsets stay below disk_ring_bytes, so a negative value can't be mistaken for a real
    // position. Row 0 is the directory's track.
    int32_t at[disk_tracks][disk_sectors];
    explicit SectorIndex(const std::vector<uint8_t>& disk)
    {
        // This has to run before the scan below, which fills a slot only while it is still
        // negative; that test is what makes the first good ID win over later duplicates.
        for (auto& track : at)
            for (int32_t& a : track) a = -1;
        // An ID that names another track than the one it lies on is passed over, and the test of
        // its sector number against 16 comes before that number is used as an array index.
        for (int t = 0; t < disk_tracks; ++t)
            for (const DiskId& id : disk_find_ids(disk_ring(disk, t)))
                if (id.good() && id.track == t && id.sector < disk_sectors && at[t][id.sector] < 0)
                    at[t][id.sector] = static_cast<int32_t>(id.at);
    }
};

std::string place(int track, int sector)
{
    return "track " + std::to_string(track) + " sector " + std::to_string(sector);
}

std::string hex4(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", v & 0xFFFF);
    return text;
}

// Reads a sector, or says in a few words why it cannot be read.
bool read(const std::vector<uint8_t>& disk, const SectorIndex& index, int track, int sector, Sector data,
          std::string& why)
{
    // Nothing is range-checked here: the caller must pass a track of 0-39 and a sector of 0-15.
    // walk tests both before calling, and the directory and map reads use constants.
    const int32_t at = index.at[track][sector];
    if (at < 0) {
        why = place(track, sector) + " is not found";
        return false;
    }
    switch (disk_read_sector_at(disk_ring(disk, track), static_cast<size_t>(at), data)) {
    case DiskSectorRead::ok: return true;
    // The ID itself is present in this case, but no data mark follows it closely enough.
    case DiskSectorRead::not_found: why = place(track, sector) + " is not found"; return false;
    case DiskSectorRead::bad_sum: why = place(track, sector) + " has a bad checksum"; return false;
    }
    return false;
}

// Walks a chain from its first sector, calling `take` with each sector's
// data; stops when `take` returns false. False with `why` when a sector
// cannot be read, a link names no sector of the file area, or the chain
// comes back to a sector it has passed.
template <class Take>
bool walk(const std::vector<uint8_t>& disk, const SectorIndex& index, int track, int sector, int& sectors,
          std::string& why, Take take)
{
    // One flag per sector bounds the walk: a chain can visit at most the 624 sectors of tracks
    // 1-39 before it ends or meets a flag already set.
    bool seen[disk_tracks][disk_sectors] = {};
    // Counts sectors read successfully, including the one at which `take` stops. After a failure
    // it still tells how far the chain could be followed, which disk_fs_list shows in its row.
    sectors = 0;
    for (;;) {
        // This test guards the array indexes below, so it must come first. It covers the first
        // sector from the directory entry as well as every link. A link of 00 05 is not the end
        // mark 00 00, so it is refused here as track 0.
        if (track < 1 || track >= disk_tracks || sector >= disk_sectors) {
            why = "its chain leads to " + place(track, sector) + ", outside the file area";
            return false;
        }
        if (seen[track][sector]) {
            why = "its chain comes back to " + place(track, sector);
            return false;
        }
        seen[track][sector] = true;
        Sector data;
        if (!read(disk, index, track, sector, data, why)) return false;
        ++sectors;
        const int next_track = data[disk_fs_data_per_sector], next_sector = data[disk_fs_data_per_sector + 1];
        // `take` decides before the link is followed, so once a caller has all it needs, a bad
        // link in that sector does no harm and the walk still succeeds. Its second argument tells
        // it that the chain ends here.
        if (!take(data, next_track == 0 && next_sector == 0)) return true;
        if (next_track == 0 && next_sector == 0) return true;
        track = next_track;
        sector = next_sector;
    }
}

std::string trimmed(const uint8_t* name)
{
    // The stored field has no terminator, so the length is found by counting back from 8; a field
    // of nothing but spaces gives an empty string.
    size_t n = disk_fs_name_max;
    while (n > 0 && name[n - 1] == ' ') --n;
    return std::string(reinterpret_cast<const char*>(name), n);
}

} // namespace

std::string disk_fs_name_problem(const std::string& name)
{
    if (name.empty()) return "a file has no name";
    // Trailing spaces count towards the length here, although they vanish when the name is read
    // back.
    if (name.size() > disk_fs_name_max)
        return "the name " + name + " is too long: a disk's names have at most 8 characters";
    if (name.find_first_not_of(' ') == std::string::npos) return "a file's name is all spaces";
    // Bytes of 80 and above are refused whether char is signed or not: as negative values they
    // fall below 20, as positive ones they lie above 5F.
    for (char c : name)
        if (c < 0x20 || c > 0x5F || c == '"') return "the name " + name + " has a character a disk's name cannot hold";
    return {};
}

bool disk_fs_list(const std::vector<uint8_t>& disk, DiskFsListing& out, std::string& error)
{
    if (!disk_is_media(disk)) return error = "not a disk", false;
    const SectorIndex index(disk);
    DiskFsListing listing;
    bool ended = false;
    // The first 00 type byte ends the whole list, so directory sectors after it are never read and
    // can't make the listing fail. Without one, all 120 entries are examined.
    for (int s = 0; s < disk_fs_directory_sectors && !ended; ++s) {
        Sector data;
        std::string why;
        if (!read(disk, index, 0, s, data, why)) return error = "cannot read the directory: " + why, false;
        for (int i = 0; i < disk_fs_entries_per_sector; ++i) {
            const uint8_t* e = data + i * disk_fs_entry_bytes;
            if (e[0] == disk_fs_type_end) {
                ended = true;
                break;
            }
            if (e[0] == disk_fs_type_deleted) continue;
            DiskFsEntry row;
            row.type = e[0];
            row.name = trimmed(e + 2);
            row.track = e[10];
            row.sector = e[11];
            row.start = static_cast<uint16_t>(e[12] | e[13] << 8);
            row.end = static_cast<uint16_t>(e[14] | e[15] << 8);
            // Deleted entries are counted in the place although they give no row: entry 3 of
            // sector 2 is 2 * 8 + 3 = 19.
            row.index = s * disk_fs_entries_per_sector + i;
            // The callback never stops the walk, so the chain is followed to its end or to the
            // damage. The result is ignored because row.damage already holds the reason, and one
            // broken file must not hide the others.
            walk(disk, index, row.track, row.sector, row.sectors, row.damage,
                 [](const uint8_t*, bool) { return true; });
            listing.files.push_back(std::move(row));
        }
    }
    Sector map;
    std::string why;
    if (read(disk, index, 0, disk_fs_map_sector, map, why)) {
        int used = 0;
        // Only the first 78 bytes are map bits, 624 in all. If they hold FF 03 and then zeros, 10
        // sectors are in use and 614 are free.
        for (size_t i = 0; i < disk_fs_map_bytes; ++i) used += __builtin_popcount(map[i]);
        listing.free_sectors = disk_fs_file_sectors - used;
    } else {
        listing.free_sectors = -1;
        listing.map_damage = why;
    }
    out = std::move(listing);
    return true;
}

bool disk_fs_extract(const std::vector<uint8_t>& disk, const DiskFsEntry& entry, DiskFsFile& out, std::string& error)
{
    if (!disk_is_media(disk)) return error = "not a disk", false;
    const bool data_file = entry.type == disk_fs_type_data;
    // Equal addresses are accepted and give an empty file. Any type other than D is treated as
    // having addresses, and this test keeps the subtraction below from wrapping.
    if (!data_file && entry.end < entry.start)
        return error = entry.name + ": its end address " + hex4(entry.end) + " lies before its start " +
                       hex4(entry.start),
               false;
    const size_t need = data_file ? 0 : size_t{entry.end} - entry.start;
    DiskFsFile file;
    file.type = entry.type;
    file.name = entry.name;
    file.start = data_file ? 0 : entry.start;
    bool ended_early = false;
    int sectors = 0;
    std::string why;
    const SectorIndex index(disk);
    const bool walked = walk(disk, index, entry.track, entry.sector, sectors, why, [&](const uint8_t* data, bool last) {
        if (data_file) {
            // The search covers only the 126 data bytes, so a 00 in the link is not taken for the
            // end of the data. If the chain ends without a 00, everything gathered is the file.
            const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, disk_fs_data_per_sector));
            file.bytes.insert(file.bytes.end(), data, zero ? zero : data + disk_fs_data_per_sector);
            return zero == nullptr;
        }
        // The subtraction can't wrap, because the walk goes on only while bytes are missing. A
        // file of 300 bytes takes 126, 126 and 48; one of 0 bytes still has its first sector read
        // but takes nothing from it.
        const size_t n = std::min(disk_fs_data_per_sector, need - file.bytes.size());
        file.bytes.insert(file.bytes.end(), data, data + n);
        // To walk, a chain that ends is a success, so running short of the file's size needs its
        // own flag, tested after the walk.
        if (last && file.bytes.size() < need) ended_early = true;
        return file.bytes.size() < need;
    });
    if (!walked) return error = entry.name + ": " + why, false;
    if (ended_early)
        return error = entry.name + ": its chain ends after " + std::to_string(file.bytes.size()) + " of its " +
                       std::to_string(need) + " bytes",
               false;
    out = std::move(file);
    return true;
}

bool disk_fs_build_disk(const std::vector<DiskFsFile>& files, std::vector<uint8_t>& disk_out, std::string& error)
{
    // Everything is checked before anything is built.
    if (files.size() > static_cast<size_t>(disk_fs_build_entries))
        return error = "the directory is full: a disk holds " + std::to_string(disk_fs_build_entries) + " files, not " +
                       std::to_string(files.size()),
               false;
    int needed = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const DiskFsFile& f = files[i];
        if (std::string why = disk_fs_name_problem(f.name); !why.empty()) return error = why, false;
        if (f.type != disk_fs_type_basic && f.type != disk_fs_type_binary && f.type != disk_fs_type_data)
            return error = f.name + ": a disk's files are T, B or D", false;
        if (f.type == disk_fs_type_data && std::memchr(f.bytes.data(), 0, f.bytes.size()))
            return error = f.name + ": a data file ends at its first 00 byte, and this one has one inside", false;
        // The end address, one past the last byte, must itself fit 16 bits: start 8000 with 7FFF
        // bytes ends at FFFF and passes, one byte more is refused.
        if (f.type != disk_fs_type_data && size_t{f.start} + f.bytes.size() > 0xFFFF)
            return error = f.name + ": it runs from " + hex4(f.start) + " past FFFF", false;
        // Names are compared without trailing spaces because padding makes "A" and "A " the same
        // entry on the disk. The type plays no part, so a T and a B file can't share a name.
        for (size_t j = 0; j < i; ++j) {
            std::string a = f.name, b = files[j].name;
            while (!a.empty() && a.back() == ' ') a.pop_back();
            while (!b.empty() && b.back() == ' ') b.pop_back();
            if (a == b) return error = "two files are named " + a, false;
        }
        // Rounds up: 126 bytes need one sector, 127 need two. An empty file is counted as one,
        // since its entry must name a first sector.
        const size_t n = (f.bytes.size() + disk_fs_data_per_sector - 1) / disk_fs_data_per_sector;
        needed += n ? static_cast<int>(n) : 1;
    }
    if (needed > disk_fs_file_sectors)
        return error = "the disk is full: the files need " + std::to_string(needed) + " sectors, a disk has " +
                       std::to_string(disk_fs_file_sectors),
               false;

    std::vector<uint8_t> disk = disk_blank(false);
    // Formatting must come before any write, because disk_write_sector places data by finding the
    // sector's ID.
    for (int t = 0; t < disk_tracks; ++t) disk_format_track(disk_ring(disk, t), t);
    // A formatted track already reads as an empty directory and an empty map, all 00 with matching
    // sums, so nothing more has to be written.
    if (files.empty()) {
        disk_out = std::move(disk);
        return true;
    }
    uint8_t directory[disk_fs_directory_sectors][disk_sector_bytes] = {};
    uint8_t map[disk_sector_bytes] = {};
    int next = 0; // the next free sector in map order: track 1 + next / 16, sector next % 16
    for (size_t i = 0; i < files.size(); ++i) {
        const DiskFsFile& f = files[i];
        const int first = next;
        // Must round as the check above does; that check is what keeps `next` within 624 and the
        // track within 39.
        const size_t count = std::max<size_t>(1, (f.bytes.size() + disk_fs_data_per_sector - 1) / disk_fs_data_per_sector);
        for (size_t k = 0; k < count; ++k) {
            const int at = next++;
            const int track = 1 + at / disk_sectors, sector = at % disk_sectors;
            // Starts as zeros, so the unused tail of a last sector is 00 and its link stays 00 00,
            // the end of the chain.
            Sector data = {};
            const size_t from = k * disk_fs_data_per_sector;
            if (from < f.bytes.size())
                std::memcpy(data, f.bytes.data() + from, std::min(disk_fs_data_per_sector, f.bytes.size() - from));
            // `next` has already moved on, so it names the sector after this one. At 15, track 1
            // sector 15, it is 16 and the link becomes 02 00.
            if (k + 1 < count) {
                data[disk_fs_data_per_sector] = static_cast<uint8_t>(1 + next / disk_sectors);
                data[disk_fs_data_per_sector + 1] = static_cast<uint8_t>(next % disk_sectors);
            }
            disk_write_sector(disk_ring(disk, track), track, sector, data);
            // Two bytes a track, low sectors first: track 2 sector 11 sets bit 3 of byte 3.
            map[2 * (track - 1) + (sector >= 8)] |= static_cast<uint8_t>(1u << (sector % 8));
        }
        uint8_t* e = directory[i / disk_fs_entries_per_sector] + (i % disk_fs_entries_per_sector) * disk_fs_entry_bytes;
        e[0] = f.type;
        e[1] = ':';
        std::memset(e + 2, ' ', disk_fs_name_max);
        // The name was checked to be at most 8 characters, so it can't run into the track and
        // sector bytes; what it doesn't cover keeps the spaces.
        std::memcpy(e + 2, f.name.data(), f.name.size());
        e[10] = static_cast<uint8_t>(1 + first / disk_sectors);
        e[11] = static_cast<uint8_t>(first % disk_sectors);
        if (f.type != disk_fs_type_data) {
            const unsigned end = f.start + static_cast<unsigned>(f.bytes.size());
            e[12] = static_cast<uint8_t>(f.start);
            e[13] = static_cast<uint8_t>(f.start >> 8);
            e[14] = static_cast<uint8_t>(end);
            e[15] = static_cast<uint8_t>(end >> 8);
        }
    }
    // Eight files fill one directory sector and nine take two. Sectors left unwritten are still 00
    // from formatting, so the list ends properly even after a full sector.
    const size_t used_sectors = (files.size() + disk_fs_entries_per_sector - 1) / disk_fs_entries_per_sector;
    for (size_t s = 0; s < used_sectors; ++s) disk_write_sector(disk_ring(disk, 0), 0, static_cast<int>(s), directory[s]);
    disk_write_sector(disk_ring(disk, 0), 0, disk_fs_map_sector, map);
    disk_out = std::move(disk);
    return true;
}

bool disk_fs_build(const std::vector<DiskFsFile>& files, std::vector<uint8_t>& image, std::string& error)
{
    std::vector<uint8_t> disk;
    // On failure `image` keeps what it held, since the disk is built in a local first.
    if (!disk_fs_build_disk(files, disk, error)) return false;
    image = dsk_write(disk);
    return true;
}
