// The recording format of the machine's floppy disks, and the disk as the
// controller holds it. A disk has 40 tracks of 16 soft-sectored sectors of
// 128 bytes, recorded in FM by the processor itself; there is no index hole,
// so a track is a ring that software reads from wherever the head lands,
// hunting for the marks. Each track is kept as the bytes the bit stream
// decodes to, one ring of disk_ring_bytes per track, on which the
// controller times its cells as the disk turns; a 00 byte is clock pulses
// only, what an unformatted stretch reads as.
//
// A sector as INIT records it, 154 bytes, the record repeated 16 times from
// the start of the track:
//   0-5 80 x6, 6 00, 7-10 IDAM FE E7 18 C3, 11-13 track, sector,
//   (track + sector) & FF, 14-18 80 x5, 19 00, 20-23 DAM C3 18 E7 FE,
//   24-151 data, 152-153 the 16-bit sum of the data, low byte first.
// The DOS's WRITE sends 80 x5, 00, the DAM, the data and the sum two bytes
// after the ID's check byte, so a rewritten sector has 80 x6 00 before its
// DAM, its data one byte later, and its sum's high byte where the next
// record's first 80 was. Slot i of a track holds sector 11 i mod 16.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int disk_tracks = 40;
constexpr int disk_sectors = 16;
constexpr size_t disk_sector_bytes = 128;
constexpr size_t disk_record_bytes = 154;
constexpr size_t disk_track_bytes = disk_sectors * disk_record_bytes; // 2,464: what INIT records
// Offsets within a record as INIT lays it out.
constexpr size_t disk_idam_at = 7;
constexpr size_t disk_id_at = 11;
constexpr size_t disk_dam_at = 20;
constexpr size_t disk_data_at = 24;
// The DOS's WRITE: its block of 140 bytes starts two bytes after the ID's
// check byte.
constexpr size_t disk_write_at = disk_id_at + 2 + 2;
constexpr size_t disk_write_bytes = 5 + 1 + 4 + disk_sector_bytes + 2;
static_assert(disk_write_bytes == 140 && disk_write_at == 15);

constexpr uint8_t disk_gap_byte = 0x80;
constexpr uint8_t disk_idam[4] = {0xFE, 0xE7, 0x18, 0xC3};
constexpr uint8_t disk_dam[4] = {0xC3, 0x18, 0xE7, 0xFE};

// The ring. The bit cell is 114 processor cycles (32.1 us at 3,549,000 Hz)
// and the clock pulse opens it; a 1 adds a data pulse 46 cycles later. 2,747
// bytes of 8 cells make one turn of 2,505,264 cycles: 705.9 ms, 85 rpm.
constexpr size_t disk_ring_bytes = 2747;
constexpr uint32_t disk_cell_cycles = 114;
constexpr uint32_t disk_data_pulse_cycles = 46;
constexpr uint32_t disk_ring_cells = disk_ring_bytes * 8;
constexpr uint64_t disk_revolution_cycles = uint64_t{disk_ring_cells} * disk_cell_cycles;
static_assert(disk_revolution_cycles == 2505264);
// 85 rpm at 3,549,000 Hz is 2,505,176 cycles a turn: within 0.01 %.
static_assert(disk_revolution_cycles * 85 > 3549000ull * 60 * 9999 / 10000 &&
              disk_revolution_cycles * 85 < 3549000ull * 60 * 10001 / 10000);
static_assert(disk_ring_bytes > disk_track_bytes + 16);

// The interleave: the sector recorded in each slot of a track, 11 i mod 16,
// so that logical sectors lie three slots apart.
constexpr std::array<uint8_t, disk_sectors> disk_slot_sector = [] {
    std::array<uint8_t, disk_sectors> t{};
    for (int i = 0; i < disk_sectors; ++i) t[i] = static_cast<uint8_t>(11 * i % disk_sectors);
    return t;
}();
constexpr int disk_sector_slot(int sector) { return 3 * sector % disk_sectors; }
static_assert(disk_slot_sector[0] == 0 && disk_slot_sector[1] == 11 && disk_slot_sector[2] == 6 &&
              disk_slot_sector[3] == 1 && disk_slot_sector[15] == 5);
static_assert(disk_slot_sector[disk_sector_slot(5)] == 5 && disk_slot_sector[disk_sector_slot(11)] == 11);

// The disk as a medium of the controller (VzExpansion::media): a header of
// four bytes, the first its flags, then the 40 rings in order.
constexpr size_t disk_media_header = 4;
constexpr size_t disk_media_bytes = disk_media_header + disk_tracks * disk_ring_bytes;
constexpr uint8_t disk_flag_protected = 0x01; // the write-protect notch is covered
constexpr uint8_t disk_flag_changed = 0x02;   // written since the host last took it
constexpr uint8_t disk_flags_known = disk_flag_protected | disk_flag_changed;

// True when `media` is a disk: its size and header are a disk's.
bool disk_is_media(const std::vector<uint8_t>& media);
// A disk that has never been formatted: every ring 00.
std::vector<uint8_t> disk_blank(bool write_protected);
inline uint8_t* disk_ring(std::vector<uint8_t>& disk, int track)
{
    return disk.data() + disk_media_header + static_cast<size_t>(track) * disk_ring_bytes;
}
inline const uint8_t* disk_ring(const std::vector<uint8_t>& disk, int track)
{
    return disk.data() + disk_media_header + static_cast<size_t>(track) * disk_ring_bytes;
}

// The 16-bit sum that follows a sector's data.
uint16_t disk_data_sum(const uint8_t* data);

// A sector found in a ring by hunting for its marks, as the DOS's READ does:
// an IDAM behind a 00 whose ID names the track and sector and passes its
// check, then within the next 32 bytes a DAM behind a 00, the data and the
// sum. Positions are ring offsets of the marks' first bytes.
enum class DiskSectorRead { ok, not_found, bad_sum };
struct DiskSectorPlace {
    size_t idam = 0, dam = 0;
};
DiskSectorRead disk_read_sector(const uint8_t* ring, int track, int sector, uint8_t data[disk_sector_bytes],
                                DiskSectorPlace* place = nullptr);
// The same for the ID whose IDAM starts at ring offset `idam` (one that
// disk_find_ids gave): its DAM, data and sum.
DiskSectorRead disk_read_sector_at(const uint8_t* ring, size_t idam, uint8_t data[disk_sector_bytes],
                                   DiskSectorPlace* place = nullptr);
// Writes a sector as the DOS's WRITE does, its 140-byte block two bytes
// after the check byte of the sector's ID; false (nothing written) when no
// ID of that sector is found.
bool disk_write_sector(uint8_t* ring, int track, int sector, const uint8_t data[disk_sector_bytes]);
// Records a track as INIT does: 16 records of 154 bytes from ring byte 0 in
// interleave order, every data byte and sum 00; the rest of the ring 00.
void disk_format_track(uint8_t* ring, int track);

// The IDAMs of a ring: ring offsets of the mark's first byte, in ring order
// from offset 0, with their IDs (damaged IDs included).
struct DiskId {
    size_t at;
    uint8_t track, sector, check;
    bool good() const { return static_cast<uint8_t>(track + sector) == check; }
};
std::vector<DiskId> disk_find_ids(const uint8_t* ring);
