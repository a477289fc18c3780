// Our BASIC ROM driving the machine's devices through the headless runner:
// the speaker (the runner's recording of it), POINT read back after SET and
// RESET, the printer (the runner's printer file), USR and the '&' vector,
// machine code kept above a lowered top of memory, and machine-code programs
// that call the ROM's fixed entry points and start BASIC or go back to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../common/sound_measure.h"
#include "rom_session.h"
#include "z80_code.h"

#ifdef TALLIX_PROGRAM

using RomDeviceSessionsTest = RomSession;

namespace {

// The notes of the runner's speaker recording: stretches of rising zero
// crossings with near-equal spacing, at least `min_cycles` long.
std::vector<sound::Tone> notes(const std::vector<uint8_t>& file, size_t min_cycles)
{
    const sound::Wav wav = sound::read_wav(file);
    EXPECT_TRUE(wav.ok);
    EXPECT_EQ(wav.rate, 96000u);
    return sound::tones(sound::rising_crossings(wav.samples, 0, wav.samples.size(), 256), min_cycles);
}


} // namespace

// SOUND: pitch 4, 16 and 28 are low, middle and high C (the tone routine's
// half-periods 526, 259 and 127), 17 a semitone above middle C, 0 a rest;
// a duration counts eighths of a second. Recorded at 96 kHz, the pitch from
// the rising zero crossings: a semitone is the equal-tempered scale's to
// 0.5%, the notes are within 2% of concert pitch. The octaves are within 1%:
// the three Cs have fixed half-period counts (programs call the tone routine
// with them) and a note lasts 52 cycles a count plus 217, so low C's octave
// comes out 0.7% wide.
TEST_F(RomDeviceSessionsTest, SoundPlaysTheScaleAndRests)
{
    run({"--frames", "50", "--type", "10 SOUND 4,2;16,4;0,2;28,2:SOUND 17,1\n", "--sound", "s.wav", "--type", "RUN\n",
         "--frames", "100", "--screen-text", "-"});
    const std::vector<sound::Tone> found = notes(read_bytes("s.wav"), 10); // longer than a key click
    ASSERT_EQ(found.size(), 4u);
    const struct {
        const char* name;
        double hz, seconds;
    } expected[] = {{"low C", 130.81, 0.25}, {"middle C", 261.63, 0.5}, {"high C", 523.25, 0.25}, {"C#", 277.18, 0.125}};
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        const double hz = found[i].hz(96000);
        EXPECT_NEAR(hz, expected[i].hz, expected[i].hz * 0.02);
        // First to last crossing: the note less one of its cycles.
        EXPECT_NEAR(found[i].length / 96000 + 1 / hz, expected[i].seconds, 0.01);
        std::printf("%-8s %8.2f Hz (concert pitch %.2f Hz, %+.2f%%)\n", expected[i].name, hz, expected[i].hz,
                    100 * (hz / expected[i].hz - 1));
    }
    const struct {
        const char* name;
        size_t low, high;
        double ratio;
        double within;
    } intervals[] = {{"octave low C to middle C", 0, 1, 2.0, 0.01},
                     {"octave middle C to high C", 1, 2, 2.0, 0.01},
                     {"semitone middle C to C#", 1, 3, std::pow(2.0, 1.0 / 12), 0.005}};
    for (const auto& v : intervals) {
        const double ratio = found[v.high].hz(96000) / found[v.low].hz(96000);
        EXPECT_NEAR(ratio / v.ratio, 1.0, v.within) << v.name;
        std::printf("%s: %.5f (equal temperament %.5f, %+.2f%%)\n", v.name, ratio, v.ratio, 100 * (ratio / v.ratio - 1));
    }
    // Low C runs straight into middle C; the rest is a quarter second of
    // silence between middle and high C.
    EXPECT_LT(found[1].start - (found[0].start + found[0].length), 2 * found[0].period);
    EXPECT_NEAR((found[2].start - (found[1].start + found[1].length)) / 96000, 0.25, 0.01);
    EXPECT_EQ(joined(after("RUN")), "");
}

