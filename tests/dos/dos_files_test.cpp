// The program-file commands and the jump table's file routines (files.asm),
// typed as a user types them, with the exact screen they leave, on both
// builds of BASIC: SAVE, DIR, LOAD and RUN round trips, BASIC's pointers as
// a cassette load leaves them, BSAVE, BLOAD and BRUN, ERA and REN, drive 2,
// disks built by the converter's builder loaded and run, every error in
// direct mode and in a program, BREAK during a save, and a machine-code
// program calling SEARCH, FIND, CREATE, DKLOAD and SAVEOB. The disk every
// session leaves is read back by the core's reader and checked against the
// layout.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dos_files.h"

namespace {

using Rows = std::vector<std::string>;

// A program of three sectors as a user types it.
const char* const THREE_SECTORS[] = {
    "10 REM THE FIRST LINE OF A PROGRAM OF THREE SECTORS",
    "20 FOR I=1TO3:PRINT\"LINE\";I:NEXT",
    "30 A$=\"SOME TEXT TO MAKE THE PROGRAM LONGER\"",
    "40 B$=\"AND SOME MORE OF IT FOR THE SECOND SECTOR\"",
    "50 C$=\"THE THIRD SECTOR BEGINS HERE OR SO\"",
    "60 D$=\"AND A LINE MORE TO BE SURE OF THE THIRD\"",
    "70 PRINT\"DONE\"",
};
const Rows THREE_SECTORS_RUN = {"LINE 1", "LINE 2", "LINE 3", "DONE"};

// A program of one line as a disk holds it: PRINT "text".
std::vector<uint8_t> print_program(const std::string& text) { return basic_program({{10, "\xB2\"" + text + "\""}}); }

// The three files most tests start from: a BASIC program, machine code and
// data.
std::vector<DiskFsFile> three_files()
{
    return {disk_file('T', "PROG", 0x7AE9, print_program("PROG RUNS")),
            disk_file('B', "CODE", 0xA000, counting(300)), disk_file('D', "DATA", 0, {' ', '1', ' ', 13})};
}

} // namespace

class DosFilesTest : public DosFiles {
protected:
    void type_three_sectors()
    {
        for (const char* line : THREE_SECTORS) command(std::string(line) + "\n");
        command("CLS\n");
    }
    // Runs `line` as line 10 of a program of its own: the rows after RUN.
    Rows in_program(const std::string& line)
    {
        lines({"NEW", "10 " + line, "CLS", "RUN"});
        return after("RUN");
    }
};

TEST_F(DosFilesTest, SaveWritesTheProgramAsTheDisksLayoutHasIt)
{
    insert_files(0, {});
    type_three_sectors();
    const std::vector<uint8_t> prog = program();
    ASSERT_GT(prog.size(), 2 * 126u);
    ASSERT_LE(prog.size(), 3 * 126u);
    command("SAVE\"GAME\"\n");
    EXPECT_EQ(session("SAVE\"GAME\""), Rows{"SAVE\"GAME\""}) << screen();
    EXPECT_EQ(last_row(), "READY");
    EXPECT_FALSE(disk_status(machine).drive[0].motor) << "the drive off again";

    // The entry: T, ':', the name, track 1 sector 0, 7AE9 and BASIC's end.
    const unsigned end = word(0x78F9);
    const std::vector<uint8_t> dir = sector(0, 0);
    const std::vector<uint8_t> want = {'T', ':', 'G', 'A', 'M', 'E', ' ', ' ', ' ', ' ', 1, 0, 0xE9, 0x7A,
                                       uint8_t(end), uint8_t(end >> 8)};
    EXPECT_EQ(std::vector<uint8_t>(dir.begin(), dir.begin() + 16), want);
    EXPECT_EQ(std::vector<uint8_t>(dir.begin() + 16, dir.end()), std::vector<uint8_t>(112, 0)) << "the end marker";
    // Its sectors: track 1 sectors 0, 1, 2, linked, the last 00 00 with 0s.
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const std::vector<uint8_t> v = sector(1, s);
        const size_t n = std::min<size_t>(126, prog.size() - 126 * s);
        EXPECT_EQ(std::vector<uint8_t>(v.begin(), v.begin() + n),
                  std::vector<uint8_t>(prog.begin() + 126 * s, prog.begin() + 126 * s + n));
        EXPECT_EQ(v[126], s < 2 ? 1 : 0);
        EXPECT_EQ(v[127], s < 2 ? s + 1 : 0);
    }
    EXPECT_EQ(sector(0, 15)[0], 0x07) << "the map: track 1 sectors 0-2 in use";
    EXPECT_EQ(listing().free_sectors, 621);
    EXPECT_EQ(file_bytes("GAME"), prog);
    expect_disk_layout(disk(0));

    // And back: the same bytes, the same program.
    lines({"NEW", "LOAD\"GAME\""});
    EXPECT_EQ(program(), prog);
    lines({"CLS", "RUN"});
    EXPECT_EQ(after("RUN"), THREE_SECTORS_RUN) << screen();
    lines({"CLS", "DIR"});
    EXPECT_EQ(after("DIR"), Rows{"T:GAME"});
}

