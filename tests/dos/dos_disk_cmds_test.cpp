// The disk commands (disk_cmds.asm) typed as a user types them, with the
// exact screen they leave: INIT of a blank disk and of a used one, DIR of
// disks built by the file-system library (deleted entries, the end marker,
// a directory over two sectors, SPACE pausing, BREAK stopping), DRIVE
// choosing between two drives, STATUS, and every error of these commands in
// direct mode and in a program.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dos_machine.h"

namespace {

// First is the index into key_matrix, second the bit number, so hold() sets or clears 0x10 in
// key_matrix[4] for SPACE.
constexpr std::pair<int, int> key_space{4, 4};

// Odd numbers give T files at 0x7AE9, even ones B files at 0xC000. File i holds 100 * i bytes of
// value i, so both the sizes and the contents tell the files apart: numbered_files(2, "RUN") is T
// RUN01 with 100 bytes and B RUN02 with 200. The sector counts expected further down rest on these
// sizes.
std::vector<DiskFsFile> numbered_files(int n, const std::string& stem)
{
    std::vector<DiskFsFile> files;
    for (int i = 1; i <= n; ++i) {
        const std::string name = stem + (i < 10 ? "0" : "") + std::to_string(i);
        files.push_back(disk_file(i % 2 ? 'T' : 'B', name, i % 2 ? 0x7AE9 : 0xC000,
                                  std::vector<uint8_t>(size_t(100 * i), uint8_t(i))));
    }
    return files;
}

// The listing DIR gives of `files`: each entry's first 10 bytes, trailing
// blanks as the screen rows drop them.
std::vector<std::string> listing_of(const std::vector<DiskFsFile>& files)
{
    std::vector<std::string> rows;
    for (const DiskFsFile& f : files) rows.push_back(std::string(1, char(f.type)) + ":" + f.name);
    return rows;
}

// The sector's data, changed by `edit`, written back as the DOS's WRITE
// writes it.
void edit_sector(std::vector<uint8_t>& disk, int t, int s, const std::function<void(uint8_t*)>& edit)
{
    uint8_t data[128];
    // ASSERT in a void helper leaves the helper and not the test: after a failed read the disk
    // stays unedited and the test runs on with the failure recorded.
    ASSERT_EQ(disk_read_sector(disk_ring(disk, t), t, s, data), DiskSectorRead::ok);
    edit(data);
    ASSERT_TRUE(disk_write_sector(disk_ring(disk, t), t, s, data));
}

} // namespace

class DosDiskCmdsTest : public DosMachine {
protected:
    // A set bit is a key held down, and it stays down over any number of frames until the same key
    // is passed again with `down` false.
    void hold(std::pair<int, int> key, bool down)
    {
        if (down) board.key_matrix[key.first] |= uint8_t(1 << key.second);
        else board.key_matrix[key.first] &= uint8_t(~(1 << key.second));
    }
    // Unlike the pair hold() takes, escape_key is already a mask, so it goes into the matrix
    // unshifted.
    void hold_break(bool down)
    {
        if (down) board.key_matrix[8] |= escape_key;
        else board.key_matrix[8] &= uint8_t(~escape_key);
    }
    // Types `line` without waiting for BASIC to come back.
    void start(const std::string& line)
    {
        // The keys are only queued here; the frames run below until the last has been typed. A
        // test can then hold SPACE or BREAK without mixing it into the typed line, while the
        // command is still at work.
        ASSERT_TRUE(emu_vkey_type(machine, line.data(), line.size()));
        while (emu_vkey_busy(machine)) frames(1);
    }
    bool listed(const std::string& entry) const { return shows(entry); }
};

TEST_F(DosDiskCmdsTest, InitOfABlankDiskGivesAnEmptyDirectoryAndAFreeDisk)
{
    insert_blank(0);
    command("CLS\nINIT\n", 200);
    // CLS leaves its own READY on row 0, so the typed INIT stands on row 1. READY directly below
    // it means that INIT printed nothing.
    EXPECT_EQ(row(1), "INIT");
    EXPECT_EQ(row(2), "READY");
    command("DIR\n");
    EXPECT_TRUE(after("DIR").empty()) << screen();
    command("STATUS\n");
    // 39 tracks of 16 sectors make 624: track 0 holds the directory and the map and is not
    // counted.
    EXPECT_EQ(after("STATUS"), std::vector<std::string>{"624 SECTORS FREE"});
    DiskFsListing listing;
    std::string error;
    ASSERT_TRUE(disk_fs_list(disk(0), listing, error)) << error;
    EXPECT_TRUE(listing.files.empty());
    EXPECT_EQ(listing.free_sectors, 624);
    EXPECT_FALSE(disk_status(machine).drive[0].motor) << "the drive off at the end";
}

