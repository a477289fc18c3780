// .DSK images: the layout found from the marks, each track put into its
// ring, and the rings written back in the common layout (see dsk_image.h).
#include "dsk_image.h"

#include <algorithm>
#include <cstring>

#include "disk_format.h"

namespace {

// The most bytes a sector's end may run past its track's 2,464 (the DOS's
// rewritten sector runs one byte past).
constexpr size_t max_spill = dsk_filler_bytes;

std::string with_commas(size_t n)
{
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

bool idam_at(const uint8_t* p, size_t at, size_t size)
{
    return at >= 1 && at + 7 <= size && p[at - 1] == 0x00 && std::memcmp(p + at, disk_idam, 4) == 0 &&
           static_cast<uint8_t>(p[at + 4] + p[at + 5]) == p[at + 6];
}

// An ID of track `track` where a track that starts at `from` in the file
// has its first one (a couple of bytes either way).
bool track_starts_at(const uint8_t* file, size_t size, size_t from, int track)
{
    for (size_t at = from + disk_idam_at - 2; at <= from + disk_idam_at + 2 && at < size; ++at)
        if (idam_at(file, at, size) && file[at + 4] == track) return true;
    return false;
}

// How far the last record's data and sum run past the first `length`
// bytes of a ring: 0 when they end inside (or no last record is found).
size_t spill_of(const uint8_t* ring, size_t length)
{
    size_t last = 0;
    bool found = false;
    for (const DiskId& id : disk_find_ids(ring))
        if (id.at < length) {
            last = id.at;
            found = true;
        }
    if (!found) return 0;
    for (size_t d = last + 7; d < last + 7 + 32 && d + 4 < disk_ring_bytes; ++d) {
        if (ring[d - 1] != 0x00 || std::memcmp(ring + d, disk_dam, 4) != 0) continue;
        const size_t end = d + 4 + disk_sector_bytes + 2;
        return end > length ? std::min(end - length, max_spill) : 0;
    }
    return 0;
}

// Where software's track begins in a ring: the record of its sector 0.
// Of the good IDs of this track, the sector-0 one followed by the most IDs
// 154 bytes apart (which tells a track just formatted from what is left of
// an older one in the rest of the ring), else the one followed by the most;
// without any, the first good ID, the first ID, or ring offset 0. A track
// that began with one of its own good IDs in an image read begins with it
// again, so what is written reads back.
size_t track_start(const uint8_t* ring, int track)
{
    const std::vector<DiskId> ids = disk_find_ids(ring);
    if (ids.empty()) return 0;
    const auto score = [&](const DiskId& c) {
        int n = 0;
        for (const DiskId& other : ids) {
            const size_t apart = (other.at + disk_ring_bytes - c.at) % disk_ring_bytes;
            n += apart < disk_track_bytes && apart % disk_record_bytes == 0;
        }
        return n;
    };
    const DiskId* best = nullptr;
    int best_rank = -1;
    for (const DiskId& c : ids) {
        if (!c.good() || c.track != track) continue;
        const int rank = score(c) + (c.sector == 0 ? 100 : 0);
        if (rank > best_rank) {
            best = &c;
            best_rank = rank;
        }
    }
    if (!best)
        for (const DiskId& c : ids)
            if (c.good()) {
                best = &c;
                break;
            }
    const size_t idam = best ? best->at : ids.front().at;
    return (idam + disk_ring_bytes - disk_idam_at) % disk_ring_bytes;
}

} // namespace

bool dsk_read(const uint8_t* file, size_t size, bool write_protected, std::vector<uint8_t>& disk, std::string& error)
{
    if (size == 0) return error = "the file is empty", false;
    if (size > dsk_max_bytes)
        return error = "too large for a disk image: " + with_commas(size) + " bytes, more than " +
                       with_commas(dsk_max_bytes),
               false;
    if (size < dsk_min_bytes)
        return error = "too small for a disk image: " + with_commas(size) + (size == 1 ? " byte" : " bytes") +
                       ", less than two tracks",
               false;
    if (!track_starts_at(file, size, 0, 0))
        return error = "not a disk image: no sector mark where track 0 should start", false;
    size_t stride = 0;
    if (track_starts_at(file, size, dsk_stride, 1)) stride = dsk_stride;
    else if (track_starts_at(file, size, dsk_short_stride, 1)) stride = dsk_short_stride;
    else
        return error = "not a disk image: no sector mark where track 1 should start (byte " +
                       with_commas(dsk_stride + disk_idam_at) + " or " + with_commas(dsk_short_stride + disk_idam_at) +
                       ")",
               false;

    std::vector<uint8_t> out = disk_blank(write_protected);
    size_t spilled = 0; // bytes of the previous track's last sector at the start of this one
    for (int t = 0; t < disk_tracks; ++t) {
        uint8_t* ring = disk_ring(out, t);
        const size_t from = static_cast<size_t>(t) * stride;
        if (from < size) std::memcpy(ring, file + from, std::min(stride, size - from));
        // Without filler a rewritten last sector's sum lies over the next
        // track's lead-in: it belongs after this track's records, and the
        // next track began with 80s as INIT wrote it.
        for (size_t i = 0; i < spilled && i < 6; ++i) ring[i] = disk_gap_byte;
        spilled = 0;
        if (stride == dsk_short_stride) {
            spilled = spill_of(ring, dsk_short_stride);
            const size_t next = from + dsk_short_stride;
            for (size_t i = 0; i < spilled && next + i < size; ++i) ring[dsk_short_stride + i] = file[next + i];
        }
    }
    disk = std::move(out);
    return true;
}

std::vector<uint8_t> dsk_write(const std::vector<uint8_t>& disk)
{
    if (!disk_is_media(disk)) return {};
    std::vector<uint8_t> file;
    file.reserve(dsk_max_bytes);
    uint8_t track[disk_ring_bytes];
    for (int t = 0; t < disk_tracks; ++t) {
        const uint8_t* ring = disk_ring(disk, t);
        const size_t start = track_start(ring, t);
        for (size_t i = 0; i < disk_ring_bytes; ++i) track[i] = ring[(start + i) % disk_ring_bytes];
        const size_t spill = spill_of(track, disk_track_bytes);
        file.insert(file.end(), track, track + disk_track_bytes + spill);
        if (t + 1 < disk_tracks) file.insert(file.end(), dsk_filler_bytes - spill, 0x00);
    }
    return file;
}