// LOAD leaves BASIC as CLOAD does: the program's end in 0x78F9, no
// variables (arrays and free memory after it), nothing to CONT; and then
// READY, in a program too, where the program loaded replaces the one
// running.
TEST_F(DosFilesTest, LoadLeavesBasicAsACassetteLoadDoes)
{
    insert_files(0, {disk_file('T', "SHORT", 0x7AE9, print_program("SHORT ONE"))});
    type_three_sectors();
    lines({"A=5:B$=\"X\":DIM C(20)", "LOAD\"SHORT\""});
    const unsigned end = 0x7AE9 + unsigned(print_program("SHORT ONE").size());
    EXPECT_EQ(word(0x78A4), 0x7AE9);
    for (unsigned a : {0x78F9, 0x78FB, 0x78FD}) EXPECT_EQ(word(uint16_t(a)), end) << std::hex << a;
    lines({"CLS", "PRINT A;B$;LEN(B$)", "LIST"});
    EXPECT_EQ(after("PRINT A;B$;LEN(B$)"), Rows{" 0  0"});
    EXPECT_EQ(after("LIST"), Rows{"10 PRINT\"SHORT ONE\""});

    lines({"NEW", "10 PRINT\"BEFORE\":LOAD\"SHORT\"", "20 PRINT\"NOT HERE\"", "CLS", "RUN"});
    EXPECT_EQ(after("RUN"), Rows{"BEFORE"}) << screen();
    EXPECT_EQ(last_row(), "READY");
    lines({"CLS", "LIST"});
    EXPECT_EQ(after("LIST"), Rows{"10 PRINT\"SHORT ONE\""});
}

// RUN "name" loads and runs, typed and from a program (one program
// starting the next, the way a menu does).
TEST_F(DosFilesTest, RunLoadsAndRuns)
{
    insert_files(0, {disk_file('T', "MENU", 0x7AE9, basic_program({{10, "\xB2\"MENU\""}, {20, "RUN\"NEXT\""}})),
                     disk_file('T', "NEXT", 0x7AE9, print_program("NEXT ONE"))});
    lines({"CLS", "RUN\"MENU\""});
    EXPECT_EQ(after("RUN\"MENU\""), (Rows{"MENU", "NEXT ONE"})) << screen();
    lines({"CLS", "LIST"});
    EXPECT_EQ(after("LIST"), Rows{"10 PRINT\"NEXT ONE\""});
    lines({"CLS", "RUN \"NEXT\":PRINT\"NEVER\""});
    EXPECT_EQ(after("RUN \"NEXT\":PRINT\"NEVER\""), Rows{"NEXT ONE"});
}

