// The recording format: a track as INIT records it and a sector as WRITE
// rewrites it, byte for byte against tracks written out by hand; sectors
// found by their marks wherever they lie on the ring (across its end too),
// with damaged sums kept damaged; the interleave.
#include <gtest/gtest.h>

#include <cstring>

#include "disk_format.h"
#include "hand_disk.h"

namespace {

Bytes ring_of(const uint8_t* ring) { return Bytes(ring, ring + disk_ring_bytes); }

// The hand-made track in a ring: its 2,480 bytes, then 00 to the ring's end.
Bytes hand_ring(const HandDisk& h, int t)
{
    Bytes r(disk_ring_bytes, 0x00);
    std::copy(h.tracks[t].begin(), h.tracks[t].end(), r.begin());
    return r;
}

TEST(DiskFormatTest, TheInterleaveIsElevenSlotsASector)
{
    const uint8_t documented[16] = {0, 11, 6, 1, 12, 7, 2, 13, 8, 3, 14, 9, 4, 15, 10, 5};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(documented[i], disk_slot_sector[i]) << "slot " << i;
        EXPECT_EQ(i, disk_sector_slot(documented[i])) << "sector " << int(documented[i]);
    }
}

TEST(DiskFormatTest, FormattingAndRewritingLayTheBytesAsTheDosDoes)
{
    HandDisk hand;
    const Bytes data = program_bytes(128, 7);
    const Bytes last = program_bytes(128, 8);
    hand.rewrite(3, 2, data);  // slot 6: its sum over slot 7's first byte
    hand.rewrite(3, 5, last);  // slot 15: its sum into the filler
    std::vector<uint8_t> disk = disk_blank(false);
    uint8_t* ring = disk_ring(disk, 3);
    disk_format_track(ring, 3);
    EXPECT_EQ(hand_ring(HandDisk{}, 3), ring_of(ring)) << "a formatted track";
    ASSERT_TRUE(disk_write_sector(ring, 3, 2, data.data()));
    ASSERT_TRUE(disk_write_sector(ring, 3, 5, last.data()));
    EXPECT_EQ(hand_ring(hand, 3), ring_of(ring)) << "two sectors rewritten";
    EXPECT_FALSE(disk_write_sector(ring, 4, 2, data.data())) << "no such ID on this track";
    EXPECT_EQ(hand_ring(hand, 3), ring_of(ring));

    uint8_t got[128];
    DiskSectorPlace place;
    EXPECT_EQ(DiskSectorRead::ok, disk_read_sector(ring, 3, 2, got, &place));
    EXPECT_EQ(data, Bytes(got, got + 128));
    EXPECT_EQ(6 * 154 + 7, place.idam);
    EXPECT_EQ(6 * 154 + 21, place.dam) << "the data one byte late";
    EXPECT_EQ(DiskSectorRead::ok, disk_read_sector(ring, 3, 13, got, &place)) << "slot 7, its lead-in cut";
    EXPECT_EQ(Bytes(128, 0), Bytes(got, got + 128));
    EXPECT_EQ(7 * 154 + 20, place.dam);
}

// Marks are hunted for: a track turned to any place on the ring, even with
// a record across the ring's end, reads the same; damage reads as damage.
TEST(DiskFormatTest, SectorsAreFoundByTheirMarksWhereverTheyLie)
{
    HandDisk hand;
    for (int s = 0; s < 16; ++s) hand.rewrite(9, s, program_bytes(128, 100 + s));
    const Bytes track = hand_ring(hand, 9);
    struct Case {
        const char* what;
        size_t turn;
    };
    const Case cases[] = {{"as imaged", 0}, {"turned by 1,000 bytes", 1000}, {"a record across the end", 2700},
                          {"the last sum across the end", disk_ring_bytes - 2465}};
    for (const Case& c : cases) {
        uint8_t ring[disk_ring_bytes];
        for (size_t i = 0; i < disk_ring_bytes; ++i) ring[(i + c.turn) % disk_ring_bytes] = track[i];
        for (int s = 0; s < 16; ++s) {
            uint8_t got[128];
            ASSERT_EQ(DiskSectorRead::ok, disk_read_sector(ring, 9, s, got)) << c.what << ", sector " << s;
            EXPECT_EQ(program_bytes(128, 100 + s), Bytes(got, got + 128)) << c.what << ", sector " << s;
        }
        EXPECT_EQ(16u, disk_find_ids(ring).size()) << c.what;
    }

    uint8_t ring[disk_ring_bytes];
    std::memcpy(ring, track.data(), sizeof ring);
    uint8_t got[128];
    ring[HandDisk::slot_of(4) * 154 + 25 + 17] ^= 0x10; // a data bit of sector 4
    ring[HandDisk::slot_of(7) * 154 + 13] ^= 0x01;      // sector 7's ID check byte
    ring[HandDisk::slot_of(8) * 154 + 22] = 0x19;       // sector 8's DAM
    EXPECT_EQ(DiskSectorRead::bad_sum, disk_read_sector(ring, 9, 4, got)) << "a bad sum stays bad";
    EXPECT_EQ(DiskSectorRead::not_found, disk_read_sector(ring, 9, 7, got)) << "an ID that fails its check";
    EXPECT_EQ(DiskSectorRead::not_found, disk_read_sector(ring, 9, 8, got)) << "no DAM after the ID";
    EXPECT_EQ(DiskSectorRead::not_found, disk_read_sector(ring, 8, 0, got)) << "the IDs name another track";
    EXPECT_EQ(DiskSectorRead::ok, disk_read_sector(ring, 9, 3, got));
    const std::vector<DiskId> ids = disk_find_ids(ring);
    ASSERT_EQ(16u, ids.size()) << "the damaged ID is still an ID";
    EXPECT_FALSE(ids[HandDisk::slot_of(7)].good());
    EXPECT_TRUE(ids[HandDisk::slot_of(6)].good());
}

TEST(DiskFormatTest, ABlankDiskIsClocksOnly)
{
    const std::vector<uint8_t> disk = disk_blank(true);
    ASSERT_EQ(disk_media_bytes, disk.size());
    EXPECT_TRUE(disk_is_media(disk));
    EXPECT_EQ(disk_flag_protected, disk[0]);
    for (size_t i = 1; i < disk.size(); ++i) ASSERT_EQ(0, disk[i]) << i;
    uint8_t got[128];
    EXPECT_EQ(DiskSectorRead::not_found, disk_read_sector(disk_ring(disk, 0), 0, 0, got));
    std::vector<uint8_t> other = disk;
    other[0] = 0x80;
    EXPECT_FALSE(disk_is_media(other)) << "flags it cannot have";
    other = disk;
    other.pop_back();
    EXPECT_FALSE(disk_is_media(other)) << "a byte short";
}

} // namespace
