// The drives' disks and their files, through the session the window and the
// runner share, in-process with our BASIC ROM and the disk tests' Z80
// routines (which step, read and write the machine's way): a disk put in and
// written goes back to its file, replaced whole and byte for byte as the
// controller gives it, once the drive is quiet and when it is ejected; a
// read-only file goes in write-protected; a file that cannot be written
// keeps the change, told once, until a new file takes it; the drive fitted
// by a power-on afresh, kept through power-ons, and the DOS ROM with it;
// snapshots of a machine with disks restored on one without the drive, a
// disk whose file has changed since kept apart from it; the title.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../disk/disk_routines.h"
#include "../disk/hand_disk.h"
#include "disk_controller.h"
#include "disk_format.h"
#include "dsk_image.h"
#include "session.h"
#include "snapshot.h"
#include "tallix_rom.h"
#include "vz_machine.h"

namespace fs = std::filesystem;
namespace at = disk_routine;

namespace {

class TestHost final : public SessionHost {};

Bytes slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& p, const Bytes& b)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A disk image with a few files on it, as the converter builds one.
Bytes disk_image(unsigned seed)
{
    Bytes image;
    std::string error;
    EXPECT_TRUE(disk_fs_build({disk_file('T', "GAME", 0x7AE9, program_bytes(3000, seed)),
                               disk_file('B', "CODE", 0xC000, program_bytes(5000, seed + 1))},
                              image, error))
        << error;
    return image;
}

using disk_routine::with_sector;

// The names in a folder, sorted.
std::vector<std::string> names_in(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool said(const Outcome& o, const std::string& band)
{
    if (o.word.band == band) return true;
    return std::any_of(o.notes.begin(), o.notes.end(), [&](const Message& m) { return m.band == band; });
}

// The machine's whole state as a snapshot holds it.
Bytes state_of(const Session& s)
{
    return snapshot_write(s.machine(), snapshot_rom(tallix_rom_2_1, true, "Tallix BASIC 2.1"), s.tape_file());
}

class DiskFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tallix-disk-files-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        before = fs::current_path();
        fs::current_path(dir);
        here = fs::current_path();
        session = std::make_unique<Session>();
        ASSERT_GT(at::bytes().size(), 0x600u) << DISK_ROUTINES_FILE;
    }
    void TearDown() override
    {
        fs::current_path(before);
        std::error_code ec;
        fs::permissions(dir / "GAME.DSK", fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }

    VzMachine& machine() { return session->machine(); }
    void poke(uint16_t a, uint8_t v) { machine().board.memory[a] = v; }
    uint8_t peek(uint16_t a) { return machine().board.memory[a]; }
    unsigned peek16(uint16_t a) { return peek(a) | peek(uint16_t(a + 1)) << 8; }

    // The routines in memory, as a program would have loaded them.
    void load_routines()
    {
        std::memcpy(machine().board.memory + 0x8000, at::bytes().data(), at::bytes().size());
    }
    // Starts a routine; it ends with HALT, interrupts off.
    void start(uint16_t entry)
    {
        Z80State& cpu = machine().board.cpu;
        cpu.pc = entry;
        cpu.regs.word[6] = 0xF000; // SP
        cpu.status = 0;
        cpu.iff1 = cpu.iff2 = 0;
    }
    bool halted() { return machine().board.cpu.status & Z80_STATUS_HALTED; }
    // Runs a routine to its HALT, the frames settling the disks as the front
    // ends do; what they told is gathered in `told`.
    uint8_t run(uint16_t entry)
    {
        start(entry);
        for (int i = 0; i < 600 && !halted(); ++i) frame();
        EXPECT_TRUE(halted()) << "the routine at " << std::hex << entry << " did not finish";
        return peek(at::result);
    }
    void frame()
    {
        session->run_frame(host, nullptr);
        told.then(session->settle_disks());
    }
    // Frames until `done` holds, at most `limit`.
    bool frames_until(const std::function<bool()>& done, int limit = 500)
    {
        for (int i = 0; i < limit && !done(); ++i) frame();
        return done();
    }
    uint8_t write(int t, int s, const Bytes& data)
    {
        poke(at::drive, 0x10);
        poke(at::track, uint8_t(t));
        poke(at::sector, uint8_t(s));
        std::memcpy(machine().board.memory + at::sbuf, data.data(), 128);
        return run(at::write_sector);
    }

    fs::path dir, before, here;
    std::unique_ptr<Session> session;
    TestHost host;
    Outcome told;
};