// Disks the converter builds, as LOAD and RUN find them: programs of one
// sector and of many, one ending in 8 bytes past its last line as 77 real
// files do, one saved by an extended BASIC at 88FC (BASIC's program then
// starts there), and the machine code beside them.
TEST_F(DosFilesTest, ProgramsOnDisksTheConverterBuildsLoadAndRun)
{
    std::vector<std::pair<unsigned, std::string>> long_lines;
    for (unsigned n = 1; n <= 40; ++n) long_lines.push_back({n * 10, "\x8C X\xD5" + std::to_string(n)});
    long_lines.push_back({500, "\xB2\"FORTY LINES\";X"});
    std::vector<uint8_t> padded = print_program("PADDED");
    for (uint8_t b : {0x88, 0x01, 0x2C, 0x2C, 0x37, 0x32, 0x04, 0x00}) padded.push_back(b);
    std::vector<uint8_t> high = basic_program({{10, "\xB2\"AT 88FC\""}});
    // basic_program links from 0x7AE9: relink it for 0x88FC.
    const unsigned shift = 0x88FC - 0x7AE9;
    const unsigned link = unsigned(high[0] | high[1] << 8) + shift;
    high[0] = uint8_t(link);
    high[1] = uint8_t(link >> 8);
    insert(0, built({disk_file('T', "FORTY", 0x7AE9, basic_program(long_lines)),
                     disk_file('T', "PADDED", 0x7AE9, padded), disk_file('B', "MC", 0xC000, counting(1000)),
                     disk_file('T', "HIGH", 0x88FC, high)}));
    EXPECT_GT(entry("FORTY").sectors, 3);

    lines({"CLS", "RUN\"FORTY\""});
    EXPECT_EQ(after("RUN\"FORTY\""), Rows{"FORTY LINES 40"}) << screen();
    lines({"LOAD\"PADDED\""});
    EXPECT_EQ(word(0x78F9), 0x7AE9 + padded.size()) << "the file's end, extra bytes and all";
    EXPECT_EQ(program(), padded);
    lines({"CLS", "RUN"});
    EXPECT_EQ(after("RUN"), Rows{"PADDED"});
    lines({"CLS", "RUN\"HIGH\""});
    EXPECT_EQ(after("RUN\"HIGH\""), Rows{"AT 88FC"}) << screen();
    EXPECT_EQ(word(0x78A4), 0x88FC);
    lines({"CLS", "LIST"});
    EXPECT_EQ(after("LIST"), Rows{"10 PRINT\"AT 88FC\""});
    lines({"BLOAD\"MC\""});
    EXPECT_EQ(memory(0xC000, 0xC000 + 1000), counting(1000));
}

// DRIVE 2: the commands use the second drive's disk, and the first drive's
// stays as it was.
TEST_F(DosFilesTest, DriveTwoSavesAndLoadsOnTheSecondDisk)
{
    insert_files(0, three_files());
    insert_files(1, {});
    const std::vector<uint8_t> first = disk(0);
    type_three_sectors();
    const std::vector<uint8_t> prog = program();
    lines({"DRIVE 2", "SAVE\"TWO\"", "NEW", "CLS", "DIR"});
    EXPECT_EQ(after("DIR"), Rows{"T:TWO"});
    EXPECT_EQ(file_bytes("TWO", 1), prog);
    expect_disk_layout(disk(1));
    EXPECT_EQ(disk(0), first);
    lines({"LOAD\"TWO\""});
    EXPECT_EQ(program(), prog);
    lines({"CLS", "DRIVE 1:RUN\"PROG\""});
    EXPECT_EQ(after("DRIVE 1:RUN\"PROG\""), Rows{"PROG RUNS"});
}

