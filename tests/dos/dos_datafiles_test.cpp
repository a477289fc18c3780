// The data files (datafiles.asm) in programs written as real ones are, on
// both builds of BASIC: OPEN, PR#, IN# and CLOSE writing records and
// reading them back, the bytes on the disk as PRINT writes them and the
// layout as the core's reader finds it, records across sectors, a file the
// converter built, a file written afresh, two files at once, other
// commands and another drive between the writes, and every error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos_files.h"

namespace {

using Rows = std::vector<std::string>;

std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<DiskFsFile> with_data(const std::string& data)
{
    return {disk_file('T', "PROG", 0x7AE9, basic_program({{10, "\x80"}})), disk_file('D', "DATA", 0, text(data))};
}

} // namespace

class DosDatafilesTest : public DosFiles {
protected:
    // The program's lines typed, then RUN: the rows after RUN.
    Rows run(std::initializer_list<std::string> program)
    {
        command("NEW\n");
        for (const std::string& line : program) command(line + "\n");
        command("CLS\n");
        command("RUN\n", 300);
        return after("RUN");
    }
};

// The program a user writes first, and the one that reads its scores back.
TEST_F(DosDatafilesTest, AProgramWritesItsScoresAndAnotherReadsThem)
{
    insert_files(0, {});
    EXPECT_EQ(run({"10 OPEN\"SCORES\",1:FORI=1TO5:PR#\"SCORES\",I,I*I:NEXT:CLOSE\"SCORES\""}), Rows{}) << screen();
    const DiskFsEntry e = entry("SCORES");
    EXPECT_EQ(e.type, 'D');
    EXPECT_EQ(e.track, 1);
    EXPECT_EQ(e.sector, 0);
    EXPECT_EQ(e.start | e.end, 0) << "a D file's addresses are 0";
    EXPECT_EQ(file_bytes("SCORES"), text(" 1 , 1 \r 2 , 4 \r 3 , 9 \r 4 , 16 \r 5 , 25 \r"));
    expect_disk_layout(disk(0));
    EXPECT_FALSE(disk_status(machine).drive[0].motor);

    EXPECT_EQ(run({"10 OPEN\"SCORES\",0", "20 FORI=1TO5:IN#\"SCORES\",A,B:PRINTA;B:NEXT", "30 CLOSE\"SCORES\""}),
              (Rows{" 1  1", " 2  4", " 3  9", " 4  16", " 5  25"}))
        << screen();
    lines({"CLS", "DIR"});
    EXPECT_EQ(after("DIR"), Rows{"D:SCORES"});
}

// Records of numbers and strings running over many sectors, read back as
// they were written.
TEST_F(DosDatafilesTest, RecordsRunAcrossSectors)
{
    insert_files(0, {});
    EXPECT_EQ(run({"10 OPEN\"LIST\",1:A$=\"ITEM NUMBER\"", "20 FORI=1TO40:PR#\"LIST\",I,A$,-I*100,I/4:NEXT",
                   "30 CLOSE\"LIST\""}),
              Rows{})
        << screen();
    // PRINT's way: a blank before a positive number, a minus before a
    // negative one, a blank after each; no 0 before the point.
    auto quarter = [](int i) {
        const char* const fraction[] = {"", ".25", ".5", ".75"};
        return (i >= 4 ? std::to_string(i / 4) : i % 4 ? "" : "0") + fraction[i % 4];
    };
    std::string want;
    for (int i = 1; i <= 40; ++i)
        want += " " + std::to_string(i) + " ,ITEM NUMBER,-" + std::to_string(100 * i) + " , " + quarter(i) + " \r";
    EXPECT_EQ(file_bytes("LIST"), text(want));
    EXPECT_GE(entry("LIST").sectors, 9);
    expect_disk_layout(disk(0));
    EXPECT_EQ(run({"10 OPEN\"LIST\",0:FORI=1TO40:IN#\"LIST\",N,A$,M,Q", "20 IFN<>IORA$<>\"ITEM NUMBER\"THEN50",
                   "30 IFM<>-I*100ORQ<>I/4THEN50", "40 NEXT:PRINT\"ALL\";N;M;Q:END", "50 PRINT\"WRONG AT\";I"}),
              Rows{"ALL 40 -4000  10"})
        << screen();
}

