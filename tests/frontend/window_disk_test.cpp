// The disk drives in the window end to end: a .dsk dropped onto a machine
// without the drive restarts it with one and goes into drive 1, one dropped
// with Shift held into drive 2, one opened in the picker with Shift+RETURN
// too; F10 and Shift+F10 take them out, each told in the band; a damaged
// image is refused with one line and changes nothing; a read-only file goes
// in write-protected; what the machine writes (the disk tests' routines,
// called from BASIC) goes back to the file, with the title following the
// head while the motor runs, and the status file showing the drives; the
// settings file keeps the drive for the next start until --no-disk. Driven
// in an X server of the tests' own and watched through the status file, as
// the other window tests are.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../disk/disk_routines.h"
#include "child_process.h"
#include "disk_format.h"
#include "disk_fs.h"
#include "dsk_image.h"
#include "window_suite.h"
#include "x11_helpers.h"

#ifdef TALLIX_PROGRAM

namespace {

class WindowDiskTest : public WindowSuite {};

// A disk image as the converter builds one, holding a program named GAME.
std::vector<uint8_t> disk_image(uint8_t fill)
{
    DiskFsFile game;
    game.name = "GAME";
    game.start = 0x7AE9;
    game.bytes.assign(2000, fill);
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(disk_fs_build({game}, image, error)) << error;
    return image;
}

std::vector<uint8_t> slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Booted with the drives fitted: Tallix DOS signs on under BASIC's banner,
// and READY follows it.
bool booted_with_dos(const Status& s) { return s.screen[2] == "TALLIX DOS 1.0" && s.screen[3] == "READY"; }

// A line typed, and BASIC done with it: READY two rows below its first row
// (a line of more than 32 characters takes two), nothing left to type.
bool carried_out(const Status& s, const std::string& line)
{
    const std::string start = line.substr(0, 32);
    for (size_t r = 0; r + 2 < s.screen.size(); ++r)
        if (s.screen[r] == start && s.screen[r + 2] == "READY") return s.num("typing") == 0;
    return false;
}

bool drop(Tallix& t, const fs::path& file)
{
    std::string why;
    const bool ok = drop_file(t.window(), fs::absolute(file).string(), 100, 100, 60, why);
    if (!ok) ADD_FAILURE() << why;
    return ok;
}

// Shift held on the host's keyboard, as the machine sees it (its SHIFT key,
// row 2 bit 2), or let go.
bool hold_shift(Tallix& t, bool down)
{
    run(std::string("xdotool ") + (down ? "keydown" : "keyup") + " shift");
    return t.wait_for([down](const Status& s) {
        const std::string keys = s.str("keys");
        return keys.size() > 7 && (keys.substr(6, 2) == "04") == down;
    });
}

TEST_F(WindowDiskTest, DroppedDisksGoIntoTheirDrivesAndF10TakesThemOut)
{
    Tallix t("disk-drop");
    write_bytes(t.dir() / "GAME.DSK", disk_image(0x41));
    write_bytes(t.dir() / "Two.dsk", disk_image(0x42));
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    Status st = t.status();
    EXPECT_EQ(st.num("disk_drive"), 0) << "no drive until a disk is given";
    EXPECT_EQ(st.str("disk1"), "");

    // Onto a machine without the drive: restarted with it, the disk in.
    ASSERT_TRUE(drop(t, t.dir() / "GAME.DSK"));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("last_message") == "DISK GAME.DSK IN DRIVE 1"; }, &st))
        << st.dump() << t.err();
    EXPECT_EQ(st.num("disk_drive"), 1);
    EXPECT_EQ(st.str("disk1"), "GAME.DSK");
    EXPECT_EQ(st.num("disk1_protected"), 0);
    EXPECT_EQ(st.num("disk1_motor"), 0);
    EXPECT_EQ(st.num("disk1_track"), 0);
    EXPECT_EQ(st.str("disk2"), "");
    EXPECT_EQ(st.str("title"), "Tallix");
    ASSERT_TRUE(t.wait_for(booted_with_dos, &st)) << st.dump();

    // Shift held: drive 2.
    ASSERT_TRUE(hold_shift(t, true));
    ASSERT_TRUE(drop(t, t.dir() / "Two.dsk"));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("last_message") == "DISK TWO.DSK IN DRIVE 2"; }, &st))
        << st.dump() << t.err();
    ASSERT_TRUE(hold_shift(t, false));
    EXPECT_EQ(st.str("disk1"), "GAME.DSK");
    EXPECT_EQ(st.str("disk2"), "Two.dsk");

    // F10 takes drive 1's disk out, Shift+F10 drive 2's.
    ASSERT_TRUE(t.command("F10", &st));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("last_message") == "DISK GAME.DSK OUT OF DRIVE 1"; },
                           &st))
        << st.dump();
    EXPECT_EQ(st.str("disk1"), "");
    EXPECT_EQ(st.str("disk2"), "Two.dsk");
    ASSERT_TRUE(t.command("F10", &st));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("last_message") == "NO DISK IN DRIVE 1"; }, &st))
        << st.dump();
    ASSERT_TRUE(t.command("shift+F10", &st));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("last_message") == "DISK TWO.DSK OUT OF DRIVE 2"; },
                           &st))
        << st.dump();
    EXPECT_EQ(st.str("disk2"), "");
    EXPECT_EQ(st.num("disk_drive"), 1) << "the drive stays fitted";
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    const std::string game = fs::absolute(t.dir() / "GAME.DSK").string();
    const std::string two = fs::absolute(t.dir() / "Two.dsk").string();
    EXPECT_EQ(t.err(), "tallix: the machine had no disk drive: restarted it with one\n"
                       "tallix: disk " + game + " in drive 1\n"
                       "tallix: disk " + two + " in drive 2\n"
                       "tallix: disk GAME.DSK out of drive 1\n"
                       "tallix: no disk in drive 1\n"
                       "tallix: disk Two.dsk out of drive 2\n");
    EXPECT_EQ(slurp(t.dir() / "GAME.DSK"), disk_image(0x41)) << "a disk nothing wrote was written";
}

