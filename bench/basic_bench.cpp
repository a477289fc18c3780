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

#include "display.h"
#include "frame.h"
#include "machine.h"
#include "tallix_rom.h"
#include "typing.h"

namespace {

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
    const uint8_t* row = vzcontext.video_ram + 32 * r;
    return row[0] == static_cast<uint8_t>(0x40 | (c & 0x3F)) && row[1] == 0x60;
}

void frame()
{
    CpuExec(vz_frame_cycles);
    emu_vkey_step();
}

// Types the text and runs until it has been typed.
bool type(const std::string& text)
{
    if (!emu_vkey_type(text.data(), text.size())) return false;
    for (int i = 0; i < 50 * 600 && emu_vkey_busy(); ++i) frame();
    return !emu_vkey_busy();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<uint8_t> rom(tallix_rom_2_1, tallix_rom_2_1 + 16384);
    if (argc > 1) {
        std::ifstream in(argv[1], std::ios::binary);
        rom.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (rom.size() != 16384) {
            std::fprintf(stderr, "%s: not a 16,384-byte ROM image\n", argv[1]);
            return 1;
        }
    }
    emu_init(fontrom.data(), rom.data());
    for (int i = 0; i < 100; ++i) frame();
    double total = 0;
    for (const Benchmark& b : BENCHMARKS) {
        // After CLS, READY is on row 0 and RUN on row 1; the program prints S
        // on row 2 and E on row 3.
        if (!type(std::string("NEW\n") + b.program + "CLS\nRUN\n")) {
            std::printf("%s  could not be typed\n", b.name);
            return 1;
        }
        long started = -1, frames = 0;
        const long limit = 50L * 60 * 30;
        for (; frames < limit && !row_is(3, 'E'); ++frames) {
            if (started < 0 && row_is(2, 'S')) started = frames;
            frame();
        }
        if (started < 0 || frames == limit) {
            std::printf("%s  did not finish (row 2..4: %.32s)\n", b.name,
                        reinterpret_cast<const char*>(vzcontext.video_ram + 64));
            return 1;
        }
        const double seconds = static_cast<double>(frames - started) / 50.0;
        total += seconds;
        std::printf("%s  %6.2f s emulated\n", b.name, seconds);
    }
    std::printf("total %6.2f s emulated (BM1-BM8, STR, AHL)\n", total);
    return 0;
}
