// The DOS's file system: disks built from programs checked byte for byte
// against images written out by hand from the layout (directory entries,
// the map, chains, interleave, gaps, sums), field by field at their places
// in the image, and read back; directories written by hand listed, with
// deleted entries, the end of the list and damaged chains; files extracted;
// disks that cannot be built refused with one line.
#include <gtest/gtest.h>

#include <cstring>

#include "disk_format.h"
#include "disk_fs.h"
#include "dsk_image.h"
#include "hand_disk.h"

namespace {

const std::vector<DiskFsFile>& four_files()
{
    static const std::vector<DiskFsFile> files = {
        disk_file('T', "HELLO", 0x7AE9, program_bytes(300, 1)), // three sectors, the last part full
        disk_file('B', "MUSIC", 0xC000, program_bytes(252, 2)), // exactly two full sectors
        disk_file('D', "NOTES", 0, program_bytes(40, 3)),
        disk_file('T', "EMPTY", 0x7AE9, {}), // no bytes: one sector all the same
    };
    return files;
}

TEST(DiskFsTest, ABuiltDiskIsTheOneTheDosWouldHaveWritten)
{
    Bytes image;
    std::string error;
    ASSERT_TRUE(disk_fs_build(four_files(), image, error)) << error;
    ASSERT_EQ(99184u, image.size());
    EXPECT_EQ(hand_built(four_files()).image(), image);

    // Field by field where the layout puts them. Track 0 sector 0 is in slot
    // 0, rewritten: its data starts at record byte 25.
    const uint8_t* dir = image.data() + 25;
    EXPECT_EQ(0, std::memcmp(dir, "T:HELLO   \x01\x00\xE9\x7A\x15\x7C", 16)) << "7AE9 + 300 = 7C15";
    EXPECT_EQ(0, std::memcmp(dir + 16, "B:MUSIC   \x01\x03\x00\xC0\xFC\xC0", 16));
    EXPECT_EQ(0, std::memcmp(dir + 32, "D:NOTES   \x01\x05\x00\x00\x00\x00", 16));
    EXPECT_EQ(0, std::memcmp(dir + 48, "T:EMPTY   \x01\x06\xE9\x7A\xE9\x7A", 16));
    for (int i = 64; i < 128; ++i) EXPECT_EQ(0, dir[i]) << "the end of the list at " << i;
    // The directory sector's gaps: 80 x6 and 00 before its DAM, and its sum.
    EXPECT_EQ(Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0xC3, 0x18, 0xE7, 0xFE}),
              Bytes(image.begin() + 14, image.begin() + 25));
    unsigned sum = 0;
    for (int i = 0; i < 128; ++i) sum += dir[i];
    EXPECT_EQ(sum & 0xFF, image[153]);
    EXPECT_EQ(sum >> 8, image[154]) << "over the next record's first 80";
    // The map: track 0 sector 15 in slot 13; sectors 0-6 of track 1.
    const uint8_t* map = image.data() + 13 * 154 + 25;
    EXPECT_EQ(0x7F, map[0]);
    for (int i = 1; i < 128; ++i) EXPECT_EQ(0, map[i]) << "map byte " << i;
    // HELLO's chain: track 1 sectors 0, 1, 2 in slots 0, 3, 6.
    const auto data_of = [&](int t, int s) { return image.data() + t * 2480 + (s * 3 % 16) * 154 + 25; };
    EXPECT_EQ(0, std::memcmp(data_of(1, 0), four_files()[0].bytes.data(), 126));
    EXPECT_EQ(1, data_of(1, 0)[126]);
    EXPECT_EQ(1, data_of(1, 0)[127]);
    EXPECT_EQ(2, data_of(1, 1)[127]);
    EXPECT_EQ(0, std::memcmp(data_of(1, 2), four_files()[0].bytes.data() + 252, 48));
    for (int i = 48; i < 128; ++i) EXPECT_EQ(0, data_of(1, 2)[i]) << "padding and the 00 00 link at " << i;
    // The IDs: track, sector and their sum, in interleave order.
    const uint8_t* id = image.data() + 2480 + 2 * 154 + 11; // track 1, slot 2: sector 6
    EXPECT_EQ(Bytes({1, 6, 7}), Bytes(id, id + 3));
    // An untouched sector keeps INIT's layout: 80 x5 and 00 before its DAM,
    // data and sum 00.
    const uint8_t* untouched = image.data() + 5 * 2480 + 7 * 154;
    EXPECT_EQ(Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0xC3, 0x18, 0xE7, 0xFE}),
              Bytes(untouched + 14, untouched + 24));
    EXPECT_EQ(Bytes(130, 0), Bytes(untouched + 24, untouched + 154));
}