// A damaged image is refused with one line, the disk in the drive and the
// machine going on as they were; a read-only file goes in write-protected,
// here from the picker with Shift+RETURN into drive 2.
TEST_F(WindowDiskTest, ADamagedImageIsRefusedAndAReadOnlyOneGoesInProtected)
{
    // The disk given at the start is there before the program starts; the
    // folder it starts in holds only what the picker is to list.
    const fs::path home = fresh_dir("disk-home");
    write_bytes(home / "GAME.DSK", disk_image(0x41));
    Tallix t("disk-bad", {"--disk", (home / "GAME.DSK").string()},
             {{"XDG_CONFIG_HOME", (home / "config").string()},
              {"XDG_STATE_HOME", (home / "state").string()},
              {"HOME", home.string()}});
    for (const char* unused : {"config", "state", "home"}) fs::remove_all(t.dir() / unused);
    std::vector<uint8_t> damaged(27799);
    for (size_t i = 0; i < damaged.size(); ++i) damaged[i] = uint8_t(i * 131 + (i >> 8));
    write_bytes(t.dir() / "BAD.DSK", damaged);
    write_bytes(t.dir() / "SHUT.DSK", disk_image(0x43));
    fs::permissions(t.dir() / "SHUT.DSK", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Status st;
    ASSERT_TRUE(t.wait_for(booted_with_dos, &st) && t.find_window()) << st.dump() << t.err();
    EXPECT_EQ(st.str("disk1"), "GAME.DSK") << "--disk puts it in at the start";
    EXPECT_EQ(st.str("last_message"), "DISK GAME.DSK IN DRIVE 1");

    ASSERT_TRUE(t.type(keys_for("10 PRINT 7\n")));
    const long long ticks = t.status().num("ticks");
    ASSERT_TRUE(drop(t, t.dir() / "BAD.DSK"));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("last_message") == "NOT A DISK IMAGE: BAD.DSK"; }, &st))
        << st.dump() << t.err();
    EXPECT_EQ(st.str("disk1"), "GAME.DSK");
    EXPECT_GE(st.num("ticks"), ticks) << "the machine was restarted";
    EXPECT_EQ(st.screen[4], "10 PRINT 7");
    EXPECT_EQ(st.screen[5], "");

    // The picker: End is the last file, SHUT.DSK; Shift+RETURN opens it into
    // drive 2.
    ASSERT_TRUE(t.command("F5", &st));
    ASSERT_TRUE(t.command("End", &st));
    EXPECT_EQ(st.str("picker_selected"), "SHUT.DSK") << st.dump();
    ASSERT_TRUE(t.command("shift+Return", &st));
    EXPECT_TRUE(t.wait_for(
        [](const Status& s) { return s.str("last_message") == "DISK SHUT.DSK IN DRIVE 2, PROTECTED"; }, &st))
        << st.dump() << t.err();
    EXPECT_EQ(st.num("disk2_protected"), 1);
    EXPECT_EQ(st.num("disk1_protected"), 0);
    EXPECT_EQ(st.num("picker"), 0);
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    const std::string err = t.err();
    EXPECT_NE(err.find("tallix: " + fs::absolute(t.dir() / "BAD.DSK").string() +
                       ": not inserted: not a disk image: no sector mark where track 0 should start\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(" in drive 2, write-protected: the file is read-only\n"), std::string::npos) << err;
    EXPECT_EQ(slurp(t.dir() / "BAD.DSK"), damaged);
    fs::permissions(t.dir() / "SHUT.DSK", fs::perms::owner_all);
    fs::remove_all(home);
}

// The machine writes the disk: BASIC pastes the routines' parameters and
// calls them (the routines dropped as a program). While the motor runs the
// title names the disk and the track; the status file shows the writes the
// file lacks until they have gone back to it; quitting writes what is left.
TEST_F(WindowDiskTest, WhatTheMachineWritesGoesBackToTheFile)
{
    const fs::path files = fresh_dir("disk-write-files");
    const fs::path game = files / "GAME.DSK";
    const std::vector<uint8_t> image = disk_image(0x41);
    write_bytes(game, image);
    Tallix t("disk-write", {"--disk", game.string()});
    write_bytes(t.dir() / "DISKIO.VZ", disk_routine::program());
    Status st;
    ASSERT_TRUE(t.wait_for(booted_with_dos, &st) && t.find_window()) << st.dump() << t.err();
    ASSERT_TRUE(drop(t, t.dir() / "DISKIO.VZ"));
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[6] == "FOUND DISKIO" && s.screen[7] == "READY"; },
                           &st))
        << st.dump();
    // A line at a time, each once the one before has finished: the sector's
    // bytes, the drive, track and sector, then the call.
    const char* const lines[] = {"FORI=0TO127:POKE33024+I,I*3AND255:NEXT\n", "POKE32832,16:POKE32833,7:POKE32834,9\n",
                                 "POKE30862,9:POKE30863,128:X=USR(0)\n"};
    for (const char* line : lines) {
        std::unique_ptr<Child> clipboard;
        ASSERT_TRUE(t.paste(line, clipboard));
        if (line == lines[2]) break;
        ASSERT_TRUE(t.wait_for([line](const Status& s) { return carried_out(s, line); }, &st)) << st.dump();
    }
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("title") == "Tallix \u2014 DISK 1 GAME.DSK TRACK 7"; },
                           &st))
        << st.dump() << t.err();
    EXPECT_EQ(st.num("disk1_motor"), 1);
    std::vector<uint8_t> disk;
    std::string error;
    ASSERT_TRUE(dsk_read(image.data(), image.size(), false, disk, error)) << error;
    ASSERT_TRUE(disk_write_sector(disk_ring(disk, 7), 7, 9, disk_routine::runner_sector_bytes().data()));
    const std::vector<uint8_t> expected = dsk_write(disk);
    const auto end = Clock::now() + patience;
    while (slurp(game) != expected && Clock::now() < end) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(slurp(game), expected) << "never written back";
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.num("disk1_unsaved") == 0; }, &st)) << st.dump();
    EXPECT_EQ(st.num("disk1_track"), 7);
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    EXPECT_EQ(slurp(game), expected);
    EXPECT_EQ(t.err().find("cannot"), std::string::npos) << t.err();
    EXPECT_EQ(std::distance(fs::directory_iterator(files), fs::directory_iterator{}), 1) << "left beside the file";
    fs::remove_all(files);
}

