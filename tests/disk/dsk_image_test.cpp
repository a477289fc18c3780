// .DSK images: every layout the real images use read to the same disk
// (stride 2,480 or 2,464, formatted and rewritten sectors, the last track
// short, 99,185- and 98,561-byte files, one cut short, one padded to its
// last filler) and written back in the common layout; damaged sectors kept
// as they are; files that are not disk images refused with one line.
#include <gtest/gtest.h>

#include "disk_format.h"
#include "dsk_image.h"
#include "hand_disk.h"

namespace {

// A disk with its sectors in both states: some tracks untouched, some with
// every sector rewritten, some with only the last slot's sector (5) or only
// the first's (0) rewritten.
HandDisk sample(bool last_track_last_sector)
{
    HandDisk h;
    for (int s = 0; s < 16; ++s) h.rewrite(1, s, program_bytes(128, 10 + s));
    h.rewrite(2, 5, program_bytes(128, 30));
    h.rewrite(3, 0, program_bytes(128, 31));
    h.rewrite(0, 15, program_bytes(128, 32));
    if (last_track_last_sector) h.rewrite(39, 5, program_bytes(128, 33));
    h.rewrite(39, 1, program_bytes(128, 34));
    return h;
}

// What every sector of a disk reads as: its data, or a status when it cannot
// be read.
std::vector<Bytes> sectors(const std::vector<uint8_t>& disk)
{
    std::vector<Bytes> out;
    for (int t = 0; t < 40; ++t)
        for (int s = 0; s < 16; ++s) {
            uint8_t data[128];
            const DiskSectorRead r = disk_read_sector(disk_ring(disk, t), t, s, data);
            out.push_back(r == DiskSectorRead::ok ? Bytes(data, data + 128) : Bytes{uint8_t(r)});
        }
    return out;
}

std::vector<Bytes> expected_sectors(const HandDisk& h, int readable_tracks = 40)
{
    std::vector<Bytes> out;
    for (int t = 0; t < 40; ++t)
        for (int s = 0; s < 16; ++s) {
            if (t >= readable_tracks) {
                out.push_back({uint8_t(DiskSectorRead::not_found)});
                continue;
            }
            const uint8_t* r = h.tracks[t].data() + HandDisk::slot_of(s) * 154;
            const size_t at = r[21] == 0xC3 ? 25 : 24;
            out.push_back(Bytes(r + at, r + at + 128));
        }
    return out;
}

TEST(DskImageTest, EveryLayoutReadsToTheSameDiskAndIsWrittenInTheCommonOne)
{
    const HandDisk plain = sample(false), spilled = sample(true);
    ASSERT_EQ(99184u, plain.image().size());
    ASSERT_EQ(99185u, spilled.image().size());
    ASSERT_EQ(98560u, plain.short_image().size());
    ASSERT_EQ(98561u, spilled.short_image().size());
    struct Case {
        const char* what;
        const HandDisk& disk;
        Bytes file;
    };
    const Case cases[] = {
        {"stride 2,480, 99,184 bytes", plain, plain.image()},
        {"stride 2,480, last sector rewritten: 99,185 bytes", spilled, spilled.image()},
        {"stride 2,480 with the last filler: 99,200 bytes", plain, plain.padded_image()},
        {"stride 2,464, 98,560 bytes", plain, plain.short_image()},
        {"stride 2,464, last sector rewritten: 98,561 bytes", spilled, spilled.short_image()},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> disk;
        std::string error;
        ASSERT_TRUE(dsk_read(c.file.data(), c.file.size(), false, disk, error)) << c.what << ": " << error;
        ASSERT_TRUE(disk_is_media(disk)) << c.what;
        EXPECT_EQ(0, disk[0]) << c.what << ": writable, unchanged";
        EXPECT_EQ(expected_sectors(c.disk), sectors(disk)) << c.what;
        // Each track in its ring as the common layout has it: its records,
        // the sum that ran past them, and 00 to the ring's end.
        for (int t = 0; t < 40; ++t) {
            Bytes ring(disk_ring_bytes, 0x00);
            std::copy(c.disk.tracks[t].begin(), c.disk.tracks[t].end(), ring.begin());
            const uint8_t* r = disk_ring(disk, t);
            EXPECT_EQ(ring, Bytes(r, r + disk_ring_bytes)) << c.what << ": track " << t;
        }
        EXPECT_EQ(c.disk.image(), dsk_write(disk)) << c.what;
    }
}

TEST(DskImageTest, AFileCutShortReadsAsADiskWithItsEndMissing)
{
    const HandDisk h = sample(false);
    const Bytes whole = h.image();
    // Cut in the middle of track 37's records.
    const Bytes cut(whole.begin(), whole.begin() + 37 * 2480 + 700);
    std::vector<uint8_t> disk;
    std::string error;
    ASSERT_TRUE(dsk_read(cut.data(), cut.size(), true, disk, error)) << error;
    EXPECT_EQ(disk_flag_protected, disk[0]);
    std::vector<Bytes> expected = expected_sectors(h, 37);
    // The records of track 37 whose marks lie before the cut read as ever
    // (its data is 00, as the padding is).
    for (int s = 0; s < 16; ++s)
        if (HandDisk::slot_of(s) * 154 + 24 <= 700) expected[37 * 16 + s] = expected_sectors(h)[37 * 16 + s];
    EXPECT_EQ(expected, sectors(disk));
    const Bytes written = dsk_write(disk);
    ASSERT_EQ(99184u, written.size()) << "written back whole";
    EXPECT_EQ(Bytes(cut.begin(), cut.end()), Bytes(written.begin(), written.begin() + static_cast<long>(cut.size())));
}

// A worn disk: bad sums, a broken ID, a broken DAM. It goes in, its other
// sectors read, the damaged ones read as damaged, and it comes out the same.
TEST(DskImageTest, DamagedSectorsStayDamaged)
{
    const HandDisk h = sample(false);
    Bytes file = h.image();
    file[1 * 2480 + HandDisk::slot_of(4) * 154 + 25 + 9] ^= 0x40;  // a data bit
    file[1 * 2480 + HandDisk::slot_of(6) * 154 + 153] ^= 0x01;     // a sum bit
    file[5 * 2480 + HandDisk::slot_of(2) * 154 + 9] = 0x00;        // an IDAM byte
    file[7 * 2480 + HandDisk::slot_of(3) * 154 + 21] = 0x00;       // a DAM byte
    std::vector<uint8_t> disk;
    std::string error;
    ASSERT_TRUE(dsk_read(file.data(), file.size(), false, disk, error)) << error;
    std::vector<Bytes> expected = expected_sectors(h);
    expected[1 * 16 + 4] = {uint8_t(DiskSectorRead::bad_sum)};
    expected[1 * 16 + 6] = {uint8_t(DiskSectorRead::bad_sum)};
    expected[5 * 16 + 2] = {uint8_t(DiskSectorRead::not_found)};
    expected[7 * 16 + 3] = {uint8_t(DiskSectorRead::not_found)};
    EXPECT_EQ(expected, sectors(disk));
    EXPECT_EQ(file, dsk_write(disk));
}

TEST(DskImageTest, FilesThatAreNotDiskImagesAreRefusedWithOneLine)
{
    const Bytes good = sample(false).image();
    Bytes foreign(27799);
    for (size_t i = 0; i < foreign.size(); ++i) foreign[i] = uint8_t(i * 37 + (i >> 7));
    Bytes shifted = good; // track 1 eight bytes late: no mark where it should start
    shifted.insert(shifted.begin() + 2480, 8, 0x80);
    shifted.resize(good.size());
    Bytes no_track0 = good;
    no_track0[7] = 0xFF;
    Bytes text(40000, 'A');
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    const Case cases[] = {
        {"empty", {}, "the file is empty"},
        {"one byte", {0x80}, "too small for a disk image: 1 byte, less than two tracks"},
        {"a byte short of track 1's ID", Bytes(good.begin(), good.begin() + 2477),
         "too small for a disk image: 2,477 bytes, less than two tracks"},
        {"one byte past a padded image", Bytes(99201, 0x80), "too large for a disk image: 99,201 bytes, more than 99,200"},
        {"another program's file", foreign, "not a disk image: no sector mark where track 0 should start"},
        {"text", text, "not a disk image: no sector mark where track 0 should start"},
        {"track 0 without its mark", no_track0, "not a disk image: no sector mark where track 0 should start"},
        {"track 1 out of place", shifted,
         "not a disk image: no sector mark where track 1 should start (byte 2,487 or 2,471)"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> disk = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(dsk_read(c.file.data(), c.file.size(), false, disk, error)) << c.what;
        EXPECT_EQ(c.message, error) << c.what;
        EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), disk) << c.what << ": the disk was changed";
    }
    EXPECT_TRUE(dsk_write({1, 2, 3}).empty()) << "not a disk: nothing written";
}

} // namespace