TEST(DiskFsTest, FilesFillTheDiskInMapOrder)
{
    // 42 files need six directory sectors, sector 5 in the last slot; large
    // files cross tracks; the disk ends full, track 39's last slot
    // rewritten: the image is 99,185 bytes.
    std::vector<DiskFsFile> files;
    for (int i = 0; i < 40; ++i) files.push_back(disk_file('B', "F" + std::to_string(i), 0x8000, program_bytes(126, 50 + i)));
    files.push_back(disk_file('B', "BIG", 0x1000, program_bytes(126 * 300 - 5, 98)));
    files.push_back(disk_file('T', "BIGGER", 0x2000, program_bytes(126 * 284, 99)));
    Bytes image;
    std::string error;
    ASSERT_TRUE(disk_fs_build(files, image, error)) << error;
    EXPECT_EQ(99185u, image.size());
    EXPECT_EQ(hand_built(files).image(), image);

    std::vector<uint8_t> disk;
    ASSERT_TRUE(dsk_read(image.data(), image.size(), false, disk, error)) << error;
    DiskFsListing listing;
    ASSERT_TRUE(disk_fs_list(disk, listing, error)) << error;
    EXPECT_EQ(0, listing.free_sectors);
    ASSERT_EQ(42u, listing.files.size());
    EXPECT_EQ("F39", listing.files[39].name);
    EXPECT_EQ(3, listing.files[39].track) << "39 sectors before it: track 3 sector 7";
    EXPECT_EQ(7, listing.files[39].sector);
    EXPECT_EQ(300, listing.files[40].sectors);
    EXPECT_EQ(3, listing.files[40].track) << "40 sectors before it: track 3 sector 8; 300 more: track 22 sector 4";
    EXPECT_EQ(8, listing.files[40].sector);
    EXPECT_EQ(22, listing.files[41].track);
    EXPECT_EQ(4, listing.files[41].sector);
    EXPECT_EQ(284, listing.files[41].sectors);
    for (size_t i = 40; i < 42; ++i) {
        DiskFsFile big;
        ASSERT_TRUE(disk_fs_extract(disk, listing.files[i], big, error)) << error;
        EXPECT_EQ(files[i].bytes, big.bytes);
        EXPECT_EQ(files[i].start, big.start);
    }
}

TEST(DiskFsTest, WhatIsBuiltListsAndExtractsAsItWent)
{
    Bytes image;
    std::string error;
    ASSERT_TRUE(disk_fs_build(four_files(), image, error)) << error;
    std::vector<uint8_t> disk;
    ASSERT_TRUE(dsk_read(image.data(), image.size(), false, disk, error)) << error;
    DiskFsListing listing;
    ASSERT_TRUE(disk_fs_list(disk, listing, error)) << error;
    EXPECT_EQ(624 - 7, listing.free_sectors);
    struct Row {
        char type;
        const char* name;
        int track, sector;
        unsigned start, end;
        int sectors;
    };
    const Row rows[] = {{'T', "HELLO", 1, 0, 0x7AE9, 0x7C15, 3},
                        {'B', "MUSIC", 1, 3, 0xC000, 0xC0FC, 2},
                        {'D', "NOTES", 1, 5, 0, 0, 1},
                        {'T', "EMPTY", 1, 6, 0x7AE9, 0x7AE9, 1}};
    ASSERT_EQ(std::size(rows), listing.files.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        const DiskFsEntry& e = listing.files[i];
        const Row& r = rows[i];
        EXPECT_EQ(uint8_t(r.type), e.type) << r.name;
        EXPECT_EQ(r.name, e.name);
        EXPECT_EQ(r.track, e.track) << r.name;
        EXPECT_EQ(r.sector, e.sector) << r.name;
        EXPECT_EQ(r.start, e.start) << r.name;
        EXPECT_EQ(r.end, e.end) << r.name;
        EXPECT_EQ(r.sectors, e.sectors) << r.name;
        EXPECT_EQ("", e.damage) << r.name;
        DiskFsFile f;
        ASSERT_TRUE(disk_fs_extract(disk, e, f, error)) << r.name << ": " << error;
        EXPECT_EQ(four_files()[i].type, f.type) << r.name;
        EXPECT_EQ(four_files()[i].name, f.name);
        EXPECT_EQ(four_files()[i].start, f.start) << r.name;
        EXPECT_EQ(four_files()[i].bytes, f.bytes) << r.name;
    }

    // No files: every sector as INIT left it, an empty directory and map.
    ASSERT_TRUE(disk_fs_build({}, image, error)) << error;
    EXPECT_EQ(HandDisk{}.image(), image);
    ASSERT_TRUE(dsk_read(image.data(), image.size(), false, disk, error)) << error;
    ASSERT_TRUE(disk_fs_list(disk, listing, error)) << error;
    EXPECT_TRUE(listing.files.empty());
    EXPECT_EQ(624, listing.free_sectors);
}