// A data file on a disk the converter built: text records as the
// machine's own programs keep them.
TEST_F(DosDatafilesTest, ADataFileTheConverterBuiltReadsRecordByRecord)
{
    insert_files(0, with_data("MUELLER,HANS,BERLIN\rSCHMIDT,ANNA,BONN\r"));
    EXPECT_EQ(run({"10 OPEN\"DATA\",0:FORI=1TO2:IN#\"DATA\",N$,V$,O$", "20 PRINTV$;\" \";N$;\" IN \";O$:NEXT",
                   "30 CLOSE\"DATA\""}),
              (Rows{"HANS MUELLER IN BERLIN", "ANNA SCHMIDT IN BONN"}))
        << screen();
}

// How IN# takes values: blanks before one passed over, quotes around one
// keeping its commas, what stands after them left out, the rest of a
// record passed over, a record of fewer values going on into the next, a
// number read from anything not one as 0; and ?ILLEGAL READ once no value
// is left.
TEST_F(DosDatafilesTest, HowInTakesTheValuesOfARecord)
{
    insert_files(0, with_data("\"A, B\" X,1\rP,Q,R\r   7\r 8 ,NINE\r\r\r"));
    EXPECT_EQ(run({"10 OPEN\"DATA\",0", "20 IN#\"DATA\",A$,N:PRINTA$;\"/\";N", "30 IN#\"DATA\",P$:PRINTP$",
                   "40 IN#\"DATA\",S$,T:PRINT\"[\";S$;\"]\";T", "50 IN#\"DATA\",U:PRINTU", "60 IN#\"DATA\",V$",
                   "70 PRINT\"[\";V$;\"]\":IN#\"DATA\",W"}),
              (Rows{"A, B/ 1", "P", "[7] 8", " 0", "[]", "?ILLEGAL READ IN 70"}))
        << screen();
}

// OPEN for writing a file that is there already writes it afresh from its
// start: its first sector kept, its others free again.
TEST_F(DosDatafilesTest, OpenForWritingOverAFileWritesItAfresh)
{
    std::string old;
    for (int i = 0; i < 50; ++i) old += "AN OLD RECORD OF THE FILE\r";
    insert_files(0, with_data(old));
    const DiskFsEntry before = entry("DATA");
    ASSERT_GT(before.sectors, 5);
    const int free_before = listing().free_sectors;
    EXPECT_EQ(run({"10 OPEN\"DATA\",1:PR#\"DATA\",\"NEW\":CLOSE\"DATA\""}), Rows{}) << screen();
    EXPECT_EQ(file_bytes("DATA"), text("NEW\r"));
    const DiskFsEntry after_it = entry("DATA");
    EXPECT_EQ(after_it.track, before.track);
    EXPECT_EQ(after_it.sector, before.sector);
    EXPECT_EQ(after_it.index, before.index);
    EXPECT_EQ(listing().free_sectors, free_before + before.sectors - 1);
    expect_disk_layout(disk(0));
    EXPECT_EQ(run({"10 OPEN\"DATA\",1:CLOSE\"DATA\""}), Rows{});
    EXPECT_EQ(file_bytes("DATA"), text("")) << "opened and closed: empty";
    expect_disk_layout(disk(0));
}

// Two files open at once share the one sector buffer: one read while the
// other is written, record by record.
TEST_F(DosDatafilesTest, TwoFilesAtOnce)
{
    std::string source;
    for (int i = 1; i <= 30; ++i) source += "RECORD " + std::to_string(i) + "\r";
    insert_files(0, with_data(source));
    EXPECT_EQ(run({"10 OPEN\"DATA\",0:OPEN\"COPY\",1", "20 FORI=1TO30:IN#\"DATA\",A$:PR#\"COPY\",A$+\"!\",I:NEXT",
                   "30 CLOSE\"DATA\":CLOSE\"COPY\""}),
              Rows{})
        << screen();
    std::string copy;
    for (int i = 1; i <= 30; ++i) copy += "RECORD " + std::to_string(i) + "!, " + std::to_string(i) + " \r";
    EXPECT_EQ(file_bytes("COPY"), text(copy));
    EXPECT_EQ(file_bytes("DATA"), text(source)) << "read, not written";
    expect_disk_layout(disk(0));
}