// The settings file keeps the drive: a disk dropped once has every later
// start boot with the drive and Tallix DOS, disk or none; --no-disk starts
// plain BASIC, sets the file back, and refuses a dropped disk for its run,
// changing nothing; the start after it has no drive either.
TEST_F(WindowDiskTest, TheDriveIsKeptForTheNextStartUntilNoDisk)
{
    const fs::path kept = fresh_dir("disk-kept");
    write_bytes(kept / "GAME.DSK", disk_image(0x41));
    const std::vector<std::pair<std::string, std::string>> config = {{"XDG_CONFIG_HOME", (kept / "config").string()}};
    const fs::path settings = kept / "config" / "tallix" / "settings";
    const auto file_says = [&](const std::string& line) {
        const auto end = Clock::now() + patience;
        while (read_text(settings).find(line + "\n") == std::string::npos && Clock::now() < end)
            std::this_thread::sleep_for(30ms);
        return read_text(settings).find(line + "\n") != std::string::npos;
    };
    const auto plain_basic = [](const Status& s) { return s.screen[2] == "READY" && s.num("disk_drive") == 0; };
    {
        Tallix t("disk-kept-drop", {}, config, SettingsFile::kept);
        ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
        EXPECT_TRUE(file_says("disk_drive = no")) << read_text(settings);
        ASSERT_TRUE(drop(t, kept / "GAME.DSK"));
        Status st;
        ASSERT_TRUE(t.wait_for(booted_with_dos, &st)) << st.dump() << t.err();
        EXPECT_TRUE(file_says("disk_drive = yes")) << read_text(settings);
        EXPECT_EQ(t.child().stop(), 0) << t.err();
    }
    {
        Tallix t("disk-kept-next", {}, config, SettingsFile::kept);
        Status st;
        ASSERT_TRUE(t.wait_for(booted_with_dos, &st)) << st.dump() << t.err();
        EXPECT_EQ(st.num("disk_drive"), 1);
        EXPECT_EQ(st.str("disk1"), "") << "the drive, without a disk";
        EXPECT_EQ(st.str("last_message"), "");
        EXPECT_EQ(t.child().stop(), 0) << t.err();
        EXPECT_EQ(t.err(), "");
    }
    {
        Tallix t("disk-kept-none", {"--no-disk"}, config, SettingsFile::kept);
        Status st;
        ASSERT_TRUE(t.wait_for(plain_basic, &st) && t.find_window()) << st.dump() << t.err();
        EXPECT_EQ(st.screen[3], "") << "no DOS signed on";
        EXPECT_TRUE(file_says("disk_drive = no")) << read_text(settings);
        ASSERT_TRUE(drop(t, kept / "GAME.DSK"));
        EXPECT_TRUE(t.wait_for(
            [](const Status& s) { return s.str("last_message") == "NO DISK DRIVE: STARTED WITH --NO-DISK"; }, &st))
            << st.dump() << t.err();
        EXPECT_EQ(st.num("disk_drive"), 0);
        EXPECT_EQ(st.str("disk1"), "");
        EXPECT_EQ(st.screen[2], "READY") << "not restarted";
        EXPECT_TRUE(file_says("disk_drive = no")) << read_text(settings);
        EXPECT_EQ(t.child().stop(), 0) << t.err();
        EXPECT_EQ(t.err(), "tallix: " + (kept / "GAME.DSK").string() +
                               ": not inserted: the window was started with --no-disk, without the disk drive\n");
    }
    {
        Tallix t("disk-kept-after", {}, config, SettingsFile::kept);
        Status st;
        ASSERT_TRUE(t.wait_for(plain_basic, &st)) << st.dump() << t.err();
        EXPECT_EQ(st.screen[3], "");
        EXPECT_EQ(t.child().stop(), 0) << t.err();
    }
    EXPECT_EQ(slurp(kept / "GAME.DSK"), disk_image(0x41));
    fs::remove_all(kept);
}

} // namespace

#endif