// A directory written by hand as real disks have them: a file whose entry
// has the addresses after the first sector, a deleted entry (skipped), a
// damaged chain, and entries after the end of the list (never read).
TEST(DiskFsTest, ADirectoryWrittenByHandListsAsTheDosReadsIt)
{
    HandDisk h;
    const Bytes basic = program_bytes(0x8195 - 0x7AE9, 5);
    for (int k = 0; k < 14; ++k) h.rewrite(1, k, hand_file_sector(basic, size_t(k) * 126, k < 13 ? 1 : 0, k < 13 ? k + 1 : 0));
    h.rewrite(2, 0, hand_file_sector(program_bytes(126, 6), 0, 2, 1)); // LOOPY: 2/0 -> 2/1 -> 2/0
    h.rewrite(2, 1, hand_file_sector(program_bytes(126, 7), 0, 2, 0));
    h.rewrite(2, 2, hand_file_sector(program_bytes(126, 8), 0, 2, 3)); // BROKEN: 2/2 -> 2/3, unreadable
    const Bytes data = program_bytes(60, 9);
    h.rewrite(2, 4, hand_file_sector(data, 0, 0, 0)); // DATA: its padding 00 ends it
    Bytes dir;
    for (const Bytes& e : {hand_entry('T', "BK015-L1", 1, 0, 0x7AE9, 0x8195), hand_entry(0x01, "GONE", 3, 0, 0x7AE9, 0x7B00),
                           hand_entry('T', "LOOPY", 2, 0, 0x7AE9, 0x7D00), hand_entry('B', "BROKEN", 2, 2, 0x8000, 0x8100),
                           hand_entry('D', "DATA", 2, 4, 0, 0), Bytes(16, 0), hand_entry('B', "GHOST", 9, 9, 0, 1)})
        dir.insert(dir.end(), e.begin(), e.end());
    dir.resize(128, 0);
    h.rewrite(0, 0, dir);
    Bytes map(128, 0);
    map[0] = 0xFF; // track 1 sectors 0-7
    map[1] = 0x3F; // 8-13
    map[2] = 0x17; // track 2: 0, 1, 2, 4
    h.rewrite(0, 15, map);
    Bytes image = h.image();
    image[2 * 2480 + HandDisk::slot_of(3) * 154 + 9] = 0x00; // track 2 sector 3: its IDAM broken

    std::vector<uint8_t> disk;
    std::string error;
    ASSERT_TRUE(dsk_read(image.data(), image.size(), false, disk, error)) << error;
    DiskFsListing listing;
    ASSERT_TRUE(disk_fs_list(disk, listing, error)) << error;
    EXPECT_EQ(624 - 18, listing.free_sectors);
    ASSERT_EQ(4u, listing.files.size());
    EXPECT_EQ("BK015-L1", listing.files[0].name);
    EXPECT_EQ(14, listing.files[0].sectors) << "ceil((8195 - 7AE9) / 126)";
    EXPECT_EQ(0x8195, listing.files[0].end);
    EXPECT_EQ("LOOPY", listing.files[1].name);
    EXPECT_EQ(2, listing.files[1].index) << "after the deleted entry";
    EXPECT_EQ("its chain comes back to track 2 sector 0", listing.files[1].damage);
    EXPECT_EQ("track 2 sector 3 is not found", listing.files[2].damage);
    EXPECT_EQ(1, listing.files[2].sectors);
    EXPECT_EQ('D', listing.files[3].type);

    DiskFsFile f;
    ASSERT_TRUE(disk_fs_extract(disk, listing.files[0], f, error)) << error;
    EXPECT_EQ(basic, f.bytes);
    EXPECT_EQ(0x7AE9, f.start);
    ASSERT_TRUE(disk_fs_extract(disk, listing.files[3], f, error)) << error;
    EXPECT_EQ(data, f.bytes) << "a data file's bytes run to its first 00";
    EXPECT_FALSE(disk_fs_extract(disk, listing.files[1], f, error));
    EXPECT_EQ("LOOPY: its chain comes back to track 2 sector 0", error);
    EXPECT_FALSE(disk_fs_extract(disk, listing.files[2], f, error));
    EXPECT_EQ("BROKEN: track 2 sector 3 is not found", error);
    DiskFsEntry short_chain = listing.files[0];
    short_chain.end = 0x8195 + 200;
    EXPECT_FALSE(disk_fs_extract(disk, short_chain, f, error));
    EXPECT_EQ("BK015-L1: its chain ends after 1764 of its 1908 bytes", error);
    DiskFsEntry backwards = listing.files[0];
    backwards.end = 0x7000;
    EXPECT_FALSE(disk_fs_extract(disk, backwards, f, error));
    EXPECT_EQ("BK015-L1: its end address 7000 lies before its start 7AE9", error);

    // A bad sum in the directory: DIR fails there, and so does the listing.
    image[HandDisk::slot_of(0) * 154 + 25 + 3] ^= 0x01;
    ASSERT_TRUE(dsk_read(image.data(), image.size(), false, disk, error)) << error;
    EXPECT_FALSE(disk_fs_list(disk, listing, error));
    EXPECT_EQ("cannot read the directory: track 0 sector 0 has a bad checksum", error);
    EXPECT_FALSE(disk_fs_list(disk_blank(false), listing, error));
    EXPECT_EQ("cannot read the directory: track 0 sector 0 is not found", error) << "a disk never formatted";
}

