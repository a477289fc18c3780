// INIT's disk (format.asm), read back by the core's own reader: every track
// byte for byte as the core's model of INIT records it (16 records in the
// interleave, the rest of the turn 00), from wherever the head happened to
// be; the same for a disk that held files, so that nothing of the old
// format survives; the .DSK image it makes; INIT through the jump table.
#include <gtest/gtest.h>

#include "dos_machine.h"

namespace {

// The ring turned so that it starts with track t's sector 0 record.
std::vector<uint8_t> from_sector0(const std::vector<uint8_t>& disk, int t)
{
    const uint8_t* ring = disk_ring(disk, t);
    for (const DiskId& id : disk_find_ids(ring))
        if (id.good() && id.sector == 0) {
            const size_t start = (id.at + disk_ring_bytes - disk_idam_at) % disk_ring_bytes;
            std::vector<uint8_t> turned(disk_ring_bytes);
            for (size_t i = 0; i < disk_ring_bytes; ++i) turned[i] = ring[(start + i) % disk_ring_bytes];
            return turned;
        }
    return {};
}

std::vector<uint8_t> formatted()
{
    std::vector<uint8_t> d = disk_blank(false);
    for (int t = 0; t < disk_tracks; ++t) disk_format_track(disk_ring(d, t), t);
    return d;
}

} // namespace

class DosFormatTest : public DosMachine {
protected:
    void expect_formatted(const std::vector<uint8_t>& d)
    {
        const std::vector<uint8_t> model = formatted();
        for (int t = 0; t < disk_tracks; ++t) {
            SCOPED_TRACE("track " + std::to_string(t));
            EXPECT_EQ(disk_find_ids(disk_ring(d, t)).size(), 16u) << "no other marks";
            EXPECT_EQ(from_sector0(d, t), std::vector<uint8_t>(disk_ring(model, t), disk_ring(model, t) + disk_ring_bytes));
        }
        EXPECT_EQ(dsk_write(d), dsk_write(model)) << "the same .DSK image";
    }
};

TEST_F(DosFormatTest, ABlankDiskIsFormattedAsTheModelHasIt)
{
    insert_blank(0);
    command("INIT\n", 200);
    expect_formatted(disk(0));
}

TEST_F(DosFormatTest, NothingOfAnOldFormatSurvives)
{
    // A disk with files, its records where the library lays them, and every
    // track turned by a different amount: INIT starts its tracks wherever
    // the head is, and must not leave any old mark behind.
    std::vector<uint8_t> d;
    std::string error;
    ASSERT_TRUE(disk_fs_build_disk({disk_file('B', "ALL", 0x8000, std::vector<uint8_t>(30000, 0xC3))}, d, error));
    for (int t = 0; t < disk_tracks; ++t) {
        uint8_t* ring = disk_ring(d, t);
        std::rotate(ring, ring + (t * 97) % disk_ring_bytes, ring + disk_ring_bytes);
    }
    insert(0, d);
    command("INIT\n", 200);
    expect_formatted(disk(0));
}

TEST_F(DosFormatTest, InitThroughTheJumpTableFormatsDriveDk)
{
    insert_blank(1);
    set_field(dos_field::dk, 0x80);
    const DosRegs r = call_dos(INIT, {}, 200);
    EXPECT_EQ(r.a(), 0);
    EXPECT_FALSE(disk_status(machine).drive[1].motor) << "turned off again";
    EXPECT_TRUE(disk(0).empty());
    expect_formatted(disk(1));
}
