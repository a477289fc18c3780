// Tallix BASIC benchmark: programs typed into our ROM on the emulated machine
// and timed in emulated time, never the host's.
//  - Demos timed on the machine by one of its users in 1986, each with a
//    stopwatch between two SOUND 10,1 beeps (from the start of the first to
//    the start of the second); here from the speaker's first edge of each
//    beep, to the cycle. These are what the paced build aims at.
//  - A game's "10 seconds" timer (INKEY$ in a loop), between beeps as well.
//  - The classic PCW BASIC benchmarks, one of our own for strings, one for
//    floating-point work and one of the Ahl kind (SQR, ^ and RND in loops),
//    each from the "S" it prints at its start to the "E" at its end (frames /
//    50), against the times of the BASIC family the machine's own descends
//    from: a second reference, not the target.
//   basic_bench [ROM.bin]   (another 16 KB ROM image, to compare builds)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host.h"
#include "speaker.h"
#include "tallix_rom.h"
#include "vz_machine.h"

namespace {

VzMachine machine;

enum class Timing {
    beeps,   // from the first beep's start to the second one's
    letters, // from the "S" on the screen to the "E"
};

struct Benchmark {
    const char* name;
    Timing timing;
    double reference; // seconds, 0 when there is none
    const char* program;
};

// The game's timer as it ran in the game (GAME): THEN jumps to the NEXT over
// the game's other lines, which the jump searches through every turn. The
// game's own lines are not at hand; 31 remarks stand for them, as many as
// make the loop take the 9.0 s the game's timer took with Tallix BASIC
// paced to the family's speed (10 s on the machine). The one-line and the
// short two-line shape (INKEY$, INKEY$2) are printed beside it.
std::string game_timer(int filler)
{
    std::string p = "5 FOR D=1 TO 300:NEXT:Y$=INKEY$\n10 SOUND 10,1\n20 FOR T=1 TO 1301\n"
                    "30 Y$=INKEY$:IF Y$=\"\" THEN 1000\n40 GOTO 1010\n";
    for (int i = 0; i < filler; ++i) p += std::to_string(41 + i) + " REM THE GAME\n";
    return p + "1000 NEXT T\n1010 SOUND 10,1\n";
}
const std::string GAME_TIMER = game_timer(31);

// Timed on the machine, stopwatch between the beeps, after MODE(1). The
// inner lines are indented as the user typed them (3 and 6 spaces stored
// after the line number's own).
const Benchmark MACHINE[] = {
    {"SET", Timing::beeps, 57.6,
     "10 MODE(1)\n20 SOUND 10,1\n30 FOR V=0 TO 63 ::REM STEP ACROSS COLUMNS\n"
     "40    FOR H=0 TO 127 ::REM STEP ACROSS ROWS\n50       SET(H,V) ::REM LIGHT SCREEN\n"
     "60    NEXT H\n70 NEXT V\n80 SOUND 10,1\n"},
    {"SET%", Timing::beeps, 43.7,
     "10 MODE(1)\n20 SOUND 10,1\n30 FOR V%=0 TO 63\n40    FOR H%=0 TO 127\n50       SET (H%,V%)\n"
     "60    NEXT H%\n70 NEXT V%\n80 SOUND 10,1\n"},
    {"POKE", Timing::beeps, 11.4,
     "10 MODE(1)\n20 SOUND 10,1\n30 FOR I=28672 TO 30719\n40    POKE I,170\n50 NEXT I\n60 SOUND 10,1\n"},
    {"POKE%", Timing::beeps, 8.8,
     "10 MODE(1)\n20 SOUND 10,1\n30 FOR I%=28672 TO 30719\n40    POKE I%,170\n50 NEXT I%\n60 SOUND 10,1\n"},
    {"POKEV%", Timing::beeps, 9.0,
     "10 MODE(1)\n20 ST%=28672:EN%=ST%+2047:V%=170\n30 SOUND 10,1\n40 FOR I%=ST% TO EN%\n"
     "50    POKE I%,V%\n60 NEXT I%\n70 SOUND 10,1\n"},
    // A game's "10 seconds": 1,301 turns of its key test, while no key is
    // pressed, in the two shapes it may have had: the loop on one line with
    // NEXT after THEN, or THEN jumping to the NEXT's line (as the machine's
    // programs jump, through the lines before it). Before the first beep
    // the RETURN of RUN is let go and read.
    {"INKEY$", Timing::beeps, 10.0,
     "5 FOR D=1 TO 300:NEXT:Y$=INKEY$\n10 SOUND 10,1\n20 FOR T=1 TO 1301:Y$=INKEY$:IF Y$=\"\" THEN NEXT\n"
     "30 SOUND 10,1\n"},
    {"INKEY$2", Timing::beeps, 10.0,
     "5 FOR D=1 TO 300:NEXT:Y$=INKEY$\n10 SOUND 10,1\n20 FOR T=1 TO 1301\n30 Y$=INKEY$:IF Y$=\"\" THEN 50\n"
     "40 GOTO 60\n50 NEXT T\n60 SOUND 10,1\n"},
    {"GAME", Timing::beeps, 10.0, GAME_TIMER.c_str()},
};

// The BASIC family the machine's own descends from (its 4-byte-float
// interpreter at the machine's clock). The Ahl-style figure is an estimate,
// not a timing: that family works out SQR and ^ as EXP(LOG), and BM8 gives
// about 11 ms for each of LOG, EXP and SIN at this clock, so each pass of its
// loops takes about 27 ms and the program about 55.6 s.
const Benchmark FAMILY[] = {
    {"BM1", Timing::letters, 0.96, "100 PRINT \"S\"\n200 FOR K=1 TO 1000\n300 NEXT K\n700 PRINT \"E\"\n800 END\n"},
    {"BM2", Timing::letters, 5.57,
     "100 PRINT \"S\"\n200 K=0\n300 K=K+1\n500 IF K<1000 THEN 300\n700 PRINT \"E\"\n800 END\n"},
    {"BM3", Timing::letters, 11.93,
     "100 PRINT \"S\"\n200 K=0\n300 K=K+1\n400 A=K/K*K+K-K\n500 IF K<1000 THEN 300\n700 PRINT \"E\"\n800 END\n"},
    {"BM4", Timing::letters, 12.64,
     "100 PRINT \"S\"\n200 K=0\n300 K=K+1\n400 A=K/2*3+4-5\n500 IF K<1000 THEN 300\n700 PRINT \"E\"\n800 END\n"},
    {"BM5", Timing::letters, 13.62,
     "100 PRINT \"S\"\n200 K=0\n300 K=K+1\n400 A=K/2*3+4-5\n410 GOSUB 820\n500 IF K<1000 THEN 300\n"
     "700 PRINT \"E\"\n800 END\n820 RETURN\n"},
    {"BM6", Timing::letters, 20.84,
     "100 PRINT \"S\"\n200 K=0\n250 DIM M(5)\n300 K=K+1\n400 A=K/2*3+4-5\n410 GOSUB 820\n420 FOR L=1 TO 5\n"
     "430 NEXT L\n500 IF K<1000 THEN 300\n700 PRINT \"E\"\n800 END\n820 RETURN\n"},
    {"BM7", Timing::letters, 29.95,
     "100 PRINT \"S\"\n200 K=0\n250 DIM M(5)\n300 K=K+1\n400 A=K/2*3+4-5\n410 GOSUB 820\n420 FOR L=1 TO 5\n"
     "425 M(L)=A\n430 NEXT L\n500 IF K<1000 THEN 300\n700 PRINT \"E\"\n800 END\n820 RETURN\n"},
    {"BM8", Timing::letters, 54.48,
     "100 PRINT \"S\"\n200 K=0\n300 K=K+1\n330 A=K^2\n340 B=LOG(K)\n350 C=SIN(K)\n500 IF K<1000 THEN 300\n"
     "700 PRINT \"E\"\n800 END\n"},
    // Strings (ours, not a PCW one): building, slicing and comparing strings
    // in the 50 bytes of string space a reset leaves, so garbage is
    // collected every few rounds.
    {"STR", Timing::letters, 0,
     "100 PRINT \"S\"\n200 FOR K=1 TO 500\n300 A$=STR$(K)+\"ABCDEFGHIJ\"\n"
     "310 B$=MID$(A$,3,5)+LEFT$(A$,2)+RIGHT$(A$,3)\n320 IF B$<A$ THEN C=C+1\n330 NEXT K\n"
     "700 PRINT \"E\"\n800 END\n"},
    // Floating point (ours): products, sums, quotients, comparisons, ^ and
    // INT on singles, few statements for the work.
    {"FLT", Timing::letters, 0,
     "100 PRINT \"S\"\n200 FOR K=1 TO 300\n300 A=K*1.37+K/3.1-K*K/7.3:B=A^2+A*A*0.5\n"
     "310 C=INT(B/3.3)+INT(A*1.9):IF C>A*B THEN D=D+1\n320 NEXT K\n700 PRINT \"E\"\n800 END\n"},
    // The Ahl kind: square roots, powers and random numbers in loops.
    {"AHL", Timing::letters, 55.6,
     "100 PRINT \"S\"\n200 FOR N=1 TO 100:A=N\n300 FOR I=1 TO 10:A=SQR(A):R=R+RND(0):NEXT I\n"
     "400 FOR I=1 TO 10:A=A^2:R=R+RND(0):NEXT I\n500 S=S+A:NEXT N\n700 PRINT \"E\"\n800 END\n"},
};

// Screen row r starts with the letter c in the normal look, alone.
bool row_is(int r, char c)
{
    const uint8_t* row = machine.board.video_ram + 32 * r;
    return row[0] == static_cast<uint8_t>(0x40 | (c & 0x3F)) && row[1] == 0x60;
}

void frame();

// Types the text and runs until it has been typed.
bool type(const std::string& text)
{
    if (!emu_vkey_type(machine, text.data(), text.size())) return false;
    for (int i = 0; i < 50 * 600 && emu_vkey_busy(machine); ++i) frame();
    return !emu_vkey_busy(machine);
}

// The speaker, heard before every instruction: a beep is a burst of edges,
// none more than 10 ms after the last, that goes on for 50 ms or more
// (SOUND 10,1 lasts an eighth of a second; a key click about a
// millisecond). Its start is the burst's first edge.
class Listener final : public VzHost {
public:
    bool listening = false;
    int level = 0;
    uint64_t burst_start = 0, last_edge = 0;
    bool burst_counted = false;
    int beeps = 0;
    uint64_t beep_at[2] = {0, 0};