// The disk goes in with its name in the band, is written the machine's way,
// and goes back to its file once the drive has been quiet a second: the file
// replaced (a new one renamed into place, nothing left beside it) by exactly
// the image the controller gives. Written again, ejecting writes it at once.
TEST_F(DiskFilesTest, AWrittenDiskGoesBackToItsFileWholeOnceTheDriveIsQuietAndOnEject)
{
    const Bytes image = disk_image(1);
    put("GAME.DSK", image);
    const Outcome in = session->insert_disk("GAME.DSK", 0);
    ASSERT_TRUE(in.ok()) << in.word.line;
    EXPECT_EQ("DISK GAME.DSK IN DRIVE 1", in.word.band);
    EXPECT_EQ("disk GAME.DSK in drive 1", in.word.line);
    EXPECT_TRUE(in.notes.empty()) << "a machine that has not run gets the drive without a word";
    EXPECT_TRUE(session->machine_has_drives());
    EXPECT_EQ("GAME.DSK", session->disk_name(0));
    EXPECT_EQ("", session->disk_name(1));

    load_routines();
    ASSERT_EQ(0, run(at::recalibrate));
    const Bytes data = program_bytes(128, 7);
    ASSERT_EQ(0, write(3, 2, data));
    const Bytes expected = with_sector(image, 3, 2, data);
    EXPECT_EQ("Tallix \u2014 DISK 1 GAME.DSK TRACK 3", session->title()) << "the routine leaves the motor on";
    struct stat was{};
    ASSERT_EQ(0, ::stat("GAME.DSK", &was));
    ASSERT_TRUE(frames_until([&] { return slurp("GAME.DSK") != image; }, 200)) << "never written back";
    EXPECT_EQ(expected, slurp("GAME.DSK"));
    EXPECT_EQ(expected, disk_take_image(machine(), 0));
    EXPECT_FALSE(session->disk_unsaved(0));
    struct stat now{};
    ASSERT_EQ(0, ::stat("GAME.DSK", &now));
    EXPECT_NE(was.st_ino, now.st_ino) << "the file was written over in place";
    EXPECT_EQ(std::vector<std::string>{"GAME.DSK"}, names_in(dir));
    EXPECT_TRUE(told.ok() && told.notes.empty() && told.word.empty()) << told.word.line;

    // Written again and ejected at once: written then.
    const Bytes more = program_bytes(128, 8);
    ASSERT_EQ(0, write(39, 0, more));
    ASSERT_EQ(0, run(at::power_off));
    EXPECT_EQ("Tallix", session->title()) << "no motor runs";
    const Outcome out = session->eject_disk(0);
    ASSERT_TRUE(out.ok()) << out.word.line;
    EXPECT_EQ("DISK GAME.DSK OUT OF DRIVE 1", out.word.band);
    EXPECT_EQ(with_sector(expected, 39, 0, more), slurp("GAME.DSK"));
    EXPECT_FALSE(disk_status(machine()).drive[0].present);
    EXPECT_EQ("", session->disk_name(0));
    EXPECT_EQ("NO DISK IN DRIVE 1", session->eject_disk(0).word.band);
    EXPECT_EQ("NO DISK IN DRIVE 2", session->eject_disk(1).word.band);
    EXPECT_EQ(std::vector<std::string>{"GAME.DSK"}, names_in(dir));
}