// BSAVE saves aaaa..eeee, both included, with eeee + 1 in the entry, as
// the machine's 7000-7800 pictures are; BLOAD puts the bytes back where
// they came from and the program goes on; BRUN calls them, with interrupts
// off and the USR address set, and goes on after a RET.
TEST_F(DosFilesTest, BsaveBloadAndBrun)
{
    insert_files(0, {});
    std::memcpy(board.memory + 0xA000, counting(600, 7).data(), 600);
    lines({"BSAVE\"BLOCK\",A000,A257", "BSAVE \"SCREEN\" , 7000 , 77FF"});
    DiskFsEntry e = entry("BLOCK");
    EXPECT_EQ(e.type, 'B');
    EXPECT_EQ(e.start, 0xA000);
    EXPECT_EQ(e.end, 0xA258);
    EXPECT_EQ(e.sectors, 5);
    EXPECT_EQ(file_bytes("BLOCK"), counting(600, 7));
    e = entry("SCREEN");
    EXPECT_EQ(e.start, 0x7000);
    EXPECT_EQ(e.end, 0x7800);
    EXPECT_EQ(e.sectors, 17) << "as the machine's pictures take";
    expect_disk_layout(disk(0));

    std::memset(board.memory + 0xA000, 0, 600);
    const unsigned start = word(0x78A4), end = word(0x78F9);
    lines({"NEW", "10 BLOAD\"BLOCK\":PRINT PEEK(40960);PEEK(41559)", "CLS", "RUN"});
    EXPECT_EQ(after("RUN"), Rows{" 7  94"}) << screen();
    EXPECT_EQ(memory(0xA000, 0xA000 + 600), counting(600, 7));
    EXPECT_EQ(word(0x78A4), start) << "BASIC's program where it was";
    EXPECT_NE(word(0x78F9), end) << "(the new program's end)";

    // ld a,i: push af: pop hl: ld (9100h),hl: ld a,42: ld (9102h),a: ret
    const std::vector<uint8_t> code = {0xED, 0x57, 0xF5, 0xE1, 0x22, 0x00, 0x91, 0x3E, 42, 0x32, 0x02, 0x91, 0xC9};
    insert(0, built({disk_file('B', "CODE", 0x9000, code)}));
    lines({"NEW", "10 BRUN\"CODE\":PRINT PEEK(37122)", "CLS", "RUN"});
    EXPECT_EQ(after("RUN"), Rows{" 42"}) << screen();
    EXPECT_FALSE(board.memory[0x9100] & 0x04) << "called with interrupts off";
    EXPECT_EQ(word(0x788E), 0x9000) << "the USR address";
    lines({"CLS", "BRUN\"CODE\""});
    EXPECT_EQ(session("BRUN\"CODE\""), Rows{"BRUN\"CODE\""});
    EXPECT_EQ(last_row(), "READY");
}

// Only four hex digits will do for each address, and the last may not come
// before the first.
TEST_F(DosFilesTest, BsaveTakesFourHexDigitsForEachAddress)
{
    insert_files(0, {});
    const std::vector<uint8_t> before = disk(0);
    for (const char* bad : {"BSAVE\"B\",700,71FF", "BSAVE\"B\",70000,71FF", "BSAVE\"B\",7000,71FG",
                            "BSAVE\"B\",7100,7000", "BSAVE\"B\",7000", "BSAVE\"B\"", "BSAVE\"B\",7000,71FF,",
                            "BSAVE\"B\",7000 71FF"}) {
        SCOPED_TRACE(bad);
        lines({"CLS", bad});
        EXPECT_EQ(after(bad), Rows{"?SYNTAX ERROR"}) << screen();
        EXPECT_EQ(disk(0), before);
    }
    lines({"BSAVE\"B\",7000,7000"});
    EXPECT_EQ(entry("B").end, 0x7001) << "one byte";
}

