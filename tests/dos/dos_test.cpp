// The DOS's layout (dos.asm): the image the program embeds is the assembled
// one, 8 KB with the mark at 0x4000, the start-up's jump at 0x4004 and the
// 21 jumps of the table in their documented order, padded with FF; and a
// machine-code program written against the table (dos_calls.asm) reading,
// writing, stepping, finding an ID and taking a sector from the map.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "dos_machine.h"

using DosTest = DosMachine;

TEST_F(DosTest, TheImageHasTheMarkTheStartAndTheJumpTable)
{
    std::ifstream in(TALLIX_DOS_IMAGE_FILE, std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Stops here on a wrong size, because the comparison below reads as many bytes of tallix_dos
    // as the file has.
    ASSERT_EQ(image.size(), sizeof tallix_dos);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), tallix_dos));
    EXPECT_EQ((std::vector<uint8_t>(tallix_dos, tallix_dos + 4)), (std::vector<uint8_t>{0xAA, 0x55, 0xE7, 0x18}));
    // Checks for a JP (C3) and returns its target, low byte first: for 0x4004 the opcode is at
    // offset 4 and the target at offsets 5 and 6.
    const auto jump_at = [&](unsigned address) {
        EXPECT_EQ(tallix_dos[address - 0x4000], 0xC3) << std::hex << address;
        return unsigned(tallix_dos[address - 0x3FFF] | tallix_dos[address - 0x3FFE] << 8);
    };
    EXPECT_EQ(jump_at(0x4004), dos_symbol("dos_init"));
    // The order is the interface: programs call fixed addresses three bytes apart, the ones
    // DosMachine names from PWRON to SAVEOB. A routine added in the middle would move all those
    // after it.
    const char* const table[] = {"pwron", "pwroff", "dos_error", "rdmap", "clear", "svmap", "init",
                                 "csi",   "hex",    "idam",      "create", "map",  "search", "find",
                                 "write", "read",   "dly",       "stpin", "stpout", "dkload", "saveob"};
    unsigned address = 0x4008;
    for (const char* routine : table) {
        EXPECT_EQ(jump_at(address), dos_symbol(routine)) << routine;
        address += 3;
    }
    // 0x4008 + 21 * 3 = 0x4047, so the list above has neither lost nor gained an entry.
    EXPECT_EQ(address, 0x4047u);
    // In the machine's address space, where the controller puts it.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), board.memory + 0x4000));
    for (unsigned a = dos_symbol("dos_end"); a < 0x6000; ++a) EXPECT_EQ(tallix_dos[a - 0x4000], 0xFF) << std::hex << a;
}

TEST_F(DosTest, AProgramCallsTheJumpTableAsDocumented)
{
    std::vector<uint8_t> sector(128);
    // Steps of 7 give 128 different bytes, so a shifted or repeated byte cannot pass unseen.
    for (int i = 0; i < 128; ++i) sector[size_t(i)] = uint8_t(i * 7 + 3);
    std::vector<uint8_t> d;
    std::string error;
    ASSERT_TRUE(disk_fs_build_disk({disk_file('B', "DATA", 0xC000, std::vector<uint8_t>(126 * 30, 9))}, d, error));
    // Overwrites one of the file's own sectors with the pattern; this must come before the insert,
    // which hands the drive a copy of d.
    ASSERT_TRUE(disk_write_sector(disk_ring(d, 1), 1, 3, sector.data()));
    insert(0, d);

    std::ifstream in(DOS_CALLS_FILE, std::ios::binary);
    const std::vector<uint8_t> code{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // An unreadable file gives an empty vector and stops here. The program is loaded at 0x9000 and
    // its results are read from 0x9300 on.
    ASSERT_GT(code.size(), 0x300u) << DOS_CALLS_FILE;
    std::memcpy(board.memory + 0x9000, code.data(), code.size());
    command("POKE 30862,0:POKE 30863,144:X=USR(0)\n");
    EXPECT_EQ(last_row(), "READY") << screen();

    const uint8_t* r = board.memory + 0x9300;
    EXPECT_EQ(r[0], 0) << "READ";
    EXPECT_EQ(std::vector<uint8_t>(board.memory + 0x9400, board.memory + 0x9480), sector);
    EXPECT_EQ(r[1], 0) << "WRITE";
    EXPECT_EQ(r[2], 0) << "READ again";
    // The program writes the sector back with its bits inverted and reads it again into the second
    // buffer, at 0x9480.
    std::vector<uint8_t> inverted(128);
    for (size_t i = 0; i < 128; ++i) inverted[i] = uint8_t(~sector[i]);
    EXPECT_EQ(std::vector<uint8_t>(board.memory + 0x9480, board.memory + 0x9500), inverted);
    uint8_t on_disk[128];
    // Reads the disk without the DOS, so a fault shared by its READ and WRITE could not hide.
    ASSERT_EQ(disk_read_sector(disk_ring(disk(0), 2), 2, 5, on_disk), DiskSectorRead::ok);
    EXPECT_EQ(std::vector<uint8_t>(on_disk, on_disk + 128), inverted) << "as the core's reader finds it";
    // Stepping in raises the track number, 2 + 7 = 9, and stepping out lowers it, 9 - 4 = 5.
    EXPECT_EQ(r[3], 9) << "STPIN 7 from track 2";
    EXPECT_EQ(r[4], 5) << "STPOUT 4";
    EXPECT_EQ(r[5], 0) << "IDAM";
    // Bit 6 of the saved flags is Z.
    EXPECT_TRUE(r[6] & 0x40) << "Z with A = 0";
    EXPECT_EQ(r[7], 39);
    EXPECT_EQ(r[8], 0) << "MAP";
    // 30 sectors are the 16 of track 1 and 14 of track 2 (0 to 13), so MAP gives 14.
    EXPECT_EQ(r[9], 2) << "the file's 30 sectors end at track 2 sector 13";
    EXPECT_EQ(r[10], 14);
    DiskFsListing listing;
    ASSERT_TRUE(disk_fs_list(disk(0), listing, error)) << error;
    EXPECT_EQ(listing.free_sectors, 624 - 31) << "the map written back with one more sector taken";
    EXPECT_FALSE(disk_status(machine).drive[0].motor);
}
