// The bits on the disk (fm.asm): IDAM, READ and WRITE called through the
// jump table with the documented fields, against disks built and checked by
// the core's own reader and writer: sectors found by their IDs whatever the
// interleave, WRITE's block laid byte for byte where the core's model of
// the DOS's WRITE lays it, and every way a sector fails to be found or read.
#include <gtest/gtest.h>

#include <vector>

#include "dos_machine.h"

namespace {

std::vector<uint8_t> pattern(int seed)
{
    std::vector<uint8_t> d(128);
    for (size_t i = 0; i < 128; ++i) d[i] = uint8_t(seed * 37 + i * 11 + (i >> 3));
    return d;
}

// A disk whose every track holds its 16 records in `order` (slot by slot),
// each sector with its own data and sum, as a formatting tool of its own
// would have left it.
std::vector<uint8_t> disk_in_order(const uint8_t (&order)[16])
{
    std::vector<uint8_t> d = disk_blank(false);
    for (int t = 0; t < 40; ++t) {
        uint8_t* ring = disk_ring(d, t);
        for (int slot = 0; slot < 16; ++slot) {
            uint8_t* r = ring + slot * 154;
            const uint8_t s = order[slot];
            const uint8_t head[24] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0xFE, 0xE7, 0x18, 0xC3, uint8_t(t), s,
                                      uint8_t(t + s), 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0xC3, 0x18, 0xE7, 0xFE};
            std::memcpy(r, head, 24);
            const std::vector<uint8_t> data = pattern(t * 16 + s);
            std::memcpy(r + 24, data.data(), 128);
            const uint16_t sum = disk_data_sum(r + 24);
            r[152] = uint8_t(sum);
            r[153] = uint8_t(sum >> 8);
        }
    }
    return d;
}

std::vector<uint8_t> rings(const std::vector<uint8_t>& disk)
{
    return std::vector<uint8_t>(disk.begin() + disk_media_header, disk.end());
}

} // namespace

class DosFmTest : public DosMachine {
protected:
    void SetUp() override
    {
        frame_host = &counter;
        DosMachine::SetUp();
        call_dos(PWRON);
    }
    DosRegs read(int t, int s)
    {
        set_field(dos_field::trck, uint8_t(t));
        set_field(dos_field::sctr, uint8_t(s));
        return call_dos(READ, {}, 30);
    }
    std::vector<uint8_t> data_read() { return std::vector<uint8_t>(sector_data(), sector_data() + 128); }
    PcCounter counter;
};

TEST_F(DosFmTest, ReadFindsEverySectorByItsIdWhateverTheInterleave)
{
    const uint8_t usual[16] = {0, 11, 6, 1, 12, 7, 2, 13, 8, 3, 14, 9, 4, 15, 10, 5};
    const uint8_t other[16] = {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};
    for (const auto* order : {&usual, &other}) {
        insert(0, disk_in_order(*order));
        for (int t : {0, 1, 17, 39})
            for (int s = 0; s < 16; ++s) {
                SCOPED_TRACE(std::to_string(t) + "/" + std::to_string(s));
                const DosRegs r = read(t, s);
                EXPECT_EQ(r.a(), 0);
                EXPECT_TRUE(r.zero());
                EXPECT_EQ(data_read(), pattern(t * 16 + s));
                EXPECT_EQ(field(dos_field::dtrck), t);
                EXPECT_EQ(disk_status(machine).drive[0].head, 2 * t);
            }
    }
}

TEST_F(DosFmTest, ReadGivesTheSectorsOfABuiltDiskAsTheCoresReaderDoes)
{
    std::vector<uint8_t> d;
    std::string error;
    ASSERT_TRUE(disk_fs_build_disk({disk_file('T', "A", 0x7AE9, pattern(1)),
                                    disk_file('B', "B", 0xC000, std::vector<uint8_t>(5000, 0xE5))},
                                   d, error));
    insert(0, d);
    for (auto [t, s] : {std::pair{0, 0}, {0, 15}, {1, 0}, {1, 5}, {3, 9}, {3, 10}, {30, 4}}) {
        SCOPED_TRACE(std::to_string(t) + "/" + std::to_string(s));
        uint8_t expect[128];
        ASSERT_EQ(disk_read_sector(disk_ring(disk(0), t), t, s, expect), DiskSectorRead::ok);
        EXPECT_EQ(read(t, s).a(), 0);
        EXPECT_EQ(data_read(), std::vector<uint8_t>(expect, expect + 128));
    }
}

TEST_F(DosFmTest, IdamStopsAfterTheIdItWasAskedFor)
{
    insert(0, disk_in_order({0, 11, 6, 1, 12, 7, 2, 13, 8, 3, 14, 9, 4, 15, 10, 5}));
    set_field(dos_field::trck, 25);
    set_field(dos_field::sctr, 13);
    const DosRegs r = call_dos(IDAM);
    EXPECT_EQ(r.a(), 0);
    EXPECT_TRUE(r.zero());
    EXPECT_EQ(field(dos_field::idread), 25);
    EXPECT_EQ(field(dos_field::idread + 1), 13);
    EXPECT_EQ(field(dos_field::idread + 2), 38);
    EXPECT_EQ(field(dos_field::dtrck), 25);
    EXPECT_EQ(disk_status(machine).drive[0].head, 50);
}

