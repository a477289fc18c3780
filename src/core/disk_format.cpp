// The recording format: blank disks, the marks hunted for in a ring, and
// sectors read, rewritten and formatted as the DOS's READ, WRITE and INIT
// leave them (see disk_format.h).
#include "disk_format.h"

#include <cstring>

namespace {

// How far past an ID a reader looks for the DAM: the gap of a rewritten
// sector is one byte longer than a formatted one's, and a reader that gives
// up within 32 bytes never runs into the next record.
constexpr size_t dam_window = 32;

inline size_t wrap(size_t at) { return at % disk_ring_bytes; }

// A mark behind a 00 at ring offset `at`.
bool mark_at(const uint8_t* ring, size_t at, const uint8_t (&mark)[4])
{
    if (ring[wrap(at + disk_ring_bytes - 1)] != 0x00) return false;
    for (size_t i = 0; i < 4; ++i)
        if (ring[wrap(at + i)] != mark[i]) return false;
    return true;
}

void put(uint8_t* ring, size_t at, const uint8_t* bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i) ring[wrap(at + i)] = bytes[i];
}

// The first good ID of the track and sector, in ring order from offset 0.
bool find_id(const uint8_t* ring, int track, int sector, size_t& at)
{
    for (size_t i = 0; i < disk_ring_bytes; ++i) {
        if (ring[i] != disk_idam[0] || !mark_at(ring, i, disk_idam)) continue;
        const uint8_t t = ring[wrap(i + 4)], s = ring[wrap(i + 5)], c = ring[wrap(i + 6)];
        if (t == track && s == sector && static_cast<uint8_t>(t + s) == c) {
            at = i;
            return true;
        }
    }
    return false;
}

} // namespace

bool disk_is_media(const std::vector<uint8_t>& media)
{
    return media.size() == disk_media_bytes && (media[0] & ~disk_flags_known) == 0 && media[1] == 0 &&
           media[2] == 0 && media[3] == 0;
}

std::vector<uint8_t> disk_blank(bool write_protected)
{
    std::vector<uint8_t> disk(disk_media_bytes, 0x00);
    disk[0] = write_protected ? disk_flag_protected : 0;
    return disk;
}

uint16_t disk_data_sum(const uint8_t* data)
{
    unsigned sum = 0;
    for (size_t i = 0; i < disk_sector_bytes; ++i) sum += data[i];
    return static_cast<uint16_t>(sum);
}

DiskSectorRead disk_read_sector(const uint8_t* ring, int track, int sector, uint8_t data[disk_sector_bytes],
                                DiskSectorPlace* place)
{
    size_t id = 0;
    if (!find_id(ring, track, sector, id)) return DiskSectorRead::not_found;
    return disk_read_sector_at(ring, id, data, place);
}

DiskSectorRead disk_read_sector_at(const uint8_t* ring, size_t id, uint8_t data[disk_sector_bytes],
                                   DiskSectorPlace* place)
{
    for (size_t d = id + 7; d < id + 7 + dam_window; ++d) {
        if (!mark_at(ring, d, disk_dam)) continue;
        for (size_t i = 0; i < disk_sector_bytes; ++i) data[i] = ring[wrap(d + 4 + i)];
        const unsigned stored = ring[wrap(d + 4 + disk_sector_bytes)] | ring[wrap(d + 5 + disk_sector_bytes)] << 8;
        if (place) *place = {wrap(id), wrap(d)};
        return stored == disk_data_sum(data) ? DiskSectorRead::ok : DiskSectorRead::bad_sum;
    }
    return DiskSectorRead::not_found;
}

bool disk_write_sector(uint8_t* ring, int track, int sector, const uint8_t data[disk_sector_bytes])
{
    size_t id = 0;
    if (!find_id(ring, track, sector, id)) return false;
    uint8_t block[disk_write_bytes];
    std::memset(block, disk_gap_byte, 5);
    block[5] = 0x00;
    std::memcpy(block + 6, disk_dam, 4);
    std::memcpy(block + 10, data, disk_sector_bytes);
    const uint16_t sum = disk_data_sum(data);
    block[10 + disk_sector_bytes] = static_cast<uint8_t>(sum);
    block[11 + disk_sector_bytes] = static_cast<uint8_t>(sum >> 8);
    put(ring, id + (disk_write_at - disk_idam_at), block, sizeof block);
    return true;
}

void disk_format_track(uint8_t* ring, int track)
{
    std::memset(ring, 0x00, disk_ring_bytes);
    for (int slot = 0; slot < disk_sectors; ++slot) {
        uint8_t* r = ring + static_cast<size_t>(slot) * disk_record_bytes;
        const uint8_t sector = disk_slot_sector[static_cast<size_t>(slot)];
        std::memset(r, disk_gap_byte, 6);
        std::memcpy(r + disk_idam_at, disk_idam, 4);
        r[disk_id_at] = static_cast<uint8_t>(track);
        r[disk_id_at + 1] = sector;
        r[disk_id_at + 2] = static_cast<uint8_t>(track + sector);
        std::memset(r + disk_id_at + 3, disk_gap_byte, 5);
        std::memcpy(r + disk_dam_at, disk_dam, 4);
        // The 00 bytes before each mark, the data and the sum are the ring's
        // own zeros.
    }
}

std::vector<DiskId> disk_find_ids(const uint8_t* ring)
{
    std::vector<DiskId> ids;
    for (size_t i = 0; i < disk_ring_bytes; ++i)
        if (ring[i] == disk_idam[0] && mark_at(ring, i, disk_idam))
            ids.push_back({i, ring[wrap(i + 4)], ring[wrap(i + 5)], ring[wrap(i + 6)]});
    return ids;
}