// Other commands between the writes (DIR, SAVE, LOAD of machine code,
// another drive chosen) find the disk with everything PR# wrote, and the
// file goes on on the drive it was opened on.
TEST_F(DosDatafilesTest, OtherCommandsBetweenTheWrites)
{
    insert_files(0, {disk_file('B', "CODE", 0xA000, counting(10))});
    insert_files(1, {});
    const std::vector<uint8_t> second = disk(1);
    EXPECT_EQ(run({"10 OPEN\"LOG\",1:PR#\"LOG\",\"ONE\":DIR:PR#\"LOG\",\"TWO\"",
                   "20 SAVE\"P\":PR#\"LOG\",\"THREE\":BLOAD\"CODE\"", "30 DRIVE 2:PR#\"LOG\",\"FOUR\":DRIVE 1",
                   "40 CLOSE\"LOG\""}),
              (Rows{"B:CODE", "D:LOG"}))
        << screen();
    EXPECT_EQ(file_bytes("LOG"), text("ONE\rTWO\rTHREE\rFOUR\r"));
    EXPECT_EQ(entry("P").type, 'T');
    expect_disk_layout(disk(0));
    EXPECT_EQ(disk(1), second) << "drive 2 was never written";
}

// A file grows sector by sector until the disk is full: ?DISK FULL, with
// what fitted on the disk and the file's chain whole.
TEST_F(DosDatafilesTest, AFileFillsTheDisk)
{
    insert_files(0, {disk_file('B', "HALF1", 0x1000, std::vector<uint8_t>(312 * 126, 1)),
                     disk_file('B', "HALF2", 0x1000, std::vector<uint8_t>(309 * 126, 2))});
    EXPECT_EQ(listing().free_sectors, 3);
    EXPECT_EQ(run({"10 OPEN\"BIG\",1:A$=\"0123456789\"", "20 FORI=1TO100:PR#\"BIG\",A$:NEXT"}),
              Rows{"?DISK FULL IN 20"})
        << screen();
    EXPECT_EQ(listing().free_sectors, 0);
    std::string want;
    for (int i = 0; i < 3 * 126 / 11; ++i) want += "0123456789\r";
    want += std::string("0123456789\r").substr(0, 3 * 126 % 11);
    EXPECT_EQ(file_bytes("BIG"), text(want));
    expect_disk_layout(disk(0));
}

// Every error of the data files, each on a machine started afresh (a file
// a program left open stays open).
TEST_F(DosDatafilesTest, EveryErrorOfTheDataFiles)
{
    struct Case {
        const char* program;
        const char* message;
        bool write_protected = false;
    };
    const Case typed[] = {
        {"OPEN\"DATA\",0", "?ILLEGAL DIRECT ERROR"},
        {"PR#\"DATA\",1", "?ILLEGAL DIRECT ERROR"},
        {"IN#\"DATA\",A", "?ILLEGAL DIRECT ERROR"},
        {"CLOSE\"DATA\"", "?ILLEGAL DIRECT ERROR"},
    };
    const Case programs[] = {
        {"10 OPEN\"DATA\",1:OPEN\"DATA\",0", "?FILE ALREADY OPEN IN 10"},
        {"10 OPEN\"A\",1:OPEN\"B\",1:OPEN\"C\",1", "?DISK BUFFER FULL IN 10"},
        {"10 OPEN\"PROG\",0", "?FILE TYPE MISMATCH IN 10"},
        {"10 OPEN\"PROG\",1", "?FILE TYPE MISMATCH IN 10"},
        {"10 OPEN\"NONE\",0", "?FILE NOT FOUND IN 10"},
        {"10 PR#\"DATA\",1", "?FILE NOT OPEN IN 10"},
        {"10 IN#\"DATA\",A", "?FILE NOT OPEN IN 10"},
        {"10 OPEN\"DATA\",0:CLOSE\"DATA\":CLOSE\"DATA\"", "?FILE NOT OPEN IN 10"},
        {"10 OPEN\"DATA\",0:PR#\"DATA\",1", "?ILLEGAL WRITE IN 10"},
        {"10 OPEN\"NEW\",1:IN#\"NEW\",A", "?ILLEGAL READ IN 10"},
        {"10 OPEN\"DATA\",0:IN#\"DATA\",A,B", "?ILLEGAL READ IN 10"},
        {"10 OPEN\"DATA\",2", "?FUNCTION CODE ERROR IN 10"},
        {"10 OPEN\"DATA\"", "?SYNTAX ERROR IN 10"},
        {"10 OPEN\"DATA\",1:PR#\"DATA\"", "?SYNTAX ERROR IN 10"},
        {"10 OPEN\"DATA\",0:IN#\"DATA\",3", "?SYNTAX ERROR IN 10"},
        {"10 OPEN\"DATA\",0:IN#\"DATA\",A$,A$", "?ILLEGAL READ IN 10"},
        {"10 OPEN\"NEW\",1", "?DISK WRITE PROTECTED IN 10", true},
        {"10 OPEN\"DATA\",1", "?DISK WRITE PROTECTED IN 10", true},
    };
    auto fresh = [&](bool write_protected) {
        power_on_with_drive();
        frames(100);
        std::vector<uint8_t> d;
        std::string error;
        EXPECT_TRUE(disk_fs_build_disk(with_data(" 5\r"), d, error)) << error;
        if (write_protected) d[0] |= disk_flag_protected;
        insert(0, d);
        return d;
    };
    for (const Case& c : typed) {
        SCOPED_TRACE(c.program);
        const std::vector<uint8_t> d = fresh(false);
        lines({"CLS", c.program});
        EXPECT_EQ(after(c.program), Rows{c.message}) << screen();
        EXPECT_EQ(disk(0), d);
    }
    for (const Case& c : programs) {
        SCOPED_TRACE(c.program);
        const std::vector<uint8_t> d = fresh(c.write_protected);
        EXPECT_EQ(run({c.program}), Rows{c.message}) << screen();
        EXPECT_EQ(last_row(), "READY");
        EXPECT_FALSE(disk_status(machine).drive[0].motor);
        expect_disk_layout(disk(0));
    }
}

