// The runner's --save-state and --load-state end to end through the built
// program: a snapshot taken while a program runs goes on to the same screen
// in another run, on either build of our BASIC, and one taken with a user's
// ROM needs that ROM.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine.h"
#include "tallix_rom.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

#ifdef TALLIX_PROGRAM

namespace {

// Runs the runner in `dir` with `args`; standard output and error kept.
struct RunResult {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

RunResult run_runner(const fs::path& dir, const std::vector<std::string>& args)
{
    std::string cmd = "cd '" + dir.string() + "' && '" TALLIX_PROGRAM "' --headless";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " > out.txt 2> err.txt";
    RunResult r;
    const int status = std::system(cmd.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir / "out.txt");
    r.err = slurp(dir / "err.txt");
    return r;
}

} // namespace

// The runner's steps: a snapshot taken while a program runs, restored by
// another run, goes on to the same screen; one taken on the fast build runs
// on it; one taken with a user's ROM needs that ROM.
TEST(SnapshotRunnerTest, SaveAndLoadStateSteps)
{
    const fs::path dir = temp_folder("runner");
    const std::vector<std::string> program = {
        "--frames", "100", "--type", "10 FORI=1TO2000:PRINTI;:SOUND1+IAND15,1:NEXT\\nRUN\\n", "--frames", "37"};
    std::vector<std::string> whole = program;
    whole.insert(whole.end(), {"--save-state", "a.vzs", "--frames", "150", "--screen-text", "-"});
    const RunResult first = run_runner(dir, whole);
    ASSERT_EQ(0, first.status) << first.err;
    const RunResult second = run_runner(dir, {"--load-state", "a.vzs", "--frames", "150", "--screen-text", "-"});
    ASSERT_EQ(0, second.status) << second.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ("", second.err);
    // --load restores a snapshot as a drop does, told apart by its content.
    fs::copy_file(dir / "a.vzs", dir / "a.state");
    const RunResult loaded = run_runner(dir, {"--load", "a.state", "--frames", "150", "--screen-text", "-"});
    ASSERT_EQ(0, loaded.status) << loaded.err;
    EXPECT_EQ(first.out, loaded.out);
    EXPECT_EQ("", loaded.err);

    std::vector<std::string> fast = {"--basic-speed", "fast"};
    fast.insert(fast.end(), program.begin(), program.end());
    fast.insert(fast.end(), {"--save-state", "fast.vzs", "--frames", "50", "--screen-text", "-"});
    const RunResult on_fast = run_runner(dir, fast);
    ASSERT_EQ(0, on_fast.status) << on_fast.err;
    const RunResult fast_again = run_runner(dir, {"--load-state", "fast.vzs", "--frames", "50", "--screen-text", "-"});
    EXPECT_EQ(0, fast_again.status) << fast_again.err;
    EXPECT_EQ(on_fast.out, fast_again.out);

    Bytes mine(tallix_rom_2_1, tallix_rom_2_1 + vz_rom_size);
    mine[0x3FFF] ^= 0xFF;
    write_bytes(dir / "mine.rom", mine);
    ASSERT_EQ(0, run_runner(dir, {"--rom", "mine.rom", "--frames", "100", "--save-state", "mine.vzs"}).status);
    const RunResult refused = run_runner(dir, {"--load-state", "mine.vzs", "--screen-text", "-"});
    EXPECT_EQ(2, refused.status);
    EXPECT_EQ("tallix: mine.vzs: not restored: taken with the ROM file mine.rom (SHA-256 ",
              refused.err.substr(0, 74));
    EXPECT_EQ(1, std::count(refused.err.begin(), refused.err.end(), '\n')) << refused.err;
    EXPECT_EQ("", refused.out);
    EXPECT_EQ(0, run_runner(dir, {"--rom", "mine.rom", "--load-state", "mine.vzs"}).status);
    fs::remove_all(dir);
}

#endif // TALLIX_PROGRAM
