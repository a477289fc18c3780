// The program's command line end to end: the built tallix given each option
// and file it answers or refuses, with no window opened (DISPLAY names no X
// server): the status it exits with, what it prints, and one line on standard
// error for every refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#ifdef TALLIX_PROGRAM

namespace {

// Runs the built program once per table row and compares its exit status and both output streams
// with what the row expects. The test first writes the good and bad input files into a fresh
// folder, then starts each child there with settings folders of its own, waits for it to end, and
// only then reads what it printed. The rows run in order and share that folder, so whatever one
// run leaves behind is seen by the next. Texts are matched as substrings, which lets several
// --help rows each look for a different line.
struct CommandCase {
    std::vector<std::string> args;
    int status;
    const char* out; // expected in standard output
    const char* err; // expected in standard error (one line)
};

TEST(CommandLineTest, AnswersAndRefusals)
{
    const fs::path dir = fresh_dir("command-line");
    write_bytes(dir / "short.rom", std::vector<uint8_t>(100, 0));
    // One byte over the 16384 a ROM must have, so a check for a minimum size alone would let it
    // through.
    write_bytes(dir / "long.rom", std::vector<uint8_t>(16385, 0));
    // The magic is right but the file ends inside the header; the empty file below gets a message
    // of its own.
    write_bytes(dir / "bad.vz", {'V', 'Z', 'F', '0', 'X'});
    write_bytes(dir / "empty.vz", {});
    write_bytes(dir / "bad.vzs", {'V', 'Z', 'S'});
    write_bytes(dir / "bad.dsk", std::vector<uint8_t>(3000, 0x80));
    // Exactly the size a DOS ROM must have, so the --no-disk row that names it can only be refused
    // for the combination of options.
    write_bytes(dir / "dos.rom", std::vector<uint8_t>(8192, 0xC9));
    const std::string d = dir.string() + "/";
    // Status 0 is an answer and 2 a refusal. Game.DSK is never created: its row expects the
    // --no-disk message rather than a read error, so the file must be recognised as a disk by its
    // upper-case ending before it is opened. The --resume row needs a state folder in which no
    // earlier row has kept a machine.
    const CommandCase cases[] = {
        {{"--version"}, 0, "tallix ", ""},
        {{"--help"}, 0, "usage: tallix [--rom FILE] [--basic-speed machine|fast] [--keys positional|natural]", ""},
        {{"--help"}, 0, "  --no-settings  neither read nor write the settings file", ""},
        {{"--help"}, 0, "F6 natural typing or keys by place", ""},
        {{"--basic-speed", "slow"}, 2, "", "--basic-speed needs machine or fast"},
        {{"--rom", d + "missing.rom"}, 2, "", "cannot read"},
        {{"--rom", d + "short.rom"}, 2, "", "must be exactly 16384 bytes"},
        {{"--rom", d + "long.rom"}, 2, "", "must be exactly 16384 bytes"},
        {{"--rom"}, 2, "", "--rom needs a file name"},
        {{"--frobnicate"}, 2, "", "unknown option --frobnicate"},
        {{"--keys", "qwerty"}, 2, "", "--keys needs natural or positional"},
        {{"--keys"}, 2, "", "--keys needs natural or positional"},
        {{"--ram-fill", "-1"}, 2, "", "--ram-fill needs a byte (0 to 255, or 0x00 to 0xFF), random or random:SEED"},
        {{d + "missing.vz"}, 2, "", "cannot read"},
        {{d + "bad.vz"}, 2, "", "not a .VZ program file"},
        {{"--no-settings", d + "bad.vz"}, 2, "", "not a .VZ program file"},
        {{d + "empty.vz"}, 2, "", "empty.vz: not loaded: the file is empty"},
        {{d + "bad.vz", d + "empty.vz"}, 2, "", "only one program file"},
        {{d + "bad.vzs"}, 2, "", "bad.vzs: not restored: not a Tallix snapshot"},
        {{d + "missing.vzs"}, 2, "", "cannot read"},
        {{"--resume"}, 2, "", "--resume: no machine kept to resume in "},
        {{"--resume", d + "bad.vz"}, 2, "", "--resume starts from the machine kept last: it takes no file"},
        {{"--help"}, 0, "  --disk FILE.dsk   start with this disk image in drive 1", ""},
        {{"--help"}, 0, "F10 eject the disk in drive 1 (Shift+F10 drive 2)", ""},
        {{"--headless", "--help"}, 0, "  --disk N FILE         put the .DSK disk image FILE into drive N", ""},
        {{"--disk", d + "bad.dsk"}, 2, "", "bad.dsk: not inserted: not a disk image: no sector mark where track 0"},
        {{"--disk2", d + "missing.dsk"}, 2, "", "missing.dsk: cannot open it"},
        {{"--disk2"}, 2, "", "--disk2 needs a disk image's file name"},
        {{d + "bad.dsk"}, 2, "", "bad.dsk: not inserted: not a disk image"},
        {{"--dos-rom", d + "long.rom"}, 2, "", "long.rom: not a DOS ROM image: it must be exactly 8,192 bytes"},
        {{"--dos-rom"}, 2, "", "--dos-rom needs a file name"},
        {{"--help"}, 0, "  --no-disk    start without the disk drive", ""},
        {{"--no-disk", "--disk", d + "bad.dsk"}, 2, "", "--no-disk starts without the disk drive: it takes no --disk"},
        {{"--disk2", d + "bad.dsk", "--no-disk"}, 2, "", "--no-disk starts without the disk drive: it takes no"},
        {{"--no-disk", "--dos-rom", d + "dos.rom"}, 2, "", "--no-disk starts without the disk drive: it takes no"},
        {{"--no-disk", d + "Game.DSK"}, 2, "", "--no-disk starts without the disk drive: it takes no"},
    };
    for (const CommandCase& c : cases) {
        Child::Launch s;
        // The program's own path comes first because Child passes this list on whole, as argv[0]
        // and what follows.
        s.argv = {TALLIX_PROGRAM};
        s.argv.insert(s.argv.end(), c.args.begin(), c.args.end());
        s.env = sanitizer_env();
        // The same folders are handed to each row; creating them again when they exist does no
        // harm.
        for (auto& e : private_home_env(dir)) s.env.push_back(e);
        s.env.emplace_back("DISPLAY", ":none"); // must not get as far as a window
        s.cwd = dir;
        // Child truncates both files when it opens them, so no row sees the text of the one
        // before.
        s.out = dir / "out";
        s.err = dir / "err";
        Child child(s);
        const std::string name = c.args.empty() ? "" : c.args[0];
        // Must come before the files are read, as the child writes to them until it ends. A child
        // still running after 60 seconds is killed and gives 128 + 9 = 137; one that can't be
        // started gives 126 or 127. None of these matches an expected 0 or 2.
        EXPECT_EQ(child.wait(60s), c.status) << name;
        const std::string out = read_text(dir / "out"), err = read_text(dir / "err");
        EXPECT_NE(out.find(c.out), std::string::npos) << name << ": " << out;
        EXPECT_NE(err.find(c.err), std::string::npos) << name << ": " << err;
        if (*c.err) {
            // rfind from position 0 can match only at the very start, so this tests the prefix
            // without searching the rest.
            EXPECT_EQ(err.rfind("tallix: ", 0), 0u) << err;
            // Counting line ends also makes sure the single line is finished with one.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
    fs::remove_all(dir);
}

} // namespace

#endif // TALLIX_PROGRAM