TEST_F(DosDiskCmdsTest, DirListsABuiltDisksFilesAndStatusItsFreeSectors)
{
    const std::vector<DiskFsFile> files = {disk_file('T', "GAME", 0x7AE9, std::vector<uint8_t>(3000, 1)),
                                           disk_file('B', "CODE", 0xC000, std::vector<uint8_t>(9000, 2)),
                                           disk_file('D', "SCORES", 0, std::vector<uint8_t>(500, 3)),
                                           disk_file('B', "A.B-C/D", 0x7000, std::vector<uint8_t>(2048, 4))};
    insert(0, built(files));
    command("CLS\nDIR\n");
    EXPECT_EQ(after("DIR"), listing_of(files)) << screen();
    command("STATUS\n");
    DiskFsListing listing;
    std::string error;
    ASSERT_TRUE(disk_fs_list(disk(0), listing, error)) << error;
    EXPECT_EQ(after("STATUS"), std::vector<std::string>{std::to_string(listing.free_sectors) + " SECTORS FREE"});
    // A sector carries 126 bytes of a file, so 3000, 9000, 500 and 2048 bytes take 24, 72, 4 and
    // 17 sectors: 117 in use and 507 free. The fixed sum also checks the library's count, which
    // the line above takes on trust.
    EXPECT_EQ(listing.free_sectors, 624 - 24 - 72 - 4 - 17);
}

TEST_F(DosDiskCmdsTest, DirLeavesOutDeletedEntriesAndStopsAtTheEndMarker)
{
    // A directory sector holds eight entries of 16 bytes, so eleven files put F01 to F08 in sector
    // 0 and F09 to F11 in sector 1; the listing has to cross from one to the other.
    std::vector<DiskFsFile> files = numbered_files(11, "F");
    std::vector<uint8_t> d = built(files);
    // F02 and F10 (the second sector's second entry) deleted; after the
    // end marker in place of F11 a stray entry that must not show.
    edit_sector(d, 0, 0, [](uint8_t* s) { s[16] = 0x01; });
    edit_sector(d, 0, 1, [](uint8_t* s) {
        s[16] = 0x01;
        // Offset 32 is the third entry, F11. Its type byte of 0 makes it the end marker, and the
        // stray entry goes into the fourth, at 48.
        s[32] = 0x00;
        std::memcpy(s + 48, "T:GHOST   ", 10);
    });
    insert(0, std::move(d));
    command("CLS\nDIR\n");
    std::vector<std::string> expect = listing_of(files);
    // Erased from the back so that the earlier indexes still hold: 10 is F11, 9 is F10 and 1 is
    // F02. Eight rows remain, F01 and F03 to F09.
    expect.erase(expect.begin() + 10);
    expect.erase(expect.begin() + 9);
    expect.erase(expect.begin() + 1);
    EXPECT_EQ(after("DIR"), expect) << screen();
}

TEST_F(DosDiskCmdsTest, SpacePausesTheListingAndSpaceGoesOn)
{
    const std::vector<DiskFsFile> files = numbered_files(12, "P");
    insert(0, built(files));
    command("CLS\n");
    // command() would wait for a READY that cannot come while the listing is paused, so the line
    // is typed with start().
    start("DIR\n");
    hold(key_space, true);
    for (int i = 0; i < 300 && !listed("T:P01"); ++i) frames(1);
    // Time enough for further entries to appear if SPACE did not pause the listing.
    frames(100);
    EXPECT_EQ(after("DIR"), std::vector<std::string>{"T:P01"}) << "paused after the first\n" << screen();
    hold(key_space, false);
    frames(10);
    EXPECT_EQ(after("DIR").size(), 1u) << "still paused once SPACE is let go";
    // Letting go does not resume the listing; it takes this second press.
    hold(key_space, true);
    frames(10);
    hold(key_space, false);
    until_ready(10);
    EXPECT_EQ(after("DIR"), listing_of(files)) << screen();
}

