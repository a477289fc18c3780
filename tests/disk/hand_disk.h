// Disk images written out byte by byte from the layout of the real ones,
// with none of the library's code: INIT's records, sectors rewritten as the
// DOS's WRITE leaves them, directory entries and the map, and the .DSK
// layouts (stride 2,480 or 2,464, the last track short). The tests check the
// library against these.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "disk_fs.h"

using Bytes = std::vector<uint8_t>;

struct HandDisk {
    static constexpr size_t record = 154, records = 16 * 154, stride = 2480;

    // Each track as its 2,480 bytes in an image of stride 2,480: the records,
    // then 16 filler bytes.
    std::vector<Bytes> tracks;

    HandDisk() : tracks(40)
    {
        for (int t = 0; t < 40; ++t) {
            Bytes& b = tracks[t];
            b.assign(stride, 0x00);
            for (int slot = 0; slot < 16; ++slot) {
                uint8_t* r = b.data() + slot * record;
                const uint8_t s = static_cast<uint8_t>(slot * 11 % 16);
                const uint8_t head[24] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0xFE, 0xE7, 0x18, 0xC3,
                                          uint8_t(t), s, uint8_t(t + s), 0x80, 0x80, 0x80, 0x80, 0x80, 0x00,
                                          0xC3, 0x18, 0xE7, 0xFE};
                std::memcpy(r, head, sizeof head);
            }
        }
    }

    static size_t slot_of(int sector) { return static_cast<size_t>(sector * 3 % 16); }

    // The sector as the DOS's WRITE leaves it: 80 x5, 00, the DAM, the data
    // and its sum from record byte 15, the sum's high byte on the next
    // record's first byte (or the first filler byte).
    void rewrite(int t, int s, const Bytes& data)
    {
        uint8_t* r = tracks[t].data() + slot_of(s) * record;
        std::memset(r + 15, 0x80, 5);
        r[20] = 0x00;
        const uint8_t dam[4] = {0xC3, 0x18, 0xE7, 0xFE};
        std::memcpy(r + 21, dam, 4);
        unsigned sum = 0;
        for (size_t i = 0; i < 128; ++i) {
            r[25 + i] = i < data.size() ? data[i] : 0;
            sum += r[25 + i];
        }
        r[153] = uint8_t(sum);
        r[154] = uint8_t(sum >> 8);
    }
    bool last_rewritten(int t) const { return tracks[t][records - record + 21] == 0xC3; }

    // The common layout: 99,184 bytes, or 99,185 when track 39's last sector
    // was rewritten.
    Bytes image() const
    {
        Bytes out;
        for (int t = 0; t < 40; ++t) {
            const size_t n = t < 39 ? stride : records + (last_rewritten(39) ? 1 : 0);
            out.insert(out.end(), tracks[t].begin(), tracks[t].begin() + static_cast<long>(n));
        }
        return out;
    }
    // Every track with its filler: 99,200 bytes.
    Bytes padded_image() const
    {
        Bytes out;
        for (const Bytes& t : tracks) out.insert(out.end(), t.begin(), t.end());
        return out;
    }
    // Stride 2,464: no filler, a rewritten last sector's sum high byte over
    // the next track's first byte; 98,560 or 98,561 bytes.
    Bytes short_image() const
    {
        Bytes out;
        for (int t = 0; t < 40; ++t) {
            out.insert(out.end(), tracks[t].begin(), tracks[t].begin() + records);
            if (t > 0 && last_rewritten(t - 1)) out[short_track_at(t)] = tracks[t - 1][records];
        }
        if (last_rewritten(39)) out.push_back(tracks[39][records]);
        return out;
    }
    // The first byte of track t in the short layout, where a spilled sum may lie.
    static size_t short_track_at(int t) { return static_cast<size_t>(t) * records; }
};

// A directory entry as the DOS writes it.
inline Bytes hand_entry(char type, const std::string& name, int track, int sector, unsigned start, unsigned end)
{
    Bytes e(16, ' ');
    e[0] = uint8_t(type);
    e[1] = ':';
    for (size_t i = 0; i < name.size(); ++i) e[2 + i] = uint8_t(name[i]);
    e[10] = uint8_t(track);
    e[11] = uint8_t(sector);
    e[12] = uint8_t(start);
    e[13] = uint8_t(start >> 8);
    e[14] = uint8_t(end);
    e[15] = uint8_t(end >> 8);
    return e;
}

// A sector of a file: 126 data bytes, then the next track and sector.
inline Bytes hand_file_sector(const Bytes& data, size_t from, int next_track, int next_sector)
{
    Bytes s(128, 0x00);
    for (size_t i = 0; i < 126 && from + i < data.size(); ++i) s[i] = data[from + i];
    s[126] = uint8_t(next_track);
    s[127] = uint8_t(next_sector);
    return s;
}

// Bytes that look like a program: a pattern that never repeats within a
// sector and is never 00 (so that it can stand for a data file too).
inline Bytes program_bytes(size_t n, unsigned seed)
{
    Bytes b(n);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = uint8_t(1 + x % 255);
    }
    return b;
}

// A file to put on a built disk: its type (T, B or D), name, start address
// and bytes.
inline DiskFsFile disk_file(char type, const std::string& name, uint16_t start, Bytes bytes)
{
    DiskFsFile f;
    f.type = uint8_t(type);
    f.name = name;
    f.start = start;
    f.bytes = std::move(bytes);
    return f;
}

// The files, saved one after the other by hand: their sectors in map order
// from track 1 sector 0, the directory in track 0 sector 0 onwards, the map
// in sector 15.
inline HandDisk hand_built(const std::vector<DiskFsFile>& files)
{
    HandDisk h;
    Bytes directory, map(128, 0);
    int next = 0;
    for (const DiskFsFile& f : files) {
        const size_t n = std::max<size_t>(1, (f.bytes.size() + 125) / 126);
        const int first = next;
        for (size_t k = 0; k < n; ++k) {
            const int at = next++;
            const int nt = k + 1 < n ? 1 + next / 16 : 0, ns = k + 1 < n ? next % 16 : 0;
            h.rewrite(1 + at / 16, at % 16, hand_file_sector(f.bytes, k * 126, nt, ns));
            map[2 * (at / 16) + (at % 16 >= 8)] |= uint8_t(1 << (at % 8));
        }
        const unsigned end = f.type == 'D' ? 0 : f.start + unsigned(f.bytes.size());
        const Bytes e = hand_entry(char(f.type), f.name, 1 + first / 16, first % 16, f.type == 'D' ? 0 : f.start, end);
        directory.insert(directory.end(), e.begin(), e.end());
    }
    directory.resize((directory.size() + 127) / 128 * 128, 0);
    for (size_t s = 0; s * 128 < directory.size(); ++s)
        h.rewrite(0, int(s), Bytes(directory.begin() + long(s * 128), directory.begin() + long(s * 128 + 128)));
    h.rewrite(0, 15, map);
    return h;
}
