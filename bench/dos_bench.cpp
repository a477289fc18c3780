// Tallix DOS benchmark, on the session the window and the runner use, with
// the disk drives fitted. The disk's own speed is the hardware's, so most
// figures are in emulated seconds, with the host's time beside them:
//  - BASIC's statements with and without the DOS, on both builds of Tallix
//    BASIC: the DOS's RST 10 hook sees the start of every statement, and
//    what that adds is given in cycles a statement and as a share of the
//    loop's time;
//  - INIT of a blank disk (the machine's DOS took two to three minutes);
//  - DIR of a disk of 30 files;
//  - LOAD of a 16 KB program, from RETURN to READY, beside what the
//    disk's rotation and interleave allow;
//  - a data file of 100 records written and read back.
//   dos_bench
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "disk_controller.h"
#include "disk_format.h"
#include "disk_fs.h"
#include "session.h"

namespace {

class BenchHost final : public SessionHost {};

BenchHost host;

struct Timed {
    double emulated = 0, host = 0; // seconds
    bool finished = false;
};

// Types `line` and runs the machine until BASIC waits for a command again,
// for at most `limit` emulated seconds.
Timed run_line(Session& s, const std::string& line, double limit = 600)
{
    Timed t;
    if (!emu_vkey_type(s.machine(), line.data(), line.size())) return t;
    while (emu_vkey_busy(s.machine())) s.run_frame(host, nullptr);
    const uint64_t from = s.machine().clock.ticks;
    const std::clock_t begin = std::clock();
    const long frames = static_cast<long>(limit * 50);
    for (long i = 0; i < frames && !(t.finished = emu_at_command_prompt(s.machine())); ++i) s.run_frame(host, nullptr);
    t.emulated = double(s.machine().clock.ticks - from) / 3549000.0;
    t.host = double(std::clock() - begin) / CLOCKS_PER_SEC;
    return t;
}

void boot(Session& s, bool fast, bool drives)
{
    s.fit_disk_drives(drives);
    s.power_on(Session::builtin_rom(fast));
    for (int i = 0; i < 100; ++i) s.run_frame(host, nullptr);
}

bool insert(Session& s, const std::vector<DiskFsFile>& files)
{
    std::vector<uint8_t> disk;
    std::string error;
    if (!disk_fs_build_disk(files, disk, error) || !disk_insert(s.machine(), 0, std::move(disk))) {
        std::fprintf(stderr, "dos_bench: cannot build the disk: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool screen_shows(const Session& s, const std::string& text) { return s.screen_text().find(text) != std::string::npos; }

} // namespace

int main()
{
    Session session;

    // Statements: three a turn, 5,000 turns.
    const int statements = 3 * 5000;
    const char* loop = "10 FOR I%=1 TO 5000:A=A+1:POKE 28672,65:NEXT\n";
    std::printf("BASIC statements, 5,000 turns of FOR I%%=1 TO 5000:A=A+1:POKE 28672,65:NEXT\n");
    for (bool fast : {false, true}) {
        double plain = 0, with = 0;
        for (bool drives : {false, true}) {
            boot(session, fast, drives);
            run_line(session, loop);
            const Timed t = run_line(session, "RUN\n");
            (drives ? with : plain) = t.emulated;
        }
        std::printf("  %-6s  without the DOS %6.2f s, with it %6.2f s: %+.1f%%, %.0f cycles a statement\n",
                    fast ? "fast" : "paced", plain, with, 100 * (with - plain) / plain,
                    (with - plain) * 3549000.0 / statements);
    }

    boot(session, false, true);
    std::vector<uint8_t> blank = disk_blank(false);
    disk_insert(session.machine(), 0, blank);
    const Timed init = run_line(session, "INIT\n");
    std::printf("INIT of a blank disk: %.1f emulated s (%.2f s of the host's)%s\n", init.emulated, init.host,
                init.finished && !screen_shows(session, "?") ? "" : ": FAILED");

    std::vector<DiskFsFile> files;
    for (int i = 0; i < 30; ++i) {
        DiskFsFile f;
        f.type = 'B';
        f.name = "FILE" + std::to_string(i);
        f.start = 0xC000;
        f.bytes.assign(500, uint8_t(i));
        files.push_back(f);
    }
    boot(session, false, true);
    if (!insert(session, files)) return 1;
    const Timed dir = run_line(session, "DIR\n");
    std::printf("DIR of 30 files: %.2f emulated s (%.3f s of the host's)\n", dir.emulated, dir.host);

    // LOAD of a 16 KB program: a BASIC program of 16,384 bytes, lines of
    // REM text linked from 0x7AE9 up to its closing 00 00.
    DiskFsFile big;
    big.type = 'T';
    big.name = "BIG";
    big.start = 0x7AE9;
    for (unsigned line = 1; big.bytes.size() < 16384 - 2; ++line) {
        const size_t room = 16384 - 2 - big.bytes.size();
        const size_t text = room >= 2 * 60 ? 55 : room - 5; // 4 bytes of link and number, the text, its 0
        const unsigned next = 0x7AE9 + unsigned(big.bytes.size() + 4 + text + 1);
        for (unsigned b : {next & 0xFF, next >> 8, line & 0xFF, line >> 8}) big.bytes.push_back(uint8_t(b));
        big.bytes.push_back(0x93); // REM
        for (size_t i = 1; i < text; ++i) big.bytes.push_back(uint8_t('A' + i % 26));
        big.bytes.push_back(0);
    }
    big.bytes.push_back(0);
    big.bytes.push_back(0);
    boot(session, false, true);
    if (!insert(session, {big})) return 1;
    const Timed load = run_line(session, "LOAD\"BIG\"\n");
    const bool loaded = load.finished && !screen_shows(session, "?") &&
                        session.machine().board.memory[0x78F9] == uint8_t(0x7AE9 + 16384) &&
                        session.machine().board.memory[0x78FA] == uint8_t((0x7AE9 + 16384) >> 8);
    // What the disk allows: a file's sectors follow each other three slots
    // apart (a slot is a record of 154 bytes), so a track's 16 are read in
    // two turns and 14 slots from its first; the next track's first sector
    // is on average half a turn away once the head has stepped (two
    // half-steps of 10 ms and 20 ms to settle); before all that the
    // directory sector and the first sector are on average half a turn
    // away each, after the motor's 50 ms.
    const double turn = double(disk_revolution_cycles) / 3549000.0;
    const double slot = double(disk_record_bytes * 8 * disk_cell_cycles) / 3549000.0;
    const int sectors = int((16384 + disk_fs_data_per_sector - 1) / disk_fs_data_per_sector);
    const int tracks = sectors / 16, rest = sectors % 16;
    const double step = 0.040;
    const double bound = 0.050 + turn / 2 + step + turn / 2 + tracks * (2 * turn + 14 * slot) +
                         (tracks - (rest ? 0 : 1)) * (step + turn / 2) + (rest ? (rest - 1) * 3 * slot + slot : 0);
    std::printf("LOAD of a 16 KB program (%d sectors): %.1f emulated s (%.2f s of the host's)%s; the disk's\n"
                "  rotation and interleave allow about %.1f s (a turn %.3f s, a sector three slots of %.1f ms)\n",
                sectors, load.emulated, load.host, loaded ? "" : ": FAILED", bound, turn, 1000 * slot);

    // Data files: a program writing 100 records of two numbers, and one
    // reading them back.
    boot(session, false, true);
    if (!insert(session, {})) return 1;
    run_line(session, "10 OPEN\"SCORES\",1:FORI=1TO100:PR#\"SCORES\",I,I*I:NEXT\n");
    run_line(session, "20 CLOSE\"SCORES\"\n");
    const Timed written = run_line(session, "RUN\n");
    run_line(session, "10 OPEN\"SCORES\",0:FORI=1TO100:IN#\"SCORES\",A,B:NEXT\n");
    const Timed read = run_line(session, "RUN\n");
    std::printf("100 records written with PR#: %.1f emulated s, read with IN#: %.1f s%s\n", written.emulated,
                read.emulated, written.finished && read.finished && !screen_shows(session, "?") ? "" : ": FAILED");
    return 0;
}