// ERA marks the entry 01, frees the file's sectors and nothing else; the
// next file saved takes the end marker's entry, not the erased one, and
// the first free sectors, the erased file's.
TEST_F(DosFilesTest, EraFreesTheSectorsAndLeavesTheEntryErased)
{
    insert(0, built({disk_file('T', "FIRST", 0x7AE9, counting(200)), disk_file('B', "SECOND", 0xC000, counting(700)),
                     disk_file('T', "THIRD", 0x7AE9, counting(300))}));
    const DiskFsEntry second = entry("SECOND");
    std::vector<uint8_t> dir = sector(0, 0);
    lines({"CLS", "ERA\"SECOND\"", "DIR", "STATUS"});
    EXPECT_EQ(after("ERA\"SECOND\""), Rows{});
    EXPECT_EQ(after("DIR"), (Rows{"T:FIRST", "T:THIRD"}));
    EXPECT_EQ(after("STATUS"), Rows{"619 SECTORS FREE"}) << "2 and 3 sectors in use";
    dir[16] = 0x01;
    EXPECT_EQ(sector(0, 0), dir) << "type 01, the rest of the entry as it was";
    expect_disk_layout(disk(0));

    lines({"NEW", "10 PRINT\"FOURTH\"", "SAVE\"FOURTH\""});
    const DiskFsEntry fourth = entry("FOURTH");
    EXPECT_EQ(fourth.index, 3) << "the end marker's entry";
    EXPECT_EQ(sector(0, 0)[16], 0x01) << "the erased entry left as it is";
    EXPECT_EQ(fourth.track, second.track);
    EXPECT_EQ(fourth.sector, second.sector) << "the first free sector";
    expect_disk_layout(disk(0));
    lines({"ERA\"FOURTH\"", "ERA\"FIRST\"", "ERA\"THIRD\"", "CLS", "DIR", "STATUS"});
    EXPECT_EQ(after("DIR"), Rows{});
    EXPECT_EQ(after("STATUS"), Rows{"624 SECTORS FREE"});
    expect_disk_layout(disk(0));
}

TEST_F(DosFilesTest, RenNamesTheFileAfresh)
{
    insert_files(0, three_files());
    lines({"REN\"PROG\",\"GAME-1.2\"", "CLS", "DIR"});
    EXPECT_EQ(after("DIR"), (Rows{"T:GAME-1.2", "B:CODE", "D:DATA"}));
    lines({"CLS", "RUN\"GAME-1.2\""});
    EXPECT_EQ(after("RUN\"GAME-1.2\""), Rows{"PROG RUNS"});
    lines({"REN \"CODE\" , \"A LONGER NAME\""});
    EXPECT_EQ(entry("A LONGER").type, 'B') << "the first 8 characters";
    expect_disk_layout(disk(0));
}