// The session README.md shows, line for line.
TEST_F(DosDatafilesTest, TheSessionTheReadmeShows)
{
    insert_files(0, {});
    struct Step {
        const char* typed;
        Rows shown;
    };
    const Step steps[] = {
        {"10 OPEN\"SCORES\",1:FORI=1TO5:PR#\"SCORES\",I,I*I:NEXT:CLOSE\"SCORES\"", {}},
        {"RUN", {}},
        {"SAVE\"WRITER\"", {}},
        {"NEW", {}},
        {"10 OPEN\"SCORES\",0:FORI=1TO5:IN#\"SCORES\",A,B:PRINTA;B:NEXT", {}},
        {"20 CLOSE\"SCORES\"", {}},
        {"RUN", {" 1  1", " 2  4", " 3  9", " 4  16", " 5  25"}},
        {"DIR", {"D:SCORES", "T:WRITER"}},
        {"LOAD\"WRITER\"", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        command("CLS\n");
        command(std::string(step.typed) + "\n");
        Rows want = step.shown;
        want.insert(want.begin(), step.typed);
        if (std::string(step.typed).rfind("10 ", 0) != 0 && std::string(step.typed).rfind("20 ", 0) != 0)
            want.push_back("READY");
        Rows rows; // under the READY that CLS leaves
        for (int r = 1; r < 16 && !row(r).empty(); ++r) rows.push_back(row(r));
        // A line of 64 characters takes two rows of the screen.
        if (rows.size() > 1 && rows[0].size() == 32 && std::string(step.typed).size() > 32) {
            rows[0] += rows[1];
            rows.erase(rows.begin() + 1);
        }
        EXPECT_EQ(rows, want) << screen();
    }
    EXPECT_EQ(file_bytes("SCORES"), text(" 1 , 1 \r 2 , 4 \r 3 , 9 \r 4 , 16 \r 5 , 25 \r"));
    expect_disk_layout(disk(0));
}

// A program stopped before its CLOSE leaves the file open, what it wrote
// reaching the disk before the next command uses it: running it again
// stops at OPEN, and a line of CLOSE run on its own closes the file.
TEST_F(DosDatafilesTest, AFileLeftOpenIsClosedByALineOfItsOwn)
{
    insert_files(0, {});
    EXPECT_EQ(run({"10 OPEN\"LOG\",1:PR#\"LOG\",\"FIRST\":STOP:CLOSE\"LOG\""}), Rows{"BREAK IN 10"}) << screen();
    lines({"CLS", "RUN"});
    EXPECT_EQ(after("RUN"), Rows{"?FILE ALREADY OPEN IN 10"}) << screen();
    EXPECT_EQ(file_bytes("LOG"), text("FIRST\r")) << "written before the next command used the disk";
    lines({"1 CLOSE\"LOG\":END", "CLS", "RUN 1"});
    EXPECT_EQ(after("RUN 1"), Rows{});
    EXPECT_EQ(file_bytes("LOG"), text("FIRST\r"));
    expect_disk_layout(disk(0));
}