TEST_F(RomDeviceSessionsTest, SoundErrorsAndBreakDuringALongNote)
{
    run({"--frames", "50", "--type", "SOUND 32,1\nSOUND 1,10\nSOUND 1\n10 SOUND 16,9;16,9;16,9\n20 PRINT \"NOT HERE\"\nRUN\n",
         "--frames", "15", "--press", "BREAK", "--frames", "5", "--screen-text", "-"});
    EXPECT_EQ(joined(after("SOUND 32,1")), "?FUNCTION CODE ERROR\n");
    EXPECT_EQ(joined(after("SOUND 1,10")), "?FUNCTION CODE ERROR\n");
    EXPECT_EQ(joined(after("SOUND 1")), "?SYNTAX ERROR\n");
    // Three notes of 1.125 s each would take 170 frames; BREAK ends the first.
    EXPECT_EQ(joined(after("RUN")), "BREAK IN 10\n") << joined(screens.back());
}

// POINT after SET and RESET, read back on the text screen once the program
// has ended: in MODE(1) the pixel's value + 1 in both colour sets (1 the
// background, as racing games test POINT(X,Y)<>1 for the track), in MODE(0)
// -1 for a lit quarter; ?FUNCTION CODE ERROR for points off the screen and
// bad modes and colours. After reset the colour in force is 2.
TEST_F(RomDeviceSessionsTest, PointReadsBackWhatSetAndResetDid)
{
    const struct {
        const char* program;
        const char* shown;
    } cases[] = {
        {"MODE(1):SET(1,3):A=POINT(1,3):B=POINT(0,3):C=PEEK(28768)", " 2  1  16"},
        {"MODE(1):COLOR 3:SET(5,7):A=POINT(5,7):B=POINT(4,7)\n20 RESET(5,7):C=POINT(5,7)", " 3  1  1"},
        {"MODE(1):COLOR 4,1:SET(127,63):A=POINT(127,63)\n20 COLOR 6:SET(0,0):B=POINT(0,0):C=POINT(1,0)", " 4  2  1"},
        {"MODE(1):COLOR 5,0:SET(9,9):A=POINT(9,9):COLOR 2:SET(9,9)\n20 B=POINT(9,9):C=PEEK(28672+9*32+2)", " 1  2  16"},
        {"CLS:SET(0,0):A=POINT(0,0):B=POINT(1,0):SET(63,31)\n20 RESET(63,31):C=POINT(63,31)", "-1  0  0"},
        {"CLS:COLOR 1:PRINT@0,\"X\";:A=POINT(0,0):SET(1,1)\n20 B=POINT(1,1):C=PEEK(28672)", " 0 -1  129"},
    };
    std::vector<std::string> args = {"--frames", "50"};
    for (const auto& c : cases) {
        args.insert(args.end(), {"--type", std::string("NEW\n10 ") + c.program + "\nRUN\nCLS:PRINT A;B;C\n",
                                 "--screen-text", "-"});
    }
    run(args);
    ASSERT_EQ(screens.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(screens[i][0], cases[i].shown) << cases[i].program << "\n" << joined(screens[i]);

    // An error in MODE(1) shows on a cleared text screen.
    const struct {
        const char* command;
        const char* error;
    } errors[] = {
        {"SET(64,0)", "?FUNCTION CODE ERROR"},  {"RESET(0,32)", "?FUNCTION CODE ERROR"},
        {"A=POINT(-1,0)", "?FUNCTION CODE ERROR"}, {"MODE(2)", "?FUNCTION CODE ERROR"},
        {"COLOR 0", "?FUNCTION CODE ERROR"},    {"COLOR 9", "?FUNCTION CODE ERROR"},
        {"COLOR ,2", "?FUNCTION CODE ERROR"},   {"MODE(1):SET(128,0)", "?FUNCTION CODE ERROR"},
        {"MODE(1):SET(0,64)", "?FUNCTION CODE ERROR"}, {"MODE(1):A=POINT(0,64)", "?FUNCTION CODE ERROR"},
        {"POINT(0,0)", "?SYNTAX ERROR"},        {"MODE 1", "?SYNTAX ERROR"},
    };
    args = {"--frames", "50"};
    for (const auto& e : errors) args.insert(args.end(), {"--type", std::string("CLS\n") + e.command + "\n", "--screen-text", "-"});
    run(args);
    ASSERT_EQ(screens.size(), std::size(errors));
    for (size_t i = 0; i < std::size(errors); ++i) {
        const auto& rows = screens[i];
        const bool graphics = std::string(errors[i].command).rfind("MODE(1)", 0) == 0;
        EXPECT_EQ(rows.at(graphics ? 0 : 2), errors[i].error) << errors[i].command << "\n" << joined(rows);
    }
}

// LPRINT, LLIST and COPY through the printer port, in order; a program that
// sets 0x789C to 1 prints there too, and an error sends output back to the
// screen.
TEST_F(RomDeviceSessionsTest, PrinterGetsLprintLlistAndCopy)
{
    run({"--frames", "50", "--type",
         "10 LPRINT \"A\";1,\"B\"\n20 LPRINT TAB(5);\"C\";\n30 LPRINT \"D\"\n40 POKE 30876,1:PRINT \"E\":POKE 30876,0\n"
         "50 PRINT \"F\"\n",
         "--printer", "printed.txt", "--type", "RUN\nLLIST 10-20\nCLS:PRINT \"G\":POKE 28704,143:PRINT@33,\"H\";:COPY\n",
         "--type", "LPRINT \"I\";1/0\nPRINT \"J\"\n", "--screen-text", "-"});
    std::string copy = "G\n\xE2\x96\x88H\n";
    for (int i = 2; i < 16; ++i) copy += "\n";
    EXPECT_EQ(read_text("printed.txt"), "A 1 " + std::string(12, ' ') + "B\n" + "     CD\n" + "E\n" +
                                            "10 LPRINT \"A\";1,\"B\"\n20 LPRINT TAB(5);\"C\";\n" + copy + "I");
    EXPECT_EQ(joined(after("LPRINT \"I\";1/0")), "?DIVISION BY ZERO ERROR\n");
    EXPECT_EQ(joined(after("PRINT \"J\"")), "J\n");
}

// USR(x): the routine at 0x788E finds x as an integer at 0x7921 and gives an
// integer back there by setting 0x78AF to 2; a routine that does not, gives
// the argument back. '&' calls the routine at 0x7994 in an expression (its
// value as USR's) and as a statement, with HL on the '&' (the handler steps
// past it, as every real one does); before a program sets it, a syntax
// error.
TEST_F(RomDeviceSessionsTest, UsrAndTheAmpersandVectorCallMachineCode)
{
    // 0x9000: HL = (0x7921) * 2 into 0x7921, type 2. 0x9010: RET.
    // 0x9020: '&': past it, 1234 as an integer, a count at 0x9040 one up.
    Code code(0x9000);
    code.b({0x2A, 0x21, 0x79, 0x29, 0x22, 0x21, 0x79}).ld_a(2).w(0x32, 0x78AF).b({0xC9});
    code.bytes.resize(0x10, 0);
    code.b({0xC9});
    code.bytes.resize(0x20, 0);
    code.b({0x23, 0xE5}).ld_hl(1234).w(0x22, 0x7921).ld_a(2).w(0x32, 0x78AF);
    code.w(0x3A, 0x9040).b({0x3C}).w(0x32, 0x9040).b({0xE1, 0xC9});
    code.bytes.resize(0x41, 0);
    run({"--frames", "50", "--type", "&\n", "--screen-text", "-", "--type",
         code.typed() + "CLS\nPOKE 30862,0:POKE 30863,144\nPRINT USR(21);USR(-300)\nPOKE 30862,16\nPRINT USR(5);USR(40000)\n",
         "--screen-text", "-", "--type",
         "CLS\nPOKE 31125,32:POKE 31126,144\nPRINT &+1;2*&\n&:&:PRINT PEEK(36928)\n", "--screen-text", "-"});
    EXPECT_EQ(joined(after("&", 0)), "?SYNTAX ERROR\n");
    EXPECT_EQ(joined(after("PRINT USR(21);USR(-300)", 1)), " 42 -600\n");
    EXPECT_EQ(joined(after("PRINT USR(5);USR(40000)", 1)), " 5 -25536\n")
        << "the argument back, as an integer (40000 as the address-style -25536)";
    EXPECT_EQ(joined(after("PRINT &+1;2*&")), " 1235  2468\n");
    EXPECT_EQ(joined(after("&:&:PRINT PEEK(36928)")), " 4\n") << "two calls in expressions, two as statements";
}

// Machine code kept above a lowered top of memory: CLEAR n rebuilds the
// string space and the stack below it, and strings that fill their space
// over and over (garbage collected each time) never reach the code.
TEST_F(RomDeviceSessionsTest, ClearKeepsMachineCodeAboveALoweredTop)
{
    Code twice(0x9000);
    twice.b({0x2A, 0x21, 0x79, 0x29, 0x22, 0x21, 0x79}).ld_a(2).w(0x32, 0x78AF).b({0xC9});
    run({"--frames", "50", "--type",
         "POKE 30897,0:POKE 30898,144:CLEAR 200\n" + twice.typed() +
             "POKE 30862,0:POKE 30863,144\nNEW\n10 FOR I=1 TO 400:A$=A$+\"XY\"\n"
             "20 IF LEN(A$)>40 THEN A$=\"\"\n30 NEXT:CLS:PRINT USR(21)\n"
             "40 PRINT PEEK(30880)+256*PEEK(30881)\nRUN\n",
         "--frames", "1000", "--screen-text", "-"});
    EXPECT_EQ(joined(after("")), " 42\n 36664\n") << "string space from 0x9000 - 200 up";
}

// A machine-code program (type F1, started when loaded) calls the ROM's
// entry points for the screen, keyboard, delay, sound, printer, numbers and
// text, then goes back to BASIC through 0x1A19.
TEST_F(RomDeviceSessionsTest, MachineCodeCallsTheEntryPoints)
{
    constexpr uint16_t greeting = 0x9200, number = 0x9210, digits = 0x9218, spaced = 0x9220, buffer = 0x9240;
    Code c(0x9000);
    c.call(0x01C9);                                              // clear the screen
    c.print_char('A').ld_a('B').call(0x032A);                    // 0x033A, 0x032A (to the screen)
    c.ld_hl(greeting).call(0x28A7).ld_hl(greeting).call(0x2B75); // "CD" twice
    c.ld_hl(12345).call(0x0FAF).newline();                       // unsigned decimal
    c.call(0x2EF4).b({0xC6, '0'}).print_a();                     // no key: 0
    c.call(0x002B).b({0xC6, '0'}).print_a();
    c.ld_bc(0x2000).call(0x0060).b({0x78, 0xB1, 0xC6, '0'}).print_a(); // BC = 0 after the delay
    c.ld_hl(0x4B4C).call(0x3450).b({0x7C}).print_a().b({0x7D}).print_a().newline(); // HL kept: "KL"
    c.ld_hl(259).ld_bc(52).call(0x345C);                        // a fifth of a second of middle C
    c.w(0x3A, 0x783B).b({0x57}).ld_hl(127).ld_bc(40).b({0xF3}); // 40 cycles of high C, interrupts off
    const uint16_t loop = c.here();
    c.call(0x3469).b({0x0B, 0x78, 0xB1}).b({0x20, static_cast<uint8_t>(loop - (c.here() + 2))}).b({0xFB});
    c.w(0x3A, 0x783B).w(0x32, 0x6800);                          // the latch back
    c.ld_a('P').call(0x039C).ld_a('\r').call(0x039C);           // the printer
    c.ld_hl(number).call(0x0E65).call(0x0FBD).call(0x28A7);      // " 2.5"
    c.ld_hl(static_cast<uint16_t>(-7)).w(0x22, 0x7921).call(0x0A9D).call(0x0FBD).call(0x28A7); // "-7"
    c.ld_bc(0x8200).ld_de(0).call(0x09B4).ld_a(4).w(0x32, 0x78AF).call(0x0FBD).call(0x28A7); // " 2"
    c.ld_hl(77).w(0x22, 0x7921).call(0x0A9D).ld_hl(buffer).ld_bc(0).call(0x132F).call(0x2B75).newline();
    c.ld_hl(spaced - 1).call(0x1D78).print_a();                  // '4', the first non-blank
    c.ld_hl(digits).call(0x1E5A).b({0xEB}).call(0x0FAF).newline(); // "123" into DE
    c.call(0x0049).print_a().newline();                          // a key typed by the runner
    c.call(0x1B5D).call(0x1AF8);                                 // RUN's set-up, re-linking
    c.jp(0x1A19);
    c.text_at(greeting, "CD");
    c.text_at(number, "2.5");
    c.text_at(digits, "123");
    c.text_at(spaced, "  42");
    c.text_at(buffer, "");
    c.bytes.resize(0x250, 0);
    write_bytes("CODE.VZ", vz_file("CODE", 0xF1, c.org, c.bytes));
    run({"--frames", "50", "--sound", "s.wav", "--printer", "printed.txt", "--load", "CODE.VZ", "--frames", "30",
         "--type", "Q", "--frames", "10", "--screen-text", "-"});
    EXPECT_EQ(joined(after("")), "ABCDCD12345\n000KL\n 2.5-7 2 77\n4123\nQ\n") << joined(screens.back());
    const auto& rows = screens.back();
    EXPECT_EQ(rows.at(5), "READY");
    EXPECT_EQ(read_text("printed.txt"), "P\n");
    const std::vector<sound::Tone> found = notes(read_bytes("s.wav"), 15);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0].hz(96000), 261.63, 261.63 * 0.02);
    EXPECT_NEAR(found[0].length / 96000, 51 / 261.63, 0.01);
    EXPECT_NEAR(found[1].hz(96000), 523.25, 523.25 * 0.03) << "0x3469 is the same loop";
    EXPECT_NEAR(static_cast<double>(found[1].cycles), 39, 1);
}