// Every error of the file commands, typed and in a program (with " IN
// 10"), each leaving the disk exactly as it was.
TEST_F(DosFilesTest, EveryErrorOfTheFileCommands)
{
    enum class Disk { files, write_protected, directory_full, disk_full, nearly_full, none, unformatted, damaged };
    struct Case {
        Disk disk;
        const char* command;
        const char* message;
    };
    const Case cases[] = {
        {Disk::files, "SAVE\"PROG\"", "?FILE ALREADY EXISTS"},
        {Disk::files, "BSAVE\"CODE\",7000,70FF", "?FILE ALREADY EXISTS"},
        {Disk::files, "REN\"PROG\",\"CODE\"", "?FILE ALREADY EXISTS"},
        {Disk::files, "LOAD\"NONE\"", "?FILE NOT FOUND"},
        {Disk::files, "RUN\"NONE\"", "?FILE NOT FOUND"},
        {Disk::files, "BLOAD\"NONE\"", "?FILE NOT FOUND"},
        {Disk::files, "BRUN\"NONE\"", "?FILE NOT FOUND"},
        {Disk::files, "ERA\"NONE\"", "?FILE NOT FOUND"},
        {Disk::files, "REN\"NONE\",\"OTHER\"", "?FILE NOT FOUND"},
        {Disk::files, "LOAD\"CODE\"", "?FILE TYPE MISMATCH"},
        {Disk::files, "RUN\"DATA\"", "?FILE TYPE MISMATCH"},
        {Disk::files, "BLOAD\"PROG\"", "?FILE TYPE MISMATCH"},
        {Disk::files, "BRUN\"DATA\"", "?FILE TYPE MISMATCH"},
        {Disk::files, "SAVE\"NEW\"X", "?SYNTAX ERROR"},
        {Disk::files, "LOAD\"\"", "?SYNTAX ERROR"},
        {Disk::files, "REN\"PROG\"", "?SYNTAX ERROR"},
        {Disk::files, "REN\"PROG\",NEW", "?SYNTAX ERROR"},
        {Disk::write_protected, "SAVE\"NEW\"", "?DISK WRITE PROTECTED"},
        {Disk::write_protected, "BSAVE\"NEW\",7000,70FF", "?DISK WRITE PROTECTED"},
        {Disk::write_protected, "ERA\"PROG\"", "?DISK WRITE PROTECTED"},
        {Disk::write_protected, "REN\"PROG\",\"NEW\"", "?DISK WRITE PROTECTED"},
        {Disk::directory_full, "SAVE\"NEW\"", "?DIRECTORY FULL"},
        {Disk::directory_full, "BSAVE\"NEW\",7000,70FF", "?DIRECTORY FULL"},
        {Disk::disk_full, "SAVE\"NEW\"", "?DISK FULL"},
        {Disk::nearly_full, "BSAVE\"NEW\",7000,71FF", "?DISK FULL"},
        {Disk::none, "LOAD\"PROG\"", "?SECTOR NOT FOUND"},
        {Disk::none, "SAVE\"PROG\"", "?SECTOR NOT FOUND"},
        {Disk::unformatted, "ERA\"PROG\"", "?SECTOR NOT FOUND"},
        {Disk::damaged, "LOAD\"PROG\"", "?CHECKSUM ERROR"},
    };
    auto disk_for = [&](Disk kind) {
        std::vector<uint8_t> d;
        switch (kind) {
        case Disk::files:
        case Disk::write_protected: d = built(three_files()); break;
        case Disk::directory_full: {
            // 112 files, and the last directory sector's 8 entries erased
            // ones: they are not taken again.
            std::vector<DiskFsFile> files;
            for (int i = 0; i < 112; ++i) files.push_back(disk_file('B', "F" + std::to_string(i), 0x7000, {1}));
            d = built(files);
            uint8_t data[128] = {};
            for (int i = 0; i < 8; ++i) {
                data[16 * i] = 0x01;
                data[16 * i + 1] = ':';
                std::memset(data + 16 * i + 2, 'E', 8);
            }
            EXPECT_TRUE(disk_write_sector(disk_ring(d, 0), 0, 14, data));
            break;
        }
        case Disk::disk_full:
            d = built({disk_file('B', "HALF1", 0x1000, std::vector<uint8_t>(312 * 126, 1)),
                       disk_file('B', "HALF2", 0x1000, std::vector<uint8_t>(312 * 126, 2))});
            break;
        case Disk::nearly_full: // 4 sectors free, 5 wanted
            d = built({disk_file('B', "HALF1", 0x1000, std::vector<uint8_t>(312 * 126, 1)),
                       disk_file('B', "HALF2", 0x1000, std::vector<uint8_t>(308 * 126, 2))});
            break;
        case Disk::none: break;
        case Disk::unformatted: d = disk_blank(false); break;
        case Disk::damaged:
            d = built({disk_file('T', "PROG", 0x7AE9, print_program(std::string(200, 'X')))});
            damage_sector(d, 1, 1);
            break;
        }
        if (kind == Disk::write_protected) d[0] |= disk_flag_protected;
        return d;
    };
    for (const Case& c : cases) {
        for (bool program : {false, true}) {
            SCOPED_TRACE(std::string(c.command) + (program ? " in a program" : " typed"));
            const std::vector<uint8_t> d = disk_for(c.disk);
            if (d.empty()) disk_eject(machine, 0);
            else insert(0, d);
            const Rows shown = program ? in_program(c.command) : (lines({"NEW", "CLS", c.command}), after(c.command));
            EXPECT_EQ(shown, Rows{std::string(c.message) + (program ? " IN 10" : "")}) << screen();
            EXPECT_EQ(last_row(), "READY");
            if (!d.empty()) {
                EXPECT_EQ(disk(0), d) << "the disk as it was";
            }
            EXPECT_FALSE(disk_status(machine).drive[0].motor);
        }
    }
}

