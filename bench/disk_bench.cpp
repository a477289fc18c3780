// Disk benchmark: the host's time for each emulated second of the machine
// reading a whole disk through the controller, sector by sector in order,
// with the tests' Z80 routines (tests/disk/disk_routines.asm: every cell
// polled at port 0x12 and shifted in at 0x11, as the machine's software
// reads), beside the same machine and routine without the drive (its ports
// unanswered, so the routine spins through the same kinds of instructions
// finding nothing). Frames are run as the headless runner runs them. The
// drive's cost is the difference, given as a share of the host's time when
// the machine runs at its own speed (an emulated second a second); the aim
// is under 5%. It is also given against the routine spinning without the
// drive, which never waits for a pulse. Time is the process's processor
// time; short passes alternate, and the figures are medians, so that a busy
// host disturbs them as little as it can.
//   disk_bench [frames a pass] [pairs of passes]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disk_controller.h"
#include "disk_fs.h"
#include "host.h"
#include "vz_machine.h"

namespace {

constexpr uint16_t routines_at = 0x8000;
constexpr uint16_t read_disk = 0x800F, errors = 0x804C, passes = 0x804E, track = 0x8041;

uint8_t rom[vz_rom_size];
std::vector<uint8_t> routines;
std::vector<uint8_t> disk;
VzMachine machine;
VzSilentHost host;

// The disk read: 72 KB of programs on it.
std::vector<uint8_t> full_disk()
{
    std::vector<DiskFsFile> files;
    for (int i = 0; i < 4; ++i) {
        DiskFsFile f;
        f.type = i % 2 ? 'B' : 'T';
        f.name = "PART" + std::to_string(i);
        f.start = 0x7AE9;
        for (size_t k = 0; k < 18000; ++k) f.bytes.push_back(static_cast<uint8_t>(k * 7 + i));
        files.push_back(std::move(f));
    }
    std::vector<uint8_t> d;
    std::string error;
    if (!disk_fs_build_disk(files, d, error)) {
        std::fprintf(stderr, "disk_bench: %s\n", error.c_str());
        std::exit(1);
    }
    return d;
}

void start(bool drive)
{
    VzConfig config;
    config.rom = rom;
    if (drive) config.expansions[0] = {&disk_controller, nullptr};
    vz_power_on(machine, config);
    if (drive) disk_insert(machine, 0, disk);
    std::memcpy(machine.board.memory + routines_at, routines.data(), routines.size());
    machine.board.cpu.pc = read_disk;
    machine.board.cpu.regs.word[6] = 0xF000; // SP
}

// Host seconds for each emulated second, over `frames` frames from where the
// machine stands.
double host_per_emulated(long frames)
{
    const uint64_t ticks = machine.clock.ticks;
    const std::clock_t begin = std::clock();
    for (long i = 0; i < frames; ++i) vz_run_frame(machine, host);
    const double host_seconds = static_cast<double>(std::clock() - begin) / CLOCKS_PER_SEC;
    return host_seconds / (static_cast<double>(machine.clock.ticks - ticks) / vz_cycles_per_second);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

unsigned word(uint16_t a) { return machine.board.memory[a] | machine.board.memory[a + 1] << 8; }

} // namespace

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? std::atol(argv[1]) : 500;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 41;
    if (frames <= 0 || pairs <= 0) {
        std::fprintf(stderr, "usage: disk_bench [frames a pass] [pairs of passes]\n");
        return 2;
    }
    std::ifstream in(DISK_ROUTINES, std::ios::binary);
    routines.assign(std::istreambuf_iterator<char>(in), {});
    if (routines.size() < 0x100) {
        std::fprintf(stderr, "disk_bench: cannot read %s\n", DISK_ROUTINES);
        return 1;
    }
    std::memset(rom, 0x76, sizeof rom);
    disk = full_disk();

    // One whole disk read through, timed, and checked.
    start(true);
    const std::clock_t begin = std::clock();
    long whole = 0;
    while (word(passes) == 0 && whole < 100000) {
        vz_run_frame(machine, host);
        ++whole;
    }
    const double whole_seconds = static_cast<double>(std::clock() - begin) / CLOCKS_PER_SEC;
    std::printf("disk: a whole disk (640 sectors) read in %.1f emulated seconds (%ld frames), %.2f s of the host's, "
                "%u sectors unreadable\n",
                static_cast<double>(whole) / 50.0, whole, whole_seconds, word(errors));

    // Passes in pairs, each machine going on from where its last pass ended.
    std::vector<double> with, without, ratio;
    static VzMachine reading, idle;
    start(true);
    reading = machine;
    start(false);
    idle = machine;
    for (int p = 0; p < pairs; ++p) {
        machine = idle;
        const double a = host_per_emulated(frames);
        idle = machine;
        machine = reading;
        const double b = host_per_emulated(frames);
        reading = machine;
        without.push_back(a);
        with.push_back(b);
        ratio.push_back(b / a);
    }
    machine = reading;
    const double cost = median(with) - median(without);
    std::printf("disk: %.2f ms of the host's time an emulated second reading the disk, %.2f ms for the routine "
                "without the drive (medians of %d pairs of %ld-frame passes, reading on to track %d): the drive "
                "costs %.2f ms an emulated second, %.3f%% of the host's time at the machine's own speed "
                "(%.0f%% over the routine spinning without it)\n",
                1000 * median(with), 1000 * median(without), pairs, frames, machine.board.memory[track], 1000 * cost,
                100 * cost, 100 * (median(ratio) - 1));
    return 0;
}
