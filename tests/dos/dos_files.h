// What the tests of the DOS's file commands share (dos_files_test,
// dos_dcopy_test, dos_datafiles_test): the machine with the drives and
// Tallix DOS (dos_machine.h), lines typed one after another, keys typed
// while a command waits for them, BREAK held, and the disks the commands
// leave read back by the core's own reader (disk_fs, disk_format): their
// listing, a file's bytes, a sector as it stands.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dos_machine.h"

// DCOPY's count of tracks a pass (IY+54, TRKCNT).
constexpr int trkcnt_field = 54;

class DosFiles : public DosMachine {
protected:
    // Each line typed and carried out before the next.
    void lines(std::initializer_list<std::string> typed)
    {
        for (const std::string& line : typed) command(line + "\n");
    }
    // Types `text` without waiting for BASIC to come back.
    void start(const std::string& text)
    {
        ASSERT_TRUE(emu_vkey_type(machine, text.data(), text.size()));
        while (emu_vkey_busy(machine)) frames(1);
    }
    bool row_starts(const std::string& text) const
    {
        for (int r = 0; r < 16; ++r)
            if (row(r).rfind(text, 0) == 0) return true;
        return false;
    }
    // Runs until a row begins with `text`, for at most `seconds` of the
    // machine's time.
    bool wait_for(const std::string& text, int seconds = 60)
    {
        for (int i = 0; i < 50 * seconds; ++i) {
            if (row_starts(text)) return true;
            frames(1);
        }
        ADD_FAILURE() << "no row begins with \"" << text << "\"\n" << screen();
        return false;
    }
    void hold_break(bool down)
    {
        if (down) board.key_matrix[8] |= escape_key;
        else board.key_matrix[8] &= uint8_t(~escape_key);
    }

    // The screen's rows from the last one equal to `typed` on, up to READY
    // (the typed line itself included).
    std::vector<std::string> session(const std::string& typed) const
    {
        std::vector<std::string> rows = after(typed);
        rows.insert(rows.begin(), typed);
        return rows;
    }

    DiskFsListing listing(int drive = 0) const
    {
        DiskFsListing l;
        std::string error;
        EXPECT_TRUE(disk_fs_list(disk(drive), l, error)) << error;
        return l;
    }
    // The entry named `name`, or an entry of type 0 when there is none.
    DiskFsEntry entry(const std::string& name, int drive = 0) const
    {
        for (const DiskFsEntry& e : listing(drive).files)
            if (e.name == name) return e;
        return DiskFsEntry{};
    }
    std::vector<uint8_t> file_bytes(const std::string& name, int drive = 0) const
    {
        const DiskFsEntry e = entry(name, drive);
        EXPECT_NE(e.type, 0) << name << " is not on the disk";
        DiskFsFile f;
        std::string error;
        EXPECT_TRUE(disk_fs_extract(disk(drive), e, f, error)) << error;
        return f.bytes;
    }
    // Sector s of track t as it reads, 128 bytes (empty when it does not).
    std::vector<uint8_t> sector(int t, int s, int drive = 0) const
    {
        uint8_t data[128];
        if (disk_read_sector(disk_ring(disk(drive), t), t, s, data) != DiskSectorRead::ok) return {};
        return std::vector<uint8_t>(data, data + 128);
    }
    std::vector<uint8_t> memory(unsigned from, unsigned to) const
    {
        return std::vector<uint8_t>(board.memory + from, board.memory + to);
    }
    // BASIC's program as it stands in memory, from its start to its end.
    std::vector<uint8_t> program() const { return memory(word(0x78A4), word(0x78F9)); }
};

// `n` bytes counting up from `first`.
inline std::vector<uint8_t> counting(size_t n, unsigned first = 0)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(first + i);
    return v;
}

// Every rule of the disk's layout checked on the disk in `drive`, as the
// DOS's own commands must leave it: the directory's entries up to the end
// marker, everything after it 0; each live entry's chain on tracks 1-39,
// no sector in two chains; a T or B file's chain of exactly one sector for
// every 126 bytes begun, a D file's running to its first 00; the last
// sector linked 00 00 and 0 after its data; the map with exactly the bits
// of the chains set and its bytes past the tracks' 0.
inline void expect_disk_layout(const std::vector<uint8_t>& d)
{
    auto read = [&](int t, int s) {
        std::vector<uint8_t> v(128);
        EXPECT_EQ(disk_read_sector(disk_ring(d, t), t, s, v.data()), DiskSectorRead::ok) << t << "/" << s;
        return v;
    };
    std::vector<bool> used(40 * 16);
    bool ended = false;
    for (int s = 0; s < 15; ++s) {
        const std::vector<uint8_t> dir = read(0, s);
        for (int i = 0; i < 8; ++i) {
            const uint8_t* e = dir.data() + 16 * i;
            SCOPED_TRACE("directory entry " + std::to_string(8 * s + i));
            if (ended || e[0] == 0) {
                ended = true;
                EXPECT_EQ(std::vector<uint8_t>(e, e + 16), std::vector<uint8_t>(16, 0));
                continue;
            }
            if (e[0] == 1) continue;
            EXPECT_EQ(e[1], ':');
            const bool data = e[0] == 'D';
            const unsigned start = unsigned(e[12] | e[13] << 8), end = unsigned(e[14] | e[15] << 8);
            if (data) {
                EXPECT_EQ(start | end, 0u) << "a D file's addresses";
            }
            size_t left = data ? 0 : (end - start) & 0xFFFF;
            int t = e[10], sc = e[11];
            for (int n = 0;; ++n) {
                ASSERT_TRUE(t >= 1 && t < 40 && sc >= 0 && sc < 16) << "a link to " << t << "/" << sc;
                ASSERT_FALSE(used[t * 16 + sc]) << t << "/" << sc << " in two chains";
                ASSERT_LT(n, 624);
                used[t * 16 + sc] = true;
                const std::vector<uint8_t> v = read(t, sc);
                const bool last = v[126] == 0 && v[127] == 0;
                size_t stop = 126; // where the file's bytes in this sector end
                if (data) {
                    const auto zero = std::find(v.begin(), v.begin() + 126, 0);
                    stop = size_t(zero - v.begin());
                    if (stop < 126) {
                        EXPECT_TRUE(last) << "a D file's sector after its end " << t << "/" << sc;
                    }
                } else {
                    stop = std::min<size_t>(126, left);
                    left -= stop;
                    EXPECT_EQ(last, left == 0) << "the chain of a " << e[0] << " file at " << t << "/" << sc;
                }
                if (last) {
                    EXPECT_EQ(std::vector<uint8_t>(v.begin() + stop, v.end()), std::vector<uint8_t>(128 - stop, 0))
                        << "the last sector's padding " << t << "/" << sc;
                    break;
                }
                t = v[126];
                sc = v[127];
            }
        }
    }
    const std::vector<uint8_t> map = read(0, 15);
    for (int t = 1; t < 40; ++t)
        for (int s = 0; s < 16; ++s)
            EXPECT_EQ(bool(map[2 * (t - 1) + (s >= 8)] & (1 << (s & 7))), bool(used[t * 16 + s])) << "map bit " << t
                                                                                                   << "/" << s;
    EXPECT_EQ(std::vector<uint8_t>(map.begin() + 78, map.end()), std::vector<uint8_t>(50, 0));
}