// A load that fails half way leaves no half program behind: BASIC's
// program is gone, as after NEW.
TEST_F(DosFilesTest, ALoadThatFailsHalfWayLeavesNoProgram)
{
    std::vector<uint8_t> d = built({disk_file('T', "PROG", 0x7AE9, print_program(std::string(300, 'X')))});
    damage_sector(d, 1, 2);
    insert(0, d);
    type_three_sectors();
    lines({"LOAD\"PROG\"", "CLS", "LIST"});
    EXPECT_EQ(after("LIST"), Rows{}) << screen();
    EXPECT_EQ(word(0x78F9), 0x7AEB);
}

// BREAK while a save writes stops it with BREAK, and leaves neither an
// entry nor a sector taken in the map.
TEST_F(DosFilesTest, BreakDuringASaveLeavesNoEntry)
{
    insert_files(0, three_files());
    const std::vector<uint8_t> dir = sector(0, 0), map = sector(0, 15);
    std::vector<std::pair<unsigned, std::string>> long_lines;
    for (unsigned n = 1; n <= 300; ++n) long_lines.push_back({n, "\x93 A LINE TO MAKE THE PROGRAM LONG"});
    const std::vector<uint8_t> p = basic_program(long_lines);
    std::memcpy(board.memory + 0x7AE9, p.data(), p.size());
    for (uint16_t a : {0x78F9, 0x78FB, 0x78FD}) {
        board.memory[a] = uint8_t((0x7AE9 + p.size()) & 0xFF);
        board.memory[a + 1] = uint8_t((0x7AE9 + p.size()) >> 8);
    }
    command("CLS\n");
    start("SAVE\"LONG\"\n");
    for (int i = 0; i < 50 * 30 && disk_status(machine).drive[0].track < 3; ++i) frames(1);
    hold_break(true);
    until_ready(10);
    hold_break(false);
    EXPECT_EQ(after("SAVE\"LONG\""), Rows{"BREAK"}) << screen();
    EXPECT_EQ(sector(0, 0), dir);
    EXPECT_EQ(sector(0, 15), map);
    EXPECT_FALSE(disk_status(machine).drive[0].motor);
}

