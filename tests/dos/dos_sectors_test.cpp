// Whole sectors and the map (sectors.asm), through the jump table: MAP
// taking the first free sector in the DOS's order and marking it, RDMAP
// and SVMAP between the map sector and the map buffer as the file-system
// library reads the map, CLEAR writing zeros, and their errors going to
// ERROR.
#include <gtest/gtest.h>

#include "dos_machine.h"

namespace {

// Counts through the file-system library, so the DOS's map is judged by code other than its own.
int free_sectors(const std::vector<uint8_t>& disk)
{
    DiskFsListing listing;
    std::string error;
    EXPECT_TRUE(disk_fs_list(disk, listing, error)) << error;
    return listing.free_sectors;
}

} // namespace

class DosSectorsTest : public DosMachine {
protected:
    // Follows MAPADR in the work area, so it needs IY to be the DOS's; call_dos puts IY back after
    // a call.
    uint8_t* map_buffer() { return board.memory + field16(dos_field::mapadr); }
};

TEST_F(DosSectorsTest, MapTakesTheFirstFreeSectorInOrderAndMarksIt)
{
    struct Case {
        std::vector<uint8_t> used; // the map's first bytes, the rest 0
        int track, sector;
    };
    // Two bytes a track from track 1, bit 0 the lowest sector. FF FF FF EF leaves bit 4 of byte 3
    // clear: track 2, sector 8 + 4 = 12. With 77 full bytes the first free bit is bit 0 of byte
    // 77, the upper half of track 39, so sector 8.
    const Case cases[] = {
        {{}, 1, 0},
        {{0x01}, 1, 1},
        {{0xFF, 0x7F}, 1, 15},
        {{0xFF, 0xFF, 0xFF, 0xEF}, 2, 12},
        {std::vector<uint8_t>(77, 0xFF), 39, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.track) + "/" + std::to_string(c.sector));
        // The call before left its mark in the buffer, so all 80 bytes are cleared before the
        // case's own go in.
        std::memset(map_buffer(), 0, 80);
        if (!c.used.empty()) std::memcpy(map_buffer(), c.used.data(), c.used.size());
        const DosRegs r = call_dos(MAP);
        EXPECT_EQ(r.a(), 0);
        EXPECT_TRUE(r.zero());
        EXPECT_EQ(field(dos_field::ntrk), c.track);
        EXPECT_EQ(field(dos_field::nsct), c.sector);
        const size_t byte = size_t(2 * (c.track - 1) + (c.sector >= 8));
        EXPECT_TRUE(map_buffer()[byte] & (1 << (c.sector % 8))) << "marked";
    }
    // 39 tracks of 2 bytes fill 78. The last two bytes of the buffer stay 0, so a search running
    // past the map would find a sector there instead of returning 7.
    std::memset(map_buffer(), 0xFF, 78);
    map_buffer()[78] = map_buffer()[79] = 0;
    const DosRegs full = call_dos(MAP);
    EXPECT_EQ(full.a(), 7);
    EXPECT_FALSE(full.zero());
}

TEST_F(DosSectorsTest, TheMapGoesBetweenItsSectorAndTheBuffer)
{
    // At 126 data bytes a sector the files take 10 and 2 sectors (200 bytes need a second one),
    // which are sectors 0 to 11 of track 1.
    insert(0, built({disk_file('B', "TEN", 0xC000, std::vector<uint8_t>(126 * 10, 1)),
                     disk_file('T', "TWO", 0x7AE9, std::vector<uint8_t>(200, 2))}));
    uint8_t sector[128];
    ASSERT_EQ(disk_read_sector(disk_ring(disk(0), 0), 0, 15, sector), DiskSectorRead::ok);
    call_dos(PWRON);
    call_dos(RDMAP);
    EXPECT_EQ(std::vector<uint8_t>(map_buffer(), map_buffer() + 80), std::vector<uint8_t>(sector, sector + 80));
    EXPECT_EQ(field(dos_field::trck), 0);
    EXPECT_EQ(field(dos_field::sctr), 15);
    // These take sectors 12, 13 and 14 in the buffer alone; the disk's map changes only with
    // SVMAP.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(call_dos(MAP).a(), 0);
    EXPECT_EQ(field(dos_field::ntrk), 1);
    EXPECT_EQ(field(dos_field::nsct), 14) << "after the files' 12 sectors";
    // Fills the sector buffer with rubbish, so the 48 zeros checked after the map must have been
    // put there by SVMAP.
    std::memset(sector_data(), 0x77, 128);
    call_dos(SVMAP);
    // 39 tracks of 16 sectors are 624; the files hold 12 and MAP took 3.
    EXPECT_EQ(free_sectors(disk(0)), 624 - 15);
    ASSERT_EQ(disk_read_sector(disk_ring(disk(0), 0), 0, 15, sector), DiskSectorRead::ok);
    EXPECT_EQ(std::vector<uint8_t>(sector, sector + 80), std::vector<uint8_t>(map_buffer(), map_buffer() + 80));
    EXPECT_EQ(std::vector<uint8_t>(sector + 80, sector + 128), std::vector<uint8_t>(48, 0)) << "the rest 0";
}

