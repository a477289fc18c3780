// Snapshot benchmark: how long taking a snapshot and restoring one take, and
// how large they are, for a machine at the BASIC prompt and for one with a
// long tape recording in play (the largest kind of snapshot). Restoring is
// reading and checking the file (CRC-32 included) and putting it into the
// machine; a window does either between two frames.
//   snapshot_bench [passes]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host.h"
#include "snapshot.h"
#include "tallix_rom.h"
#include "tape_decode.h"
#include "vz_machine.h"

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

VzMachine machine;
VzSilentHost host;

void frames(int n)
{
    for (int i = 0; i < n; ++i) vz_run_frame(machine, host);
}

void measure(const char* what, int passes)
{
    const SnapshotRom rom = snapshot_rom(tallix_rom_2_1, true, "Tallix BASIC 2.1");
    std::vector<uint8_t> file;
    auto s = std::make_unique<Snapshot>();
    double save_best = 1e18, restore_best = 1e18;
    for (int i = 0; i < passes; ++i) {
        const auto t0 = Clock::now();
        file = snapshot_write(machine, rom, "TAPE.WAV");
        const auto t1 = Clock::now();
        std::string error;
        if (!snapshot_read(file.data(), file.size(), *s, error)) {
            std::fprintf(stderr, "snapshot_bench: %s\n", error.c_str());
            std::exit(1);
        }
        if (!snapshot_apply(machine, *s, tallix_rom_2_1, CommandPrompt{}, error)) {
            std::fprintf(stderr, "snapshot_bench: %s\n", error.c_str());
            std::exit(1);
        }
        const auto t2 = Clock::now();
        save_best = std::min(save_best, micros(t1 - t0));
        restore_best = std::min(restore_best, micros(t2 - t1));
    }
    std::printf("%-34s %9zu bytes  save %8.0f us  restore %8.0f us  (best of %d)\n", what, file.size(), save_best,
                restore_best, passes);
}

} // namespace

int main(int argc, char** argv)
{
    const int passes = argc > 1 ? std::atoi(argv[1]) : 20;
    if (passes <= 0) {
        std::fprintf(stderr, "usage: snapshot_bench [passes]\n");
        return 2;
    }
    VzConfig config;
    config.rom = tallix_rom_2_1;
    vz_power_on(machine, config);
    frames(100);
    measure("at the BASIC prompt", passes);

    // Thirty minutes of recording at 96,000 samples a second: a square wave
    // standing in for a tape (its content does not matter here).
    TapeLevels levels;
    levels.rate = 96000;
    for (uint64_t i = 0; i < uint64_t{96000} * 1800; ++i) levels.push((i / 40) & 1);
    emu_drop_recording(machine, std::move(levels), TapeScan{});
    frames(10);
    measure("with a 30-minute recording in play", passes);
    return 0;
}