// A program written against the jump table (dos_file_calls.asm) saves,
// searches, creates, finds and loads with the documented registers and
// fields.
TEST_F(DosFilesTest, MachineCodeCallsTheFileRoutines)
{
    insert_files(0, {disk_file('T', "FIRST", 0x7AE9, counting(130))}); // sectors 1/0 and 1/1
    std::ifstream in(DOS_FILE_CALLS_FILE, std::ios::binary);
    const std::vector<uint8_t> code{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(code.size(), 0x31Au) << DOS_FILE_CALLS_FILE;
    std::memcpy(board.memory + 0x9000, code.data(), code.size());
    lines({"10 PRINT\"STILL HERE\"", "POKE 30862,0:POKE 30863,144:X=USR(0)"});
    EXPECT_EQ(last_row(), "READY") << screen();

    const uint8_t* r = board.memory + 0x9300;
    EXPECT_EQ(r[0x00], 0) << "SAVEOB";
    EXPECT_EQ(r[0x01], 2) << "SEARCH: found";
    EXPECT_EQ(r[0x02], 'B') << "the type found, IY+10";
    EXPECT_EQ(r[0x03], 0);
    EXPECT_EQ(r[0x04], 0) << "TRCK/SCTR: directory sector 0";
    EXPECT_EQ(std::vector<uint8_t>(r + 0x05, r + 0x0B), (std::vector<uint8_t>{1, 2, 0x00, 0x96, 0x00, 0x98}))
        << "DE at the entry's first track and sector, start and end";
    EXPECT_EQ(r[0x0B], 0) << "SEARCH: not there, the end marker";
    EXPECT_EQ(r[0x0C], 0) << "CREATE";
    EXPECT_EQ(r[0x0D], 1);
    EXPECT_EQ(r[0x0E], 7) << "NOTES's first sector after BLOCK's five";
    EXPECT_EQ(r[0x0F], 2) << "CREATE again: the name is taken";
    EXPECT_EQ(r[0x10], 0) << "FIND";
    EXPECT_EQ(r[0x11], 0);
    EXPECT_EQ(r[0x12], 48) << "HL at the fourth entry";
    EXPECT_EQ(r[0x13], 0) << "DKLOAD";
    EXPECT_TRUE(r[0x14] & 0x04) << "interrupts on again";
    EXPECT_EQ(r[0x15] | r[0x16] << 8, 0x9600) << "0x78A4 the start";
    EXPECT_EQ(r[0x17] | r[0x18] << 8, 0x9800) << "0x78F9 the end";
    EXPECT_EQ(r[0x19], 12) << "DKLOAD: another type";
    EXPECT_EQ(r[0x1A], 13) << "DKLOAD: not there";
    std::vector<uint8_t> block;
    for (int i = 0; i < 256; ++i) block.insert(block.end(), {uint8_t(i), uint8_t(i)});
    EXPECT_EQ(memory(0x9600, 0x9800), block);

    EXPECT_EQ(file_bytes("BLOCK"), block);
    const DiskFsEntry notes = entry("NOTES");
    EXPECT_EQ(notes.type, 'D');
    EXPECT_EQ(notes.start | notes.end, 0);
    expect_disk_layout(disk(0));
    lines({"CLS", "RUN"});
    EXPECT_EQ(after("RUN"), Rows{"STILL HERE"}) << "BASIC's program as it was";
}

// A program saved on another machine may hold LOAD, SAVE, OPEN and CLOSE
// as BASIC's tokens of them, alone and inside BLOAD and BSAVE: each is the
// DOS's command all the same, its name and addresses read as typed ones.
TEST_F(DosFilesTest, CommandsSpeltWithBasicsTokensWork)
{
    const std::vector<uint8_t> other = basic_program({
        {10, "B\xAD\"SCR\",7000,701F"},
        {20, "\xAD\"SAVED\""},
        {30, "\xA2\"F\",1:PR#\"F\",42:\xA6\"F\""},
        {40, "\xB1 28672,0:B\xA7\"SCR\":\xB2\"BACK\""},
        {50, "\xA7\"ONE\""},
    });
    insert_files(0, {disk_file('T', "OTHER", 0x7AE9, other),
                     disk_file('T', "ONE", 0x7AE9, print_program("LOADED"))});
    lines({"CLS", "RUN\"OTHER\""});
    EXPECT_EQ(after("RUN\"OTHER\""), Rows{"BACK"}) << screen();
    EXPECT_EQ(entry("SCR").end, 0x7020);
    EXPECT_EQ(file_bytes("SAVED"), other);
    EXPECT_EQ(file_bytes("F"), (std::vector<uint8_t>{' ', '4', '2', ' ', 13}));
    lines({"CLS", "LIST"});
    EXPECT_EQ(after("LIST"), Rows{"10 PRINT\"LOADED\""});
    expect_disk_layout(disk(0));
}