TEST_F(DosDiskCmdsTest, BreakStopsAPausedListing)
{
    insert(0, built(numbered_files(12, "P")));
    command("CLS\n");
    start("DIR\n");
    hold(key_space, true);
    for (int i = 0; i < 300 && !listed("T:P01"); ++i) frames(1);
    // The listing stays paused with SPACE up, as the test before shows, so BREAK is what ends it
    // here and not the end of the directory.
    hold(key_space, false);
    frames(5);
    hold_break(true);
    until_ready(10);
    hold_break(false);
    EXPECT_EQ(after("DIR"), (std::vector<std::string>{"T:P01", "BREAK"})) << screen();
    EXPECT_FALSE(disk_status(machine).drive[0].motor);
}

TEST_F(DosDiskCmdsTest, DriveChoosesWhichDiskTheCommandsUse)
{
    // Different stems and different lengths, so a listing from the wrong drive cannot pass for the
    // right one.
    const std::vector<DiskFsFile> one = numbered_files(2, "ONE"), two = numbered_files(3, "TWO");
    insert(0, built(one));
    insert(1, built(two));
    command("CLS\nDIR\n");
    EXPECT_EQ(after("DIR"), listing_of(one));
    // DRIVE is a line of its own here: the choice has to last until the next command typed. The
    // lines below put it in front of DIR in the same line.
    command("CLS\nDRIVE 2\nDIR\n");
    EXPECT_EQ(after("DIR"), listing_of(two));
    EXPECT_FALSE(disk_status(machine).drive[0].motor);
    command("CLS\nDRIVE 1:DIR\n");
    EXPECT_EQ(after("DRIVE 1:DIR"), listing_of(one));
    // The drive number may be an expression, here a variable set in the same line.
    command("CLS\nD=2:DRIVE D:DIR\n");
    EXPECT_EQ(after("D=2:DRIVE D:DIR"), listing_of(two));
    // DIR needs nothing beyond the directory on track 0, so both heads are expected there.
    EXPECT_EQ(disk_status(machine).drive[0].track, 0);
    EXPECT_EQ(disk_status(machine).drive[1].track, 0);
}

TEST_F(DosDiskCmdsTest, InitErasesTheDiskInTheDriveInUseOnly)
{
    insert(0, built(numbered_files(5, "KEEP")));
    insert(1, built(numbered_files(7, "GONE")));
    // A copy of the whole image, compared byte for byte at the end: neither INIT nor the commands
    // after it may touch drive 1's disk.
    const std::vector<uint8_t> kept = disk(0);
    command("DRIVE 2:INIT:DIR:STATUS:DRIVE 1\n", 200);
    // One row for five statements: DIR finds nothing to list on the fresh disk, and INIT and DRIVE
    // print nothing.
    EXPECT_EQ(after("DRIVE 2:INIT:DIR:STATUS:DRIVE 1"), std::vector<std::string>{"624 SECTORS FREE"}) << screen();
    DiskFsListing listing;
    std::string error;
    ASSERT_TRUE(disk_fs_list(disk(1), listing, error)) << error;
    EXPECT_TRUE(listing.files.empty());
    EXPECT_EQ(listing.free_sectors, 624);
    EXPECT_EQ(disk(0), kept);
    for (int t = 0; t < 40; ++t) EXPECT_EQ(disk_find_ids(disk_ring(disk(1), t)).size(), 16u) << "track " << t;
}

TEST_F(DosDiskCmdsTest, CommandsInAProgramGoOnWithTheNextStatement)
{
    const std::vector<DiskFsFile> files = numbered_files(2, "RUN");
    insert(0, built(files));
    command("10 CLS:DIR:PRINT \"AND\":STATUS:PRINT \"END\"\nRUN\n");
    std::vector<std::string> expect = listing_of(files);
    // 100 and 200 bytes take 1 and 2 sectors, and 624 - 3 = 621.
    expect.insert(expect.end(), {"AND", "621 SECTORS FREE", "END"});
    // The program's own CLS has wiped the typed RUN, so there is no typed row to start from and
    // after() gets an empty string.
    EXPECT_EQ(after(""), expect) << screen();
}