TEST(DiskFsTest, DisksThatCannotBeBuiltAreRefusedWithOneLine)
{
    std::vector<DiskFsFile> too_many;
    for (int i = 0; i < 113; ++i) too_many.push_back(disk_file('B', "F" + std::to_string(i), 0x8000, {1}));
    struct Case {
        const char* what;
        std::vector<DiskFsFile> files;
        const char* message;
    };
    const Case cases[] = {
        {"the disk full", {disk_file('B', "A", 0x0000, program_bytes(65000, 1)), disk_file('B', "B", 0, program_bytes(14000, 2))},
         "the disk is full: the files need 628 sectors, a disk has 624"},
        {"the directory full", too_many, "the directory is full: a disk holds 112 files, not 113"},
        {"a name too long", {disk_file('T', "TOOLONGNAME", 0x7AE9, {1})},
         "the name TOOLONGNAME is too long: a disk's names have at most 8 characters"},
        {"no name", {disk_file('T', "", 0x7AE9, {1})}, "a file has no name"},
        {"a name of spaces", {disk_file('T', "   ", 0x7AE9, {1})}, "a file's name is all spaces"},
        {"a quote in the name", {disk_file('T', "A\"B", 0x7AE9, {1})}, "the name A\"B has a character a disk's name cannot hold"},
        {"lower case", {disk_file('T', "game", 0x7AE9, {1})}, "the name game has a character a disk's name cannot hold"},
        {"the same name twice", {disk_file('T', "GAME", 0x7AE9, {1}), disk_file('B', "GAME ", 0x8000, {2})},
         "two files are named GAME"},
        {"past FFFF", {disk_file('B', "HIGH", 0xFF00, Bytes(256, 1))}, "HIGH: it runs from FF00 past FFFF"},
        {"an unknown type", {disk_file('X', "ODD", 0, {1})}, "ODD: a disk's files are T, B or D"},
        {"a data file with a 00", {disk_file('D', "NULL", 0, {1, 0, 2})},
         "NULL: a data file ends at its first 00 byte, and this one has one inside"},
    };
    for (const Case& c : cases) {
        Bytes image = {9};
        std::string error;
        EXPECT_FALSE(disk_fs_build(c.files, image, error)) << c.what;
        EXPECT_EQ(c.message, error) << c.what;
        EXPECT_EQ(Bytes{9}, image) << c.what << ": something was built";
    }
    // At the limits: 112 files, 624 sectors, eight characters, FFFF.
    too_many.pop_back();
    Bytes image;
    std::string error;
    EXPECT_TRUE(disk_fs_build(too_many, image, error)) << error;
    EXPECT_TRUE(disk_fs_build({disk_file('B', "A", 0, program_bytes(312 * 126, 1)), disk_file('B', "B", 0, program_bytes(312 * 126, 2))},
                              image, error))
        << error;
    EXPECT_TRUE(disk_fs_build({disk_file('T', "EIGHTCHR", 0xFF00, Bytes(255, 1))}, image, error)) << error;
}

} // namespace
