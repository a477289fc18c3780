// Tallix BASIC benchmark: the classic PCW BASIC benchmarks typed into our
// ROM on the emulated machine, each timed in emulated seconds from the "S"
// it prints at its start to the "E" at its end (frames / 50), one of our own
// for strings and one of the Ahl kind (SQR, ^ and RND in loops).
//   basic_bench [ROM.bin]   (another 16 KB ROM image, to compare builds)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host.h"
#include "tallix_rom.h"
#include "vz_machine.h"

namespace {

VzMachine machine;
VzSilentHost host;

struct Benchmark {
    const char* name;
    const char* program;
};

const Benchmark BENCHMARKS[] = {
    {"BM1", "100 PRINT \"S\"\n200 FOR K=1 TO 1000\n300 NEXT K\n700 PRINT \"E\"\n800 END\n"},
    {"BM2", "100 PRINT \"S\"\n200 K=0\n300 K=K+1\n500 IF K<1000 THEN 300\n700 PRINT \"E\"\n800 END\n"},
    {"BM3",
     "100 PRINT \"S\"\n200 K=0\n300 K=K+1\n400 A=K/K*K+K-K\n500 IF K<1000 THEN 300\n700 PRINT \"E\"\n800 END\n"},
    {"BM4",
     "100 PRINT \"S\"\n200 K=0\n300 K=K+1\n400 A=K/2*3+4-5\n500 IF K<1000 THEN 300\n700 PRINT \"E\"\n800 END\n"},
    {"BM5",
     "100 PRINT \"S\"\n200 K=0\n300 K=K+1\n400 A=K/2*3+4-5\n410 GOSUB 820\n500 IF K<1000 THEN 300\n"
     "700 PRINT \"E\"\n800 END\n820 RETURN\n"},
    {"BM6",
     "100 PRINT \"S\"\n200 K=0\n250 DIM M(5)\n300 K=K+1\n400 A=K/2*3+4-5\n410 GOSUB 820\n420 FOR L=1 TO 5\n"
     "430 NEXT L\n500 IF K<1000 THEN 300\n700 PRINT \"E\"\n800 END\n820 RETURN\n"},
    {"BM7",
     "100 PRINT \"S\"\n200 K=0\n250 DIM M(5)\n300 K=K+1\n400 A=K/2*3+4-5\n410 GOSUB 820\n420 FOR L=1 TO 5\n"
     "425 M(L)=A\n430 NEXT L\n500 IF K<1000 THEN 300\n700 PRINT \"E\"\n800 END\n820 RETURN\n"},
    {"BM8",
     "100 PRINT \"S\"\n200 K=0\n300 K=K+1\n330 A=K^2\n340 B=LOG(K)\n350 C=SIN(K)\n500 IF K<1000 THEN 300\n"
     "700 PRINT \"E\"\n800 END\n"},
    // Strings (ours, not a PCW one): building, slicing and comparing strings
    // in the 50 bytes of string space a reset leaves, so garbage is
    // collected every few rounds.
    {"STR",
     "100 PRINT \"S\"\n200 FOR K=1 TO 500\n300 A$=STR$(K)+\"ABCDEFGHIJ\"\n"
     "310 B$=MID$(A$,3,5)+LEFT$(A$,2)+RIGHT$(A$,3)\n320 IF B$<A$ THEN C=C+1\n330 NEXT K\n"
     "700 PRINT \"E\"\n800 END\n"},
    // The Ahl kind: square roots, powers and random numbers in loops.
    {"AHL",
     "100 PRINT \"S\"\n200 FOR N=1 TO 100:A=N\n300 FOR I=1 TO 10:A=SQR(A):R=R+RND(0):NEXT I\n"
     "400 FOR I=1 TO 10:A=A^2:R=R+RND(0):NEXT I\n500 S=S+A:NEXT N\n700 PRINT \"E\"\n800 END\n"},
};

// Screen row r starts with the letter c in the normal look, alone.
bool row_is(int r, char c)
{
    const uint8_t* row = machine.board.video_ram + 32 * r;
    return row[0] == static_cast<uint8_t>(0x40 | (c & 0x3F)) && row[1] == 0x60;
}

void frame() { vz_run_frame(machine, host); }

// Types the text and runs until it has been typed.
bool type(const std::string& text)
{
    if (!emu_vkey_type(machine, text.data(), text.size())) return false;
    for (int i = 0; i < 50 * 600 && emu_vkey_busy(machine); ++i) frame();
    return !emu_vkey_busy(machine);
}

// Runs one benchmark on the machine as it stands (booted); its emulated
// seconds, or -1 when it could not be typed or did not finish.
double run(const Benchmark& b)
{
    // After CLS, READY is on row 0 and RUN on row 1; the program prints S
    // on row 2 and E on row 3.
    if (!type(std::string("NEW\n") + b.program + "CLS\nRUN\n")) return -1;
    long started = -1, frames = 0;
    const long limit = 50L * 60 * 30;
    for (; frames < limit && !row_is(3, 'E'); ++frames) {
        if (started < 0 && row_is(2, 'S')) started = frames;
        frame();
    }
    if (started < 0 || frames == limit) return -1;
    return static_cast<double>(frames - started) / 50.0;
}

// Every benchmark on one ROM image, booted afresh.
std::vector<double> run_all(const uint8_t* rom)
{
    VzConfig config;
    config.rom = rom;
    vz_power_on(machine, config);
    for (int i = 0; i < 100; ++i) frame();
    std::vector<double> seconds;
    for (const Benchmark& b : BENCHMARKS) seconds.push_back(run(b));
    return seconds;
}

// The BASIC family the machine's own descends from (its 4-byte-float
// interpreter at the machine's clock): what the paced build aims at. The
// Ahl-style figure is an estimate, not a timing: that family works out SQR
// and ^ as EXP(LOG), and BM8 gives about 11 ms for each of LOG, EXP and SIN
// at this clock, so each pass of its loops takes about 27 ms and the
// program about 55.6 s.
double family_seconds(const char* name)
{
    const struct {
        const char* name;
        double seconds;
    } family[] = {{"BM1", 0.96},  {"BM2", 5.57},  {"BM3", 11.93}, {"BM4", 12.64}, {"BM5", 13.62},
                  {"BM6", 20.84}, {"BM7", 29.95}, {"BM8", 54.48}, {"AHL", 55.6}};
    for (const auto& f : family)
        if (std::strcmp(f.name, name) == 0) return f.seconds;
    return 0;
}

void print_time(double seconds, double family)
{
    if (seconds < 0)
        std::printf("   did not finish     ");
    else if (family > 0)
        std::printf("  %7.2f s  %5.2f x", seconds, seconds / family);
    else
        std::printf("  %7.2f s         ", seconds);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        // Another ROM image, alone.
        std::ifstream in(argv[1], std::ios::binary);
        const std::vector<uint8_t> rom{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (rom.size() != 16384) {
            std::fprintf(stderr, "%s: not a 16,384-byte ROM image\n", argv[1]);
            return 1;
        }
        const std::vector<double> seconds = run_all(rom.data());
        for (size_t i = 0; i < seconds.size(); ++i) {
            std::printf("%-4s", BENCHMARKS[i].name);
            print_time(seconds[i], family_seconds(BENCHMARKS[i].name));
            std::printf("\n");
        }
        return 0;
    }
    const std::vector<double> paced = run_all(tallix_rom_2_1), fast = run_all(tallix_rom_2_1_fast);
    std::printf("Tallix BASIC, emulated seconds from RUN to the end (x: against the family's time)\n");
    std::printf("      family       paced build           fast build\n");
    bool finished = true;
    for (size_t i = 0; i < paced.size(); ++i) {
        const double family = family_seconds(BENCHMARKS[i].name);
        if (family > 0)
            std::printf("%-4s %6.2f s%s", BENCHMARKS[i].name, family,
                        std::strcmp(BENCHMARKS[i].name, "AHL") == 0 ? "~" : " ");
        else
            std::printf("%-4s   -      ", BENCHMARKS[i].name);
        print_time(paced[i], family);
        print_time(fast[i], family);
        std::printf("\n");
        finished = finished && paced[i] >= 0 && fast[i] >= 0;
    }
    std::printf("(~ an estimate from the family's structure, not a timing)\n");
    return finished ? 0 : 1;
}