// The errors of the disk commands, typed and in line 10 of a program.
TEST_F(DosDiskCmdsTest, EveryErrorOfTheDiskCommands)
{
    // `disk` is a function so that each run, typed or in a program, starts from a newly built
    // image.
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> disk; // in drive 1, none when empty
        const char* statement;
        const char* message;
    };
    const auto none = [] { return std::vector<uint8_t>(); };
    const auto blank = [] { return disk_blank(false); };
    // Gives a builder for a disk whose track 0 has one damaged sector: 0 is the directory's first,
    // 15 the map. The inner lambda copies `sector`, because it is called after the outer one has
    // returned.
    const auto damaged = [](int sector) {
        return [sector] {
            std::vector<uint8_t> d = built(numbered_files(3, "X"));
            damage_sector(d, 0, sector);
            return d;
        };
    };
    // 258 is 0x102, with a low byte of 2: a test of the low byte alone would take it for drive 2.
    // The DRIVE cases have no disk, since their errors come from the argument and not from
    // reading.
    const Case cases[] = {
        {"protected", [] { return disk_blank(true); }, "INIT", "?DISK WRITE PROTECTED"},
        {"no disk", none, "INIT", "?DISK I/O ERROR"},
        {"no disk", none, "DIR", "?SECTOR NOT FOUND"},
        {"unformatted", blank, "DIR", "?SECTOR NOT FOUND"},
        {"unformatted", blank, "STATUS", "?SECTOR NOT FOUND"},
        {"bad directory", damaged(0), "DIR", "?CHECKSUM ERROR"},
        {"bad map", damaged(15), "STATUS", "?CHECKSUM ERROR"},
        {"drive 0", none, "DRIVE 0", "?FUNCTION CODE ERROR"},
        {"drive 3", none, "DRIVE 3", "?FUNCTION CODE ERROR"},
        {"drive 258", none, "DRIVE 258", "?FUNCTION CODE ERROR"},
        {"more", none, "DRIVE 1,2", "?SYNTAX ERROR"},
    };
    for (const Case& c : cases) {
        for (bool program : {false, true}) {
            SCOPED_TRACE(std::string(c.statement) + ", " + c.what + (program ? ", in a program" : ""));
            // A new start for each run, so that no program, chosen drive or disk is left from the
            // one before.
            power_on_with_drive();
            frames(100);
            const std::vector<uint8_t> before = c.disk();
            if (!before.empty()) insert(0, before);
            if (program) command("10 " + std::string(c.statement) + "\nCLS:RUN\n", 60);
            else command("CLS\n" + std::string(c.statement) + "\n", 60);
            EXPECT_EQ(after(program ? "" : c.statement),
                      std::vector<std::string>{c.message + std::string(program ? " IN 10" : "")})
                << screen();
            EXPECT_EQ(last_row(), "READY");
            // With no disk in the drive `before` is empty, and disk(0) must be empty as well.
            EXPECT_EQ(disk(0), before) << "nothing written";
            EXPECT_FALSE(disk_status(machine).drive[0].motor);
        }
    }
}

TEST_F(DosDiskCmdsTest, BreakStopsInit)
{
    for (bool program : {false, true}) {
        SCOPED_TRACE(program ? "in a program" : "typed");
        power_on_with_drive();
        frames(100);
        insert_blank(0);
        command("CLS\n");
        start(program ? "10 INIT\nRUN\n" : "INIT\n");
        // Five seconds at 50 frames a second. BREAK has to fall between the end of track 0 and the
        // start of track 39, or one of the last two checks fails.
        frames(50 * 5);
        hold_break(true);
        until_ready(10);
        // The matrix keeps BREAK down until it is cleared, so it is let go before the screen is
        // checked and the next round begins.
        hold_break(false);
        EXPECT_TRUE(shows(program ? "BREAK IN 10" : "BREAK")) << screen();
        EXPECT_EQ(last_row(), "READY");
        EXPECT_FALSE(disk_status(machine).drive[0].motor);
        EXPECT_EQ(disk_find_ids(disk_ring(disk(0), 0)).size(), 16u) << "track 0 formatted";
        EXPECT_TRUE(disk_find_ids(disk_ring(disk(0), 39)).empty()) << "track 39 not";
    }
}
