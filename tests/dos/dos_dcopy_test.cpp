// DCOPY (dcopy.asm), typed as a user types it and answering its questions
// with the keys, on both builds of BASIC: a file copied between the drives
// and on one drive with the disks swapped when it asks, a whole disk copied
// onto an unformatted one between the drives and, pass after pass, on one
// drive; its refusals and errors; drive 1 in use afterwards. The disks are
// read back by the core's reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos_files.h"

namespace {

using Rows = std::vector<std::string>;

std::vector<DiskFsFile> source_files()
{
    return {disk_file('T', "PROG", 0x7AE9, basic_program({{10, "\xB2\"COPIED\""}})),
            disk_file('B', "CODE", 0xA000, counting(1000, 3)), disk_file('D', "DATA", 0, {'1', 13})};
}

// Every sector's data of a disk, in track and sector order (empty for one
// that does not read).
std::vector<std::vector<uint8_t>> sectors_of(const std::vector<uint8_t>& d)
{
    std::vector<std::vector<uint8_t>> all;
    for (int t = 0; t < 40; ++t)
        for (int s = 0; s < 16; ++s) {
            uint8_t data[128];
            all.emplace_back();
            if (disk_read_sector(disk_ring(d, t), t, s, data) == DiskSectorRead::ok) all.back().assign(data, data + 128);
        }
    return all;
}

} // namespace

class DosDcopyTest : public DosFiles {
protected:
    // Types `line` and answers the two questions with the drives' keys.
    void dcopy(const std::string& line, char source, char destination)
    {
        command("CLS\n");
        start(line + "\n");
        ASSERT_TRUE(wait_for("SOURCE DISK (1/2)?"));
        start(std::string(1, source));
        ASSERT_TRUE(wait_for("DESTINATION DISK (1/2)?"));
        start(std::string(1, destination));
    }
    // The one drive's swaps: at each (PRESS SPACE WHEN READY) the disk
    // asked for goes in (the one taken out kept as it was left), then
    // SPACE. Returns how many times each was asked for.
    std::pair<int, int> swap_until_ready(std::vector<uint8_t>& source, std::vector<uint8_t>& destination,
                                         int seconds = 600)
    {
        int sources = 0, destinations = 0;
        bool in_source = true; // the disk in the drive at the start
        std::string answered;  // the screen when the last question was
        for (int i = 0; i < 50 * seconds && !emu_waiting_for_key(board, machine.prompt); ++i) {
            frames(1);
            if (last_row() != "(PRESS SPACE WHEN READY)" || screen() == answered) continue;
            answered = screen();
            const bool wants_source = row_before_last() == "INSERT SOURCE DISKETTE";
            (wants_source ? sources : destinations)++;
            if (wants_source != in_source) {
                (in_source ? source : destination) = disk(0);
                insert(0, wants_source ? source : destination);
                in_source = wants_source;
            }
            start(" ");
        }
        frames(5);
        (in_source ? source : destination) = disk(0);
        return {sources, destinations};
    }
    std::string row_before_last() const
    {
        for (int r = 15; r > 0; --r)
            if (!row(r).empty()) return row(r - 1);
        return "";
    }
};