    void start(const VzMachine& m)
    {
        listening = true;
        burst_start = 0;
        burst_counted = false;
        beeps = 0;
        beep_at[0] = beep_at[1] = 0;
        level = speaker_level_of(m.board.output_latch);
        last_edge = m.clock.ticks;
    }
    bool tracing() override { return listening; }
    void trace(const VzMachine& m, uint16_t) override
    {
        const int now = speaker_level_of(m.board.output_latch);
        if (now == level) return;
        level = now;
        const uint64_t ticks = m.clock.ticks;
        if (ticks - last_edge > vz_cycles_per_second / 100) {
            burst_start = ticks;
            burst_counted = false;
        }
        last_edge = ticks;
        if (!burst_counted && ticks - burst_start >= vz_cycles_per_second / 20) {
            burst_counted = true;
            if (beeps < 2) beep_at[beeps] = burst_start;
            ++beeps;
        }
    }
} listener;

void frame() { vz_run_frame(machine, listener); }

// Runs one benchmark on the machine as it stands (booted); its emulated
// seconds, or -1 when it could not be typed or did not finish.
double run(const Benchmark& b)
{
    const long limit = 50L * 60 * 30;
    if (b.timing == Timing::beeps) {
        if (!type(std::string("NEW\n") + b.program)) return -1;
        listener.start(machine);
        const bool typed = type("RUN\n");
        long frames = 0;
        for (; typed && frames < limit && listener.beeps < 2; ++frames) frame();
        listener.listening = false;
        for (int i = 0; i < 50; ++i) frame(); // the second beep, and READY
        if (listener.beeps < 2) return -1;
        return static_cast<double>(listener.beep_at[1] - listener.beep_at[0]) / vz_cycles_per_second;
    }
    // After CLS, READY is on row 0 and RUN on row 1; the program prints S
    // on row 2 and E on row 3.
    if (!type(std::string("NEW\n") + b.program + "CLS\nRUN\n")) return -1;
    long started = -1, frames = 0;
    for (; frames < limit && !row_is(3, 'E'); ++frames) {
        if (started < 0 && row_is(2, 'S')) started = frames;
        frame();
    }
    if (started < 0 || frames == limit) return -1;
    return static_cast<double>(frames - started) / 50.0;
}

// Every benchmark of the table on one ROM image, booted afresh.
template <size_t n>
std::vector<double> run_all(const uint8_t* rom, const Benchmark (&table)[n])
{
    VzConfig config;
    config.rom = rom;
    vz_power_on(machine, config);
    for (int i = 0; i < 100; ++i) frame();
    std::vector<double> seconds;
    for (const Benchmark& b : table) seconds.push_back(run(b));
    return seconds;
}

void print_time(double seconds, double reference)
{
    if (seconds < 0)
        std::printf("   did not finish   ");
    else if (reference > 0)
        std::printf("  %7.2f s  %5.2f x", seconds, seconds / reference);
    else
        std::printf("  %7.2f s         ", seconds);
}

// One table: its reference, then each ROM's time and the ratio to it.
template <size_t n>
bool print_table(const Benchmark (&table)[n], const std::vector<const uint8_t*>& roms)
{
    std::vector<std::vector<double>> seconds;
    for (const uint8_t* rom : roms) seconds.push_back(run_all(rom, table));
    bool finished = true;
    for (size_t i = 0; i < n; ++i) {
        const Benchmark& b = table[i];
        if (b.reference > 0)
            std::printf("%-7s %6.2f s%s", b.name, b.reference, std::strcmp(b.name, "AHL") == 0 ? "~" : " ");
        else
            std::printf("%-7s   -      ", b.name);
        for (const auto& s : seconds) {
            print_time(s[i], b.reference);
            finished = finished && s[i] >= 0;
        }
        std::printf("\n");
    }
    return finished;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<const uint8_t*> roms{tallix_rom_2_1, tallix_rom_2_1_fast};
    std::vector<uint8_t> other;
    const char* columns = "paced build            fast build";
    if (argc > 1) {
        // Another ROM image, alone.
        std::ifstream in(argv[1], std::ios::binary);
        other.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (other.size() != 16384) {
            std::fprintf(stderr, "%s: not a 16,384-byte ROM image\n", argv[1]);
            return 1;
        }
        roms = {other.data()};
        columns = argv[1];
    }
    std::printf("Tallix BASIC, emulated seconds (x: against the reference)\n\n");
    std::printf("Timed on the machine in 1986, stopwatch between two beeps (INKEY$: a game's 10 s)\n");
    std::printf("        machine     %s\n", columns);
    bool finished = print_table(MACHINE, roms);
    std::printf("\nFrom the program's S to its E, against the BASIC family the machine's descends from\n");
    std::printf("        family      %s\n", columns);
    finished = print_table(FAMILY, roms) && finished;
    std::printf("(~ an estimate from the family's structure, not a timing)\n");
    return finished ? 0 : 1;
}