TEST_F(DosSectorsTest, ClearWritesZeros)
{
    // Twenty sectors of 0xAB cover all of track 1, so sector 9 is not zero beforehand and sector
    // 10 shows whether the write spilled over.
    insert(0, built({disk_file('B', "FULL", 0xC000, std::vector<uint8_t>(126 * 20, 0xAB))}));
    call_dos(PWRON);
    set_field(dos_field::trck, 1);
    set_field(dos_field::sctr, 9);
    call_dos(CLEAR);
    uint8_t sector[128];
    ASSERT_EQ(disk_read_sector(disk_ring(disk(0), 1), 1, 9, sector), DiskSectorRead::ok);
    EXPECT_EQ(std::vector<uint8_t>(sector, sector + 128), std::vector<uint8_t>(128, 0));
    ASSERT_EQ(disk_read_sector(disk_ring(disk(0), 1), 1, 10, sector), DiskSectorRead::ok);
    EXPECT_EQ(sector[0], 0xAB) << "the next sector as it was";
}

// Their failures go to ERROR themselves: machine code that calls them with
// the drive on (PWRON; CALL routine; RET) sees BASIC's READY instead.
TEST_F(DosSectorsTest, TheirErrorsGoToError)
{
    struct Case {
        uint16_t routine;
        bool protect, formatted;
        const char* message;
    };
    // Protected disks are formatted, so that protection is the only thing left to fail; the
    // unformatted ones have no sector to find.
    const Case cases[] = {
        {RDMAP, false, false, "?SECTOR NOT FOUND"},
        {SVMAP, true, true, "?DISK WRITE PROTECTED"},
        {SVMAP, false, false, "?SECTOR NOT FOUND"},
        {CLEAR, true, true, "?DISK WRITE PROTECTED"},
        {CLEAR, false, false, "?SECTOR NOT FOUND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<uint8_t> d = disk_blank(c.protect);
        if (c.formatted)
            for (int t = 0; t < 40; ++t) disk_format_track(disk_ring(d, t), t);
        insert(0, d);
        // di: call 4008h: call the routine, low byte first: ei: ret. The last two are not reached
        // when the routine goes to ERROR.
        const uint8_t code[] = {0xF3, 0xCD, 0x08, 0x40, 0xCD, uint8_t(c.routine), uint8_t(c.routine >> 8), 0xFB, 0xC9};
        std::memcpy(board.memory + 0x9000, code, sizeof code);
        // CLEAR takes its sector from these fields; RDMAP and SVMAP go to track 0 sector 15 by
        // themselves.
        set_field(dos_field::trck, 1);
        set_field(dos_field::sctr, 1);
        command("POKE 30862,0:POKE 30863,144\nCLS\nX=USR(0)\n");
        EXPECT_EQ(after("X=USR(0)"), std::vector<std::string>{c.message}) << screen();
        // A failed call must leave every byte of the disk as it was inserted, which is why d is
        // kept.
        EXPECT_EQ(disk(0), d);
        // The code has no call to PWROFF, so the motor must have been stopped on the way through
        // the error.
        EXPECT_FALSE(disk_status(machine).drive[0].motor);
    }
}