// The idioms machine code uses to start BASIC: 0x1B5D then 0x19AE runs the
// program in memory; 0x06CC goes back to the command level without READY.
TEST_F(RomDeviceSessionsTest, MachineCodeStartsTheBasicProgram)
{
    Code run_it(0x9000);
    run_it.call(0x1B5D).ld_bc(0x1A18).jp(0x19AE);
    write_bytes("RUNIT.VZ", vz_file("RUNIT", 0xF1, run_it.org, run_it.bytes));
    Code back(0x9000);
    back.print_char('Z').newline().jp(0x06CC);
    write_bytes("BACK.VZ", vz_file("BACK", 0xF1, back.org, back.bytes));
    run({"--frames", "50", "--type", "10 PRINT \"RAN\";A\n20 A=5\nA=3:GOTO 20\nCLS\n", "--load", "RUNIT.VZ", "--frames", "10",
         "--screen-text", "-", "--type", "CLS\n", "--load", "BACK.VZ", "--type", "PRINT 8\n", "--screen-text", "-"});
    EXPECT_NE(std::find(screens[0].begin(), screens[0].end(), "RAN 0"), screens[0].end())
        << "run with the variables cleared\n" << joined(screens[0]);
    const auto& rows = screens[1];
    const auto z = std::find(rows.begin(), rows.end(), "Z");
    ASSERT_NE(z, rows.end()) << joined(rows);
    ASSERT_LT(z + 2, rows.end());
    EXPECT_EQ(z[1], "PRINT 8") << "no READY before the next command";
    EXPECT_EQ(z[2], " 8");
}

#endif // TALLIX_PROGRAM
