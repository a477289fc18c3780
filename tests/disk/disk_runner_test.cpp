// The runner's disk steps end to end through the built tallix program: a
// disk put in with --disk N FILE, a sector written by a machine-code program
// BASIC calls (the disk tests' routines, loaded as a .VZ), and the file
// written back at --eject or at the end of the run, whole and byte for byte
// as the controller gives it; and a snapshot taken while the drive reads,
// restored by another run with no disk given, going on exactly as the run
// that never stopped.
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "disk_fs.h"
#include "disk_format.h"
#include "disk_routines.h"
#include "dsk_image.h"
#include "hand_disk.h"
#include "snapshot.h"

namespace fs = std::filesystem;

#ifdef TALLIX_PROGRAM

namespace {

class DiskRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tallix-disk-runner-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
        ASSERT_GT(disk_routine::bytes().size(), 0x600u) << DISK_ROUTINES_FILE;
        put("DISKIO.VZ", disk_routine::program());
    }
    void TearDown() override { fs::remove_all(dir); }

    void put(const std::string& name, const Bytes& bytes)
    {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes get(const std::string& name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> contents()
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }
    // Runs the runner with `args` in the folder; standard error in `err`.
    int run(const std::vector<std::string>& args)
    {
        std::string cmd = "cd '" + dir.string() + "' && '" TALLIX_PROGRAM "' --headless";
        for (const std::string& a : args) cmd += " '" + a + "'";
        const fs::path e = dir.parent_path() / (dir.filename().string() + ".err");
        cmd += " > /dev/null 2> '" + e.string() + "'";
        const int status = std::system(cmd.c_str());
        std::ifstream se(e);
        err.assign(std::istreambuf_iterator<char>(se), {});
        fs::remove(e);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    std::string err;
};

Bytes disk_image(unsigned seed)
{
    Bytes image;
    std::string error;
    EXPECT_TRUE(disk_fs_build({disk_file('T', "GAME", 0x7AE9, program_bytes(4000, seed))}, image, error)) << error;
    return image;
}

using disk_routine::with_sector;

using disk_routine::runner_write_steps;

Bytes sector_bytes() { return disk_routine::runner_sector_bytes(); }

// A DOS command that keeps the drive busy for seconds (a SAVE) is carried
// out before the runner types the next line, so that line is not lost.
TEST_F(DiskRunnerTest, TypedLinesWaitForTheDiskCommandBefore)
{
    put("GAMES.DSK", disk_image(7));
    const std::string screen = (dir / "screen.txt").string();
    ASSERT_EQ(0, run({"--disk", "1", "GAMES.DSK", "--frames", "100", "--type", "10 PRINT\"HI\"\n", "--type",
                      "SAVE\"COPY\"\n", "--type", "DIR\n", "--screen-text", screen}))
        << err;
    std::ifstream in(screen);
    std::vector<std::string> rows;
    for (std::string row; std::getline(in, row);) rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    const auto dir_at = std::find(rows.begin(), rows.end(), "DIR");
    ASSERT_NE(dir_at, rows.end()) << err;
    EXPECT_EQ(std::vector<std::string>(dir_at + 1, std::min(rows.end(), dir_at + 4)),
              (std::vector<std::string>{"T:GAME", "T:COPY", "READY"}));
}

// Written by the machine, the disk goes back to its file at --eject (drive
// 1) and at the run's end (drive 2): the whole image, and nothing left
// beside it.
TEST_F(DiskRunnerTest, ASectorTheMachineWritesReachesTheFileAtEjectAndAtTheEnd)
{
    const Bytes image = disk_image(1);
    put("ONE.DSK", image);
    std::vector<std::string> args = {"--disk", "1", "ONE.DSK"};
    for (const std::string& a : runner_write_steps(0x10, 3, 2)) args.push_back(a);
    args.insert(args.end(), {"--eject", "1", "--frames", "5"});
    ASSERT_EQ(0, run(args)) << err;
    EXPECT_EQ("", err);
    EXPECT_EQ(with_sector(image, 3, 2, sector_bytes()), get("ONE.DSK"));
    EXPECT_EQ((std::set<std::string>{"DISKIO.VZ", "ONE.DSK"}), contents());

    put("TWO.DSK", image);
    args = {"--disk", "2", "TWO.DSK"};
    for (const std::string& a : runner_write_steps(0x80, 39, 5)) args.push_back(a);
    ASSERT_EQ(0, run(args)) << err;
    EXPECT_EQ("", err);
    EXPECT_EQ(with_sector(image, 39, 5, sector_bytes()), get("TWO.DSK"));
    EXPECT_EQ((std::set<std::string>{"DISKIO.VZ", "ONE.DSK", "TWO.DSK"}), contents());
}

// A snapshot taken while the routine reads the disk again and again, the
// motor running: another run restores it with no disk given (the drive is
// fitted and the disk comes with the snapshot) and comes to the very same
// machine as the run that went on, the disk still read without an error.
TEST_F(DiskRunnerTest, ASnapshotTakenWhileTheMotorRunsRestoresAndGoesOnReading)
{
    put("GAME.DSK", disk_image(2));
    const std::vector<std::string> reading = {"--disk", "1", "GAME.DSK", "--load", "DISKIO.VZ", "--type",
                                              "POKE30862,15:POKE30863,128:X=USR(0)\\n"};
    std::vector<std::string> whole = reading;
    whole.insert(whole.end(), {"--frames", "100", "--save-state", "s.vzs", "--frames", "200", "--save-state", "a.vzs"});
    ASSERT_EQ(0, run(whole)) << err;
    EXPECT_EQ("", err);
    ASSERT_EQ(0, run({"--load-state", "s.vzs", "--frames", "200", "--save-state", "b.vzs"})) << err;
    EXPECT_EQ("", err);
    const Bytes a = get("a.vzs"), b = get("b.vzs");
    EXPECT_EQ(a, b) << "the restored machine went another way";

    auto then = std::make_unique<Snapshot>(), later = std::make_unique<Snapshot>();
    std::string error;
    const Bytes s = get("s.vzs");
    ASSERT_TRUE(snapshot_read(s.data(), s.size(), *then, error)) << error;
    ASSERT_TRUE(snapshot_read(b.data(), b.size(), *later, error)) << error;
    const auto word = [](const Snapshot& snap, uint16_t at) {
        return snap.ram[at - snapshot_ram_start] | snap.ram[at + 1 - snapshot_ram_start] << 8;
    };
    EXPECT_GT(word(*later, disk_routine::passes) * 65536 + word(*later, disk_routine::sum),
              word(*then, disk_routine::passes) * 65536 + word(*then, disk_routine::sum))
        << "nothing was read after the restore";
    EXPECT_EQ(0, word(*later, disk_routine::errors));
    ASSERT_EQ(1u, later->expansions.size());
    EXPECT_EQ(0, std::memcmp(later->expansions[0].tag, "DISK", 4));
}

} // namespace

#endif