// WRITE against the core's model of it (disk_write_sector): the block of
// 140 bytes two bytes after the ID's check byte, byte for byte the same
// ring, for sectors never written and rewritten, and for slot 15, whose sum
// runs past the last record.
TEST_F(DosFmTest, WriteLaysItsBlockWhereTheDossWriteDoes)
{
    std::vector<uint8_t> d = disk_blank(false);
    for (int t = 0; t < 40; ++t) disk_format_track(disk_ring(d, t), t);
    std::vector<uint8_t> used;
    std::string error;
    ASSERT_TRUE(disk_fs_build_disk({disk_file('B', "B", 0x9000, std::vector<uint8_t>(20000, 0x3C))}, used, error));
    for (const std::vector<uint8_t>* start : {&d, &used}) {
        insert(0, *start);
        std::vector<uint8_t> expect = *start;
        int n = 0;
        for (auto [t, s] : {std::pair{0, 0}, {1, 5}, {1, 6}, {12, 7}, {12, 7}, {39, 15}, {2, 11}}) {
            SCOPED_TRACE(std::to_string(t) + "/" + std::to_string(s));
            const std::vector<uint8_t> data = pattern(++n);
            std::memcpy(sector_data(), data.data(), 128);
            set_field(dos_field::trck, uint8_t(t));
            set_field(dos_field::sctr, uint8_t(s));
            const DosRegs r = call_dos(WRITE, {}, 30);
            EXPECT_EQ(r.a(), 0);
            EXPECT_TRUE(r.zero());
            ASSERT_TRUE(disk_write_sector(disk_ring(expect, t), t, s, data.data()));
            EXPECT_EQ(rings(disk(0)), rings(expect));
            const uint16_t sum = disk_data_sum(data.data());
            EXPECT_EQ(sector_data()[128], uint8_t(sum)) << "the sum after the data, low byte first";
            EXPECT_EQ(sector_data()[129], uint8_t(sum >> 8));
            EXPECT_EQ(read(t, s).a(), 0);
            EXPECT_EQ(data_read(), data);
        }
        EXPECT_TRUE(disk_changed(machine, 0));
    }
}

TEST_F(DosFmTest, WriteLeavesAProtectedDiskAlone)
{
    std::vector<uint8_t> d = disk_blank(true);
    for (int t = 0; t < 40; ++t) disk_format_track(disk_ring(d, t), t);
    insert(0, d);
    set_field(dos_field::trck, 3);
    set_field(dos_field::sctr, 3);
    const DosRegs r = call_dos(WRITE);
    EXPECT_EQ(r.a(), 4);
    EXPECT_FALSE(r.zero());
    EXPECT_EQ(disk(0), d);
    EXPECT_FALSE(disk_changed(machine, 0));
}

// A sector that cannot be found gives 9, one that does not read right 10
// once RETRY more reads have failed too; BREAK held gives 17.
TEST_F(DosFmTest, EveryWayASectorFailsToRead)
{
    const uint8_t usual[16] = {0, 11, 6, 1, 12, 7, 2, 13, 8, 3, 14, 9, 4, 15, 10, 5};
    const size_t record = size_t(disk_sector_slot(4)) * 154; // track 3 sector 4
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage; // null: no disk at all
        int track, retry;
        uint8_t a;
        int tries; // reads of the sector: the first and the retries
        bool formatted;
    };
    const Case cases[] = {
        {"no disk", nullptr, 3, 10, 9, 1, false},
        {"unformatted", [](std::vector<uint8_t>& d) { d = disk_blank(false); }, 3, 10, 9, 1, false},
        {"past track 39", [](std::vector<uint8_t>&) {}, 40, 10, 9, 1, true},
        {"bad ID", [&](std::vector<uint8_t>& d) { disk_ring(d, 3)[record + 13] ^= 0x40; }, 3, 10, 9, 1, true},
        {"bad sum", [&](std::vector<uint8_t>& d) { disk_ring(d, 3)[record + 60] ^= 0x01; }, 3, 10, 10, 11, true},
        {"bad sum, 2 retries", [&](std::vector<uint8_t>& d) { disk_ring(d, 3)[record + 60] ^= 0x01; }, 3, 2, 10, 3,
         true},
        {"no DAM", [&](std::vector<uint8_t>& d) { disk_ring(d, 3)[record + 21] = 0x00; }, 3, 1, 9, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        power_on_with_drive();
        frames(100);
        call_dos(PWRON);
        std::vector<uint8_t> d = disk_in_order(usual);
        if (c.damage) {
            c.damage(d);
            insert(0, d);
        }
        set_field(dos_field::retry, uint8_t(c.retry));
        counter.at = uint16_t(dos_symbol("read_try"));
        counter.count = 0;
        const DosRegs r = read(c.track, 4);
        EXPECT_EQ(r.a(), c.a);
        EXPECT_FALSE(r.zero());
        EXPECT_EQ(counter.count, c.tries) << "reads tried";
        counter.at = 0;
        EXPECT_EQ(read(3, 5).a(), c.formatted ? 0 : 9) << "its neighbour";
    }
}

TEST_F(DosFmTest, BreakHeldStopsTheSearch)
{
    insert(0, disk_blank(false));
    board.key_matrix[8] |= escape_key;
    const DosRegs r = read(5, 5);
    board.key_matrix[8] &= uint8_t(~escape_key);
    EXPECT_EQ(r.a(), 17);
    EXPECT_FALSE(r.zero());
}