// DCOPY "name" between the drives: machine code and a BASIC program, each
// loaded where it belongs and saved on the other disk under its name; the
// program is BASIC's afterwards, as after LOAD; drive 1 is in use at the
// end, whichever was before.
TEST_F(DosDcopyTest, CopiesAFileFromOneDriveToTheOther)
{
    insert_files(0, source_files());
    insert_files(1, {disk_file('B', "THERE", 0xC000, counting(10))});
    const std::vector<uint8_t> first = disk(0);
    command("DRIVE 2\n");
    dcopy("DCOPY\"CODE\"", '1', '2');
    until_ready(60);
    EXPECT_EQ(session("DCOPY\"CODE\""),
              (Rows{"DCOPY\"CODE\"", "SOURCE DISK (1/2)? 1", "DESTINATION DISK (1/2)? 2"}))
        << screen();
    EXPECT_EQ(last_row(), "READY");
    const DiskFsEntry code = entry("CODE", 1);
    EXPECT_EQ(code.type, 'B');
    EXPECT_EQ(code.start, 0xA000);
    EXPECT_EQ(code.end, 0xA000 + 1000);
    EXPECT_EQ(file_bytes("CODE", 1), counting(1000, 3));
    EXPECT_EQ(memory(0xA000, 0xA000 + 1000), counting(1000, 3)) << "loaded where it belongs on the way";
    EXPECT_EQ(field(dos_field::dk), 0x10) << "drive 1 afterwards";

    lines({"NEW", "10 PRINT\"ONE OF MINE\""});
    dcopy("DCOPY\"PROG\"", '1', '2');
    until_ready(60);
    lines({"CLS", "LIST"});
    EXPECT_EQ(after("LIST"), Rows{"10 PRINT\"COPIED\""}) << "BASIC's program is the one copied";
    EXPECT_EQ(file_bytes("PROG", 1), file_bytes("PROG", 0));
    lines({"CLS", "DRIVE 2:DIR"});
    EXPECT_EQ(after("DRIVE 2:DIR"), (Rows{"B:THERE", "B:CODE", "T:PROG"}));
    expect_disk_layout(disk(1));
    EXPECT_EQ(disk(0), first) << "the source as it was";
}

// On one drive the disks are swapped when DCOPY asks, each time after
// SPACE (no other key goes on).
TEST_F(DosDcopyTest, OnOneDriveItAsksForEachDiskInTurn)
{
    std::vector<uint8_t> source = built(source_files()), destination = built({});
    insert(0, source);
    dcopy("DCOPY\"CODE\"", '1', '1');
    ASSERT_TRUE(wait_for("(PRESS SPACE WHEN READY)"));
    start("X");
    frames(50);
    EXPECT_EQ(last_row(), "(PRESS SPACE WHEN READY)") << "waiting still";
    EXPECT_EQ(swap_until_ready(source, destination), (std::pair<int, int>{1, 1}));
    EXPECT_EQ(session("DCOPY\"CODE\""),
              (Rows{"DCOPY\"CODE\"", "SOURCE DISK (1/2)? 1", "DESTINATION DISK (1/2)? 1", "INSERT SOURCE DISKETTE",
                    "(PRESS SPACE WHEN READY)", "INSERT DESTINATION DISKETTE", "(PRESS SPACE WHEN READY)"}))
        << screen();
    EXPECT_EQ(last_row(), "READY");
    insert(0, destination);
    EXPECT_EQ(file_bytes("CODE"), counting(1000, 3));
    expect_disk_layout(destination);
    EXPECT_EQ(source, built(source_files())) << "the source as it was";
}

// What DCOPY refuses and the errors it meets: a data file, a file not
// there, a name taken on the destination, BREAK at a question, DCOPY in a
// program; drive 1 in use after each.
TEST_F(DosDcopyTest, RefusalsAndErrors)
{
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"DCOPY\"DATA\"", "?FILE TYPE MISMATCH"},
        {"DCOPY\"NONE\"", "?FILE NOT FOUND"},
        {"DCOPY\"THERE\"", "?FILE ALREADY EXISTS"},
    };
    std::vector<DiskFsFile> files = source_files();
    files.push_back(disk_file('B', "THERE", 0xC000, counting(10)));
    insert_files(0, files);
    insert_files(1, {disk_file('B', "THERE", 0xC000, counting(10))});
    const std::vector<uint8_t> second = disk(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        command("DRIVE 2\n");
        dcopy(c.line, '1', '2');
        until_ready(60);
        EXPECT_EQ(session(c.line), (Rows{c.line, "SOURCE DISK (1/2)? 1", "DESTINATION DISK (1/2)? 2", c.message}))
            << screen();
        EXPECT_EQ(disk(1), second);
        EXPECT_EQ(field(dos_field::dk), 0x10);
        EXPECT_FALSE(disk_status(machine).drive[0].motor || disk_status(machine).drive[1].motor);
    }
    for (const char* line : {"DCOPY\"CODE\"", "DCOPY"}) {
        SCOPED_TRACE(line);
        command("DRIVE 2\n");
        command("CLS\n");
        start(std::string(line) + "\n");
        ASSERT_TRUE(wait_for("SOURCE DISK (1/2)?"));
        start("3");
        frames(25);
        hold_break(true);
        until_ready(10);
        hold_break(false);
        EXPECT_EQ(session(line), (Rows{line, "SOURCE DISK (1/2)?", "BREAK"})) << screen();
        EXPECT_EQ(field(dos_field::dk), 0x10);
    }
    for (const char* line : {"DCOPY\"CODE\"", "DCOPY"}) {
        SCOPED_TRACE(line);
        lines({"NEW", std::string("10 ") + line, "CLS", "RUN"});
        EXPECT_EQ(after("RUN"), Rows{"?ILLEGAL DIRECT ERROR IN 10"}) << screen();
    }
    EXPECT_EQ(disk(1), second);
}