// A file the user keeps from being written goes in with its notch covered:
// the machine's write is refused by the drive and nothing goes back.
TEST_F(DiskFilesTest, AReadOnlyFileGoesInWriteProtected)
{
    const Bytes image = disk_image(2);
    put("GAME.DSK", image);
    fs::permissions("GAME.DSK", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Outcome in = session->insert_disk("GAME.DSK", 1);
    ASSERT_TRUE(in.ok()) << in.word.line;
    EXPECT_EQ("DISK GAME.DSK IN DRIVE 2, PROTECTED", in.word.band);
    EXPECT_EQ("disk GAME.DSK in drive 2, write-protected: the file is read-only", in.word.line);
    EXPECT_TRUE(disk_status(machine()).drive[1].write_protected);
    load_routines();
    poke(at::drive, 0x80);
    ASSERT_EQ(0, run(at::recalibrate));
    poke(at::drive, 0x80);
    poke(at::track, 1);
    poke(at::sector, 4);
    EXPECT_EQ(4, run(at::write_sector)) << "port 13h reads protected";
    poke(at::force, 1);
    start(at::write_sector);
    ASSERT_TRUE(frames_until([&] { return halted(); }));
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_FALSE(session->disk_unsaved(1)) << "the drive wrote nothing";
    EXPECT_TRUE(session->eject_disk(1).ok());
    EXPECT_EQ(image, slurp("GAME.DSK"));
    EXPECT_TRUE(told.ok() && told.word.empty()) << told.word.line;
}

// The file goes away under the disk: the write-back fails, told once with
// the reason, and the disk keeps the change. Ejecting tries the file again,
// then a new file in the current folder beside what is there; when even that
// cannot be written the disk stays in.
TEST_F(DiskFilesTest, AFileThatCannotBeWrittenKeepsTheChangeUntilANewFileTakesIt)
{
    const Bytes image = disk_image(3);
    fs::create_directory("games");
    put("games/GAME.DSK", image);
    put("GAME-2.DSK", {'o', 'l', 'd'});
    ASSERT_TRUE(session->insert_disk("games/GAME.DSK", 0).ok());
    load_routines();
    ASSERT_EQ(0, run(at::recalibrate));
    const Bytes data = program_bytes(128, 9);
    ASSERT_EQ(0, write(5, 5, data));
    fs::remove_all("games");
    ASSERT_TRUE(frames_until([&] { return !told.ok(); }, 200)) << "the failure was never told";
    EXPECT_EQ("CANNOT WRITE GAME.DSK: NO SUCH FILE OR DIRECTORY", told.word.band);
    EXPECT_EQ("cannot write " + (here / "games/GAME.DSK").string() +
                  ": No such file or directory; drive 1's disk keeps the changes until it is ejected",
              told.word.line);
    EXPECT_TRUE(session->disk_unsaved(0));
    told = Outcome();
    for (int i = 0; i < 150; ++i) frame();
    EXPECT_TRUE(told.ok() && told.word.empty() && told.notes.empty()) << "told again: " << told.word.line;

    // Nowhere to write: the current folder is gone too.
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove("../gone");
    const Outcome stays = session->eject_disk(0);
    EXPECT_EQ(Verdict::failed, stays.verdict);
    EXPECT_EQ("DISK GAME.DSK STAYS IN DRIVE 1", stays.word.band);
    EXPECT_TRUE(disk_status(machine()).drive[0].present);
    EXPECT_TRUE(session->disk_unsaved(0));

    fs::current_path(here);
    const Outcome out = session->eject_disk(0);
    ASSERT_TRUE(out.ok()) << out.word.line;
    EXPECT_TRUE(said(out, "DISK GAME.DSK SAVED AS GAME-3.DSK"));
    EXPECT_EQ("DISK GAME-3.DSK OUT OF DRIVE 1", out.word.band);
    EXPECT_EQ(with_sector(image, 5, 5, data), slurp("GAME-3.DSK"));
    EXPECT_EQ(Bytes({'o', 'l', 'd'}), slurp("GAME-2.DSK")) << "a file there is never replaced";
    EXPECT_EQ((std::vector<std::string>{"GAME-2.DSK", "GAME-3.DSK"}), names_in(dir));
}

// A drop of a disk on a machine without the drive powers it on afresh with
// one (and the built-in DOS), the machine kept for F9 first; a power-on
// keeps the disks in, and the program's end writes what they hold; a
// power-on without the drives saves their disks first.
TEST_F(DiskFilesTest, TheDriveIsFittedByAPowerOnAfreshAndDisksStayThroughPowerOns)
{
    const fs::path kept = dir / "state";
    session->keep_for_resume_in(kept.string());
    for (int i = 0; i < 150; ++i) frame();
    ASSERT_TRUE(emu_vkey_type(machine(), "10 PRINT 1\n", 11));
    ASSERT_TRUE(frames_until([&] { return !session->hurrying(); }));
    const Bytes image = disk_image(4);
    put("GAME.DSK", image);
    HeldFile file;
    ASSERT_TRUE(Session::read("GAME.DSK", file).ok());
    EXPECT_EQ(FileKind::disk, file.kind);
    const Outcome in = session->insert_disk(file, 0);
    ASSERT_TRUE(in.ok()) << in.word.line;
    EXPECT_TRUE(said(in, "RESTARTED WITH A DISK DRIVE - F9 UNDOES IT")) << in.word.band;
    EXPECT_EQ("DISK GAME.DSK IN DRIVE 1", in.word.band);
    EXPECT_LT(machine().clock.ticks, 2 * 71000u) << "not powered on afresh";
    EXPECT_EQ(1, std::distance(fs::directory_iterator(kept), fs::directory_iterator{}));

    // No DOS ROM given: the controller's holds the built-in Tallix DOS.
    EXPECT_TRUE(std::equal(Session::builtin_dos(), Session::builtin_dos() + 8192, machine().board.memory + 0x4000));

    load_routines();
    ASSERT_EQ(0, run(at::recalibrate));
    const Bytes data = program_bytes(128, 10);
    ASSERT_EQ(0, write(0, 15, data));
    session->power_on(Session::builtin_rom(true));
    EXPECT_TRUE(session->machine_has_drives());
    EXPECT_EQ("GAME.DSK", session->disk_name(0));
    EXPECT_TRUE(session->disk_unsaved(0)) << "what the machine wrote is still to go back";
    EXPECT_TRUE(session->save_disks().ok());
    EXPECT_EQ(with_sector(image, 0, 15, data), slurp("GAME.DSK"));

    // The kept machine had no drive: restored, the disk is out (saved
    // before), and the drive stays.
    const Bytes saved = slurp("GAME.DSK");
    const Outcome back = session->restore_snapshot(fs::directory_iterator(kept)->path().string());
    ASSERT_TRUE(back.ok()) << back.word.line;
    EXPECT_TRUE(said(back, "DISK GAME.DSK OUT OF DRIVE 1"));
    EXPECT_TRUE(session->machine_has_drives());
    EXPECT_FALSE(disk_status(machine()).drive[0].present);
    EXPECT_EQ("", session->disk_name(0));
    EXPECT_EQ(saved, slurp("GAME.DSK"));

    // Written, then powered on without the drives: the disk goes back first.
    ASSERT_TRUE(session->insert_disk("GAME.DSK", 1).ok());
    load_routines();
    poke(at::drive, 0x80);
    ASSERT_EQ(0, run(at::recalibrate));
    const Bytes more = program_bytes(128, 12);
    poke(at::drive, 0x80);
    poke(at::track, 1);
    poke(at::sector, 1);
    std::memcpy(machine().board.memory + at::sbuf, more.data(), 128);
    ASSERT_EQ(0, run(at::write_sector));
    session->fit_disk_drives(false);
    session->power_on(Session::builtin_rom(false));
    EXPECT_FALSE(session->machine_has_drives());
    EXPECT_EQ("", session->disk_name(1));
    EXPECT_EQ(with_sector(saved, 1, 1, more), slurp("GAME.DSK"));
}

// A snapshot taken while the drive reads, restored by a session without the
// drive, fits it and goes on exactly as the machine that never stopped; the
// disk goes on to its file. Once the file has changed since, the snapshot's
// disk is kept apart from it, and what the machine writes goes to a new file.
TEST_F(DiskFilesTest, ASnapshotTakenWhileTheDiskTurnsRestoresWithTheDriveAndGoesOnReading)
{
    const Bytes image = disk_image(5);
    put("GAME.DSK", image);
    ASSERT_TRUE(session->insert_disk("GAME.DSK", 0).ok());
    load_routines();
    start(at::read_disk);
    for (int i = 0; i < 120; ++i) frame();
    ASSERT_TRUE(disk_status(machine()).drive[0].motor);
    const unsigned passes_then = peek16(at::passes), sum_then = peek16(at::sum);
    ASSERT_TRUE(session->save_snapshot("s.vzs").ok());
    for (int i = 0; i < 150; ++i) frame();
    const Bytes later = state_of(*session);
    EXPECT_NE(sum_then + passes_then * 65536u, peek16(at::sum) + peek16(at::passes) * 65536u);

    auto second = std::make_unique<Session>();
    const Outcome back = second->restore_snapshot("s.vzs");
    ASSERT_TRUE(back.ok()) << back.word.line;
    EXPECT_TRUE(back.notes.empty()) << back.notes[0].line;
    EXPECT_TRUE(second->machine_has_drives());
    EXPECT_EQ("GAME.DSK", second->disk_name(0));
    TestHost second_host;
    for (int i = 0; i < 150; ++i) {
        second->run_frame(second_host, nullptr);
        EXPECT_TRUE(second->settle_disks().ok());
    }
    EXPECT_EQ(later, state_of(*second)) << "the restored machine went another way";
    EXPECT_EQ(0u, peek16(at::errors));

    // The file written since: the snapshot's disk stays apart from it.
    const Bytes other = disk_image(6);
    put("GAME.DSK", other);
    auto third = std::make_unique<Session>();
    const Outcome apart = third->restore_snapshot("s.vzs");
    ASSERT_TRUE(apart.ok()) << apart.word.line;
    ASSERT_EQ(1u, apart.notes.size());
    EXPECT_EQ("DISK 1 KEPT APART FROM GAME.DSK", apart.notes[0].band);
    EXPECT_EQ("drive 1: " + (here / "GAME.DSK").string() +
                  " has changed since the snapshot was taken: the snapshot's disk is kept apart from it, and what "
                  "the machine writes on it is saved as a new file",
              apart.notes[0].line);
    session = std::move(third);
    load_routines();
    ASSERT_EQ(0, run(at::recalibrate));
    const Bytes data = program_bytes(128, 11);
    ASSERT_EQ(0, write(2, 7, data));
    ASSERT_TRUE(frames_until([&] { return fs::exists("GAME-2.DSK"); }, 200));
    EXPECT_TRUE(said(told, "DISK GAME.DSK SAVED AS GAME-2.DSK"));
    EXPECT_EQ(with_sector(image, 2, 7, data), slurp("GAME-2.DSK"));
    EXPECT_EQ(other, slurp("GAME.DSK"));
    EXPECT_EQ("GAME-2.DSK", session->disk_name(0));
}

// The user's DOS ROM lies at 0x4000 once the drive is fitted with it; a
// snapshot taken with it restores only where it was given.
TEST_F(DiskFilesTest, TheDosRomGoesInWithTheDriveAndSnapshotsNeedIt)
{
    Bytes dos(8192);
    for (size_t i = 0; i < dos.size(); ++i) dos[i] = uint8_t(i * 7 + (i >> 8));
    put("dos.rom", dos);
    ASSERT_TRUE(session->read_dos_rom_file("dos.rom").ok());
    EXPECT_EQ(session->dos_rom_for_drive()[100], dos[100]);
    session->power_on(session->rom_in_use());
    EXPECT_TRUE(session->machine_has_drives());
    EXPECT_TRUE(std::equal(dos.begin(), dos.end(), machine().board.memory + 0x4000));
    put("GAME.DSK", disk_image(7));
    ASSERT_TRUE(session->insert_disk("GAME.DSK", 0).ok());
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_TRUE(session->save_snapshot("dos.vzs").ok());

    auto without = std::make_unique<Session>();
    const Outcome refused = without->restore_snapshot("dos.vzs");
    EXPECT_EQ(Verdict::refused, refused.verdict);
    EXPECT_NE(std::string::npos, refused.word.line.find("taken with a DOS ROM in the disk controller (SHA-256 "))
        << refused.word.line;
    EXPECT_NE(std::string::npos, refused.word.line.find("start Tallix with it (--dos-rom FILE)"));
    EXPECT_FALSE(without->machine_has_drives()) << "a refused snapshot changes nothing";
    ASSERT_TRUE(without->read_dos_rom_file("dos.rom").ok());
    const Outcome back = without->restore_snapshot("dos.vzs");
    ASSERT_TRUE(back.ok()) << back.word.line;
    EXPECT_TRUE(std::equal(dos.begin(), dos.end(), without->machine().board.memory + 0x4000));
    EXPECT_EQ("GAME.DSK", without->disk_name(0));
}

} // namespace