// DCOPY alone between the drives: every sector of the destination, which
// was never formatted, as the source's; the destination's files load.
TEST_F(DosDcopyTest, CopiesAWholeDiskOntoAnUnformattedOne)
{
    std::vector<DiskFsFile> files = source_files();
    files.push_back(disk_file('B', "BIG", 0x1000, counting(30000, 9)));
    std::vector<uint8_t> source = built(files);
    insert(0, source);
    insert_blank(1);
    lines({"ERA\"CODE\""}); // an erased entry and a freed chain come along too
    source = disk(0);
    dcopy("DCOPY", '1', '2');
    until_ready(600);
    EXPECT_EQ(session("DCOPY"), (Rows{"DCOPY", "SOURCE DISK (1/2)? 1", "DESTINATION DISK (1/2)? 2"})) << screen();
    EXPECT_EQ(last_row(), "READY");
    EXPECT_EQ(sectors_of(disk(1)), sectors_of(source));
    EXPECT_EQ(disk(0), source);
    EXPECT_EQ(field(dos_field::dk), 0x10);
    expect_disk_layout(disk(1));
    lines({"DRIVE 2", "CLS", "RUN\"PROG\""});
    EXPECT_EQ(after("RUN\"PROG\""), Rows{"COPIED"});
}

// On one drive the copy goes in passes, as many tracks each as fit in the
// memory left after the program's arrays, swapping the disks for each.
TEST_F(DosDcopyTest, OnOneDriveAWholeDiskGoesInPasses)
{
    std::vector<uint8_t> source = built(source_files()), destination = disk_blank(false);
    insert(0, source);
    command("DIM A(3300)\n"); // 13 KB of arrays
    dcopy("DCOPY", '1', '1');
    const auto asked = swap_until_ready(source, destination);
    const int per_pass = field(trkcnt_field);
    ASSERT_GT(per_pass, 0);
    EXPECT_LT(per_pass, 20);
    const int passes = (40 + per_pass - 1) / per_pass;
    EXPECT_EQ(asked, (std::pair<int, int>{passes, passes}));
    EXPECT_EQ(sectors_of(destination), sectors_of(source));
    EXPECT_EQ(last_row(), "READY");
}

// The whole-disk copy's errors: a source that does not read, a
// destination that is write-protected, BREAK while the disks turn, too
// little memory.
TEST_F(DosDcopyTest, WholeDiskErrors)
{
    insert_blank(0);
    insert_blank(1);
    dcopy("DCOPY", '1', '2');
    until_ready(60);
    EXPECT_EQ(after("DESTINATION DISK (1/2)? 2"), Rows{"?DISK I/O ERROR"}) << screen();

    insert_files(0, source_files());
    insert_blank(1, true);
    dcopy("DCOPY", '1', '2');
    until_ready(300);
    EXPECT_EQ(after("DESTINATION DISK (1/2)? 2"), Rows{"?DISK WRITE PROTECTED"}) << screen();
    EXPECT_EQ(disk(1), disk_blank(true));

    insert_blank(1);
    dcopy("DCOPY", '1', '2');
    for (int i = 0; i < 50 * 60 && disk_status(machine).drive[0].track < 5; ++i) frames(1);
    hold_break(true);
    until_ready(10);
    hold_break(false);
    EXPECT_EQ(after("DESTINATION DISK (1/2)? 2"), Rows{"BREAK"}) << screen();
    EXPECT_EQ(field(dos_field::dk), 0x10);

    lines({"DIM A(8000)", "CLS", "DCOPY"}); // 32 KB of arrays
    EXPECT_EQ(after("DCOPY"), Rows{"?OUT OF MEMORY ERROR"}) << screen();
}
