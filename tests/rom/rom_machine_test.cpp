// Our BASIC ROM running in-process on the machine core: BREAK (CTRL with
// minus) at chosen moments, tapes played by hand
// (names skipped, a damaged tape refused), and the key click's care for the
// latch.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "cas.h"
#include "display.h"
#include "emu_core.h"
#include "frame.h"
#include "host.h"
#include "machine.h"
#include "rom_machine.h"
#include "tallix_rom.h"
#include "typing.h"

namespace {

// "10 PRINT 7" as the program store holds it at 0x7AE9.
const std::vector<uint8_t> PRINT_7 = {0xF1, 0x7A, 0x0A, 0x00, 0xB2, 0x20, 0x37, 0x00, 0x00, 0x00};

} // namespace

TEST_F(RomMachine, BreakStopsARunningProgram)
{
    const char* programs[] = {"10 GOTO 10\n", "10 FOR I=1 TO 2:I=1:NEXT\n", "10 GOSUB 10\n"};
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        type(std::string("NEW\n") + program + "RUN\n");
        frames(20);
        board.key_matrix[8] |= escape_key;
        frames(5);
        board.key_matrix[8] &= static_cast<uint8_t>(~escape_key);
        frames(10);
        EXPECT_TRUE(shows("BREAK IN 10") || shows("?OUT OF MEMORY ERROR IN 10")) << screen();
        type("PRINT 5\n");
        EXPECT_TRUE(shows(" 5")) << "BASIC still answers\n" << screen();
    }
}

TEST_F(RomMachine, BreakAbandonsTheLineBeingTyped)
{
    board.vkey_text_len = 0;
    ASSERT_TRUE(emu_vkey_type(machine, "PRINT 1", 7));
    while (emu_vkey_busy(machine)) frames(1);
    board.key_matrix[8] |= escape_key;
    frames(5);
    board.key_matrix[8] &= static_cast<uint8_t>(~escape_key);
    type("PRINT 2\n");
    EXPECT_TRUE(shows(" 2")) << screen();
    EXPECT_FALSE(shows(" 1")) << screen();
}

TEST_F(RomMachine, CloadSkipsOtherNamesAndLoadsTheOneAskedFor)
{
    type("CLOAD \"B\"\n");
    play("A", 0xF0, 0x7AE9, PRINT_7);
    EXPECT_TRUE(shows("SKIP A")) << screen();
    EXPECT_EQ(last_row(), "SKIP A") << "still waiting after the first tape\n" << screen();
    play("B", 0xF0, 0x7AE9, PRINT_7);
    ASSERT_TRUE(shows("FOUND B")) << screen();
    EXPECT_EQ(word(0x78F9), 0x7AE9 + PRINT_7.size());
    EXPECT_EQ(word(0x78FB), 0x7AE9 + PRINT_7.size());
    EXPECT_EQ(word(0x78FD), 0x7AE9 + PRINT_7.size());
    EXPECT_EQ(0, std::memcmp(board.memory + 0x7AE9, PRINT_7.data(), PRINT_7.size()));
    type("RUN\n");
    EXPECT_TRUE(shows(" 7")) << screen();
}

TEST_F(RomMachine, CrunLoadsAndRuns)
{
    type("CRUN\n");
    play("P", 0xF0, 0x7AE9, PRINT_7);
    EXPECT_TRUE(shows(" 7")) << screen();
}

TEST_F(RomMachine, DamagedTapeIsReported)
{
    type("CLOAD\n");
    play("A", 0xF0, 0x7AE9, PRINT_7, true);
    EXPECT_TRUE(shows("?LOAD ERROR")) << screen();
}

TEST_F(RomMachine, KeyClickSoundsAndKeepsTheLatch)
{
    // Colour set 1 into the latch and its copy at 0x783B (30779).
    type("POKE 30779,16:POKE 26624,16\n");
    ASSERT_EQ(board.output_latch, 0x10);
    speaker_start(machine.clock.ticks);
    type("A");
    // The click swings the speaker from side to side at volume 4 (a level
    // of 1024 each way) and leaves it at rest.
    EXPECT_GT(loudest, 1000) << "the key clicked";
    EXPECT_EQ(speaker_current_level(), 0);
    EXPECT_EQ(board.output_latch, 0x10) << "the latch got its copy back";
}

TEST_F(RomMachine, FrameHookIsCalled)
{
    // A hook at 0x787D that counts into 0x7F00: INC (HL) via a tiny routine at 0x7F10.
    type("POKE 32528,52:POKE 32529,201\n");       // 7F10: inc (hl); ret   (HL is free in the hook)
    // 7F12: ld hl,7F00h; jp 7F10h. The hook jumps there.
    type("POKE 32530,33:POKE 32531,0:POKE 32532,127\n");
    type("POKE 32533,195:POKE 32534,16:POKE 32535,127\n");
    type("POKE 30846,18:POKE 30847,127:POKE 30845,195\n"); // 787D: jp 7F12h
    const uint8_t count = board.memory[0x7F00];
    frames(10);
    EXPECT_EQ(static_cast<uint8_t>(board.memory[0x7F00] - count), 10);
}

// The spaces after a line number are stored, all but the first (LIST puts
// that one back), so that an indented program is kept as typed and runs with
// its spaces as on the machine; a line of nothing but spaces deletes the
// line, and a direct command's leading spaces are skipped.
TEST_F(RomMachine, SpacesAfterALineNumberAreKeptButTheFirst)
{
    const struct {
        const char* typed;
        std::vector<uint8_t> stored; // the text after the line number
    } lines[] = {
        {"10 PRINT 1", {0xB2, ' ', '1'}},
        {"20    PRINT 2", {' ', ' ', ' ', 0xB2, ' ', '2'}},
        {"30PRINT 3", {0xB2, ' ', '3'}},
        {"40       SET(1,1) ::REM X", {' ', ' ', ' ', ' ', ' ', ' ', 0x83, '(', '1', ',', '1', ')', ' ', ':', ':',
                                       0x93, ' ', 'X'}},
        {"50  'R", {' ', ':', 0x93, 0xFB, 'R'}},
        {"6 0  PRINT 6", {' ', 0xB2, ' ', '6'}},
    };
    std::string text = "NEW\n70 PRINT 7\n70   \n";
    for (const auto& l : lines) text += std::string(l.typed) + "\n";
    type(text);
    uint16_t line = word(vzaddr::basic_start);
    for (const auto& l : lines) {
        SCOPED_TRACE(l.typed);
        ASSERT_NE(word(line), 0) << "the program has fewer lines than typed";
        const uint8_t* at = board.memory + line + 4;
        EXPECT_EQ(std::vector<uint8_t>(at, at + l.stored.size() + 1),
                  [&] {
                      std::vector<uint8_t> ended = l.stored;
                      ended.push_back(0);
                      return ended;
                  }());
        line = word(line);
    }
    EXPECT_EQ(word(line), 0) << "line 70 was deleted by its spaces";
    type("CLS:LIST 20\n   PRINT 8\n");
    EXPECT_EQ(row(0), "20    PRINT 2") << screen();
    EXPECT_EQ(row(3), " 8") << screen();
}

TEST_F(RomMachine, ScreenEditorRubsOutAndEditsListedLines)
{
    // Host keys pressed directly in the matrix: row, bit.
    auto press = [&](std::initializer_list<std::pair<int, int>> keys) {
        for (auto [r, b] : keys) board.key_matrix[r] |= static_cast<uint8_t>(1 << b);
        frames(4);
        for (auto [r, b] : keys) board.key_matrix[r] &= static_cast<uint8_t>(~(1 << b));
        frames(2);
    };
    const std::pair<int, int> ctrl{1, 2}, up{7, 4}, right{4, 1}, backspace{8, 4};

    ASSERT_TRUE(emu_vkey_type(machine, "PRINT 12", 8));
    while (emu_vkey_busy(machine)) frames(1);
    frames(2);
    press({backspace});                       // the host's Backspace is CTRL+M: rub out the 2
    type("3\n");
    EXPECT_TRUE(shows(" 13")) << screen();

    type("CLS\n10 PRINT 1\nLIST\n");
    ASSERT_EQ(row(3), "10 PRINT 1") << screen();
    press({ctrl, up});
    press({ctrl, up});
    for (int i = 0; i < 9; ++i) press({ctrl, right});
    type("5\n");                              // over the 1, then RETURN takes the row
    type("CLS:LIST\n");
    EXPECT_EQ(row(0), "10 PRINT 5") << screen();
    EXPECT_EQ(row(1), "READY") << screen();
}

// Programs read keys with one INKEY$ in a loop or with the double read
// A$=INKEY$:A$=INKEY$ (the first read drops a stale key, the second takes
// the one down now). Twenty keys typed at the typing engine's pace: both
// loops see every one, once per press as they count it (a key that differs
// from what the last read gave).
TEST_F(RomRealPrograms, InkeySeesEveryPressReadOnceOrTwice)
{
    const char* reads[] = {"A$=INKEY$", "A$=INKEY$:A$=INKEY$"};
    for (const char* read : reads) {
        SCOPED_TRACE(read);
        type(std::string("NEW\n10 ") + read + ":IF A$=P$ THEN 10\n20 P$=A$:IF A$>=\"A\" THEN K$=K$+A$\n30 GOTO 10\nRUN\n");
        type_running("ABCDEFGHIJKLMNOPQRST");
        escape();
        type("CLS:PRINT K$\n");
        EXPECT_EQ(row(0), "ABCDEFGHIJKLMNOPQRST") << screen();
    }
}

// Games move while a key is held: INKEY$ keeps giving it, from the first
// frames on (not only once the keyboard's repeat starts after half a second).
TEST_F(RomRealPrograms, InkeyKeepsGivingAHeldKey)
{
    const char* reads[] = {"A$=INKEY$", "A$=INKEY$:A$=INKEY$"};
    for (const char* read : reads) {
        SCOPED_TRACE(read);
        type(std::string("NEW\n10 ") + read + ":IF A$=\"Z\" THEN N=N+1\n20 GOTO 10\nRUN\n");
        hold(key_z, 20);
        escape();
        type("CLS:PRINT N>10;N<10000\n");
        EXPECT_EQ(row(0), "-1 -1") << screen();
    }
}

// A machine-code game sets the graphics mode on the latch itself, without
// telling 0x783B; keys pressed while it runs leave the latch alone (no
// click from the frame interrupt, which would put the copy back).
TEST_F(RomRealPrograms, KeysNeverTouchTheLatchWhileAProgramRuns)
{
    poke(0x9000, {0x3E, 0x08, 0x32, 0x00, 0x68, 0xC9}); // ld a,8: ld (6800h),a: ret
    type("NEW\n10 POKE 30862,0:POKE 30863,144:X=USR(0)\n20 GOTO 20\nRUN\n");
    ASSERT_EQ(board.output_latch, 0x08);
    speaker_start(machine.clock.ticks);
    type_running("AB");
    hold(key_z, 40);
    EXPECT_EQ(board.output_latch, 0x08) << "still the graphics screen";
    EXPECT_EQ(loud_samples, 0) << "no click";
}

// A game copies itself over the RAM vectors at 0x7800-0x7814 and then waits
// for its 0x787D hook with EI:HALT: the frame interrupt must not go through
// RAM.
TEST_F(RomRealPrograms, FrameInterruptDoesNotGoThroughRam)
{
    poke(0x9100, {});
    for (int i = 0; i < 21; ++i) board.memory[0x9100 + i] = 0xFF; // RST 38 everywhere
    poke(0x9000, {0x21, 0x00, 0x91, 0x11, 0x00, 0x78, 0x01, 0x15, 0x00, 0xED, 0xB0, // copy over 7800-7814
                  0x3E, 0xC3, 0x32, 0x7D, 0x78, 0x21, 0x50, 0x90, 0x22, 0x7E, 0x78, // hook: jp 9050h
                  0xFB, 0x76, 0x18, 0xFC});                                          // ei: halt: jr
    poke(0x9050, {0x21, 0x00, 0x92, 0x34, 0xC9});                                    // inc (9200h)
    type("POKE 30862,0:POKE 30863,144:X=USR(0)\n");
    const uint8_t count = board.memory[0x9200];
    frames(10);
    EXPECT_EQ(static_cast<uint8_t>(board.memory[0x9200] - count), 10);
    EXPECT_EQ(board.memory[0x7812], 0xFF) << "the machine did not start again";
}

// Escape (BREAK) pressed at READY ends there: the next command runs.
TEST_F(RomRealPrograms, BreakAtThePromptIsForgotten)
{
    escape();
    type("NEW\n10 PRINT 1:PRINT 2\nRUN\n");
    EXPECT_TRUE(shows(" 2")) << screen();
    EXPECT_FALSE(shows("BREAK")) << screen();
}

// The first RND after power-on depends on when the keys came (a person
// never types at the same frames twice), and is the same when they come at
// the same frames, as the headless runner types them.
TEST_F(RomRealPrograms, RndDependsOnWhenKeysCame)
{
    auto first_rnd = [&](int wait) {
        board.cpu.reg_r = 0; // as at power-on; a reset keeps R
        SetUp();
        frames(wait);
        type("CLS:PRINT RND(0)\n");
        return row(0);
    };
    const int waits[] = {0, 7, 50, 333};
    std::vector<std::string> values;
    bool spread = false;
    for (int w : waits) {
        values.push_back(first_rnd(w));
        spread = spread || std::stod(values.back()) > 0.1;
    }
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t j = i + 1; j < values.size(); ++j) EXPECT_NE(values[i], values[j]) << waits[i] << " " << waits[j];
    EXPECT_TRUE(spread) << "not all near 0";
    EXPECT_EQ(first_rnd(50), values[2]) << "the same keys at the same frames";
}

// Real programs keep machine code and pointers at 0x7847-0x7849,
// 0x784D-0x786F, 0x7952-0x7953, 0x797F-0x7985 and from 0x7A29 on, past the
// line buffer:
// typing, listing, running and printing leave them alone, and a DI:RET kept
// at 0x7952 runs as USR.
TEST_F(RomRealPrograms, ProgramsOwnBytesSurviveBasic)
{
    const std::pair<uint16_t, uint16_t> kept[] = {{0x7847, 0x7849}, {0x784D, 0x786F}, {0x7952, 0x7953}, {0x797F, 0x7985},
                                                   {0x7A29, 0x7A9C}};
    auto fill = [&](bool check) {
        for (auto [first, last] : kept)
            for (unsigned a = first; a <= last; ++a) {
                const uint8_t v = static_cast<uint8_t>(a * 7 + 3);
                if (check)
                    EXPECT_EQ(board.memory[a], v) << std::hex << a;
                else
                    board.memory[a] = v;
            }
    };
    fill(false);
    type("NEW\n1'" + std::string(61, 'R') + "\n");                   // a full line with an apostrophe
    type("10 A$=\"HELLO\":B$=A$+\"!\":PRINT USING\"###.##\";3.14159\n");
    type("20 INPUT C$:DATA 1,\"2\":READ X,Y$:PRINT C$;X;Y$:'DONE\n30 END:" + std::string(50, 'X') + "\n");
    type("'" + std::string(62, 'Q') + "\n");                          // the same typed directly
    type("LIST\nRUN\n");
    type("YES\n");
    type("PRINT USING\"#####.####\";RND(0)*1000\n");
    fill(true);
    EXPECT_TRUE(shows("YES 1 2")) << screen();
    type("CLS:LIST 1\n");
    EXPECT_EQ(row(0), "1 '" + std::string(29, 'R')) << screen();
    EXPECT_EQ(row(1), std::string(32, 'R')) << "the remark whole" << screen();

    poke(0x7952, {0xF3, 0xC9}); // di: ret
    type("CLS:POKE 30862,82:POKE 30863,121:PRINT USR(7)\n");
    EXPECT_EQ(row(0), " 7") << screen();
}

// The entries real machine-code programs call, each used the way those
// programs use it.
TEST_F(RomEntryPoints, RndOfAnIntegerAsADemoCallsIt)
{
    // ld bc,0: ld de,6: call 09B4h: call 0A9Dh: call 14C9h: call 0A7Fh:
    // ld (9300h),hl: ret. RND(6) as an integer.
    poke(code_at, {0x01, 0x00, 0x00, 0x11, 0x06, 0x00, 0xCD, 0xB4, 0x09, 0xCD, 0x9D, 0x0A, 0xCD, 0xC9, 0x14,
                   0xCD, 0x7F, 0x0A, ST_HL, 0x00, 0x93, 0xC9});
    type("NEW\n10 POKE 30862,0:POKE 30863,144:DIM S(6)\n20 FOR I=1 TO 60:X=USR(0)\n"
         "30 R=PEEK(37632)+256*PEEK(37633):S(R)=S(R)+1:NEXT\n40 FOR I=0 TO 6:PRINT S(I);:NEXT\nCLS:RUN\n");
    frames(100);
    std::istringstream counts(row(0));
    int n, total = 0, zeros = 0;
    for (int i = 0; i <= 6 && counts >> n; ++i) {
        total += n;
        zeros += n == 0;
    }
    EXPECT_EQ(total, 60) << screen();
    EXPECT_EQ(zeros, 1) << "only S(0) stays 0\n" << screen();
}

TEST_F(RomEntryPoints, FindLineGivesItsAddressAndCarryWhenThere)
{
    type("NEW\n10 REM A\n20 REM BB\n30 REM C\n");
    const uint16_t line20 = word(0x7AE9), line30 = word(line20);
    // ld de,20: call 1B2Ch: ld (9300h),bc: push af: pop hl: ld (9302h),hl:
    // ld de,25: call 1B2Ch: ld (9304h),bc: push af: pop hl: ld (9306h),hl: ret
    run_code({0x11, 20, 0, 0xCD, 0x2C, 0x1B, ST_DE_ED, ST_BC, 0x00, 0x93, 0xF5, 0xE1, ST_HL, 0x02, 0x93,
              0x11, 25, 0, 0xCD, 0x2C, 0x1B, ST_DE_ED, ST_BC, 0x04, 0x93, 0xF5, 0xE1, ST_HL, 0x06, 0x93, 0xC9});
    EXPECT_EQ(result(0), line20);
    EXPECT_EQ(result(1) & 1, 1) << "carry: found";
    EXPECT_EQ(result(2), line30) << "the line after a missing one";
    EXPECT_EQ(result(3) & 1, 0);
}

TEST_F(RomEntryPoints, PushingTheStatementLoopBeforeRunSetUpStartsTheProgram)
{
    // ld hl,1D1Eh: push hl: jp 1B5Dh, from inside a program after A is set:
    // RUN's set-up clears A and starts again from the first line.
    type("NEW\n10 PRINT \"START\";A:IF A=1 THEN END\n20 A=1:X=USR(0)\n30 PRINT \"NOT HERE\"\n");
    poke(code_at, {0x21, 0x1E, 0x1D, 0xE5, 0xC3, 0x5D, 0x1B});
    type("POKE 30862,0:POKE 30863,144:CLS:RUN\n");
    EXPECT_EQ(row(0), "START 0") << screen();
    EXPECT_EQ(row(1), "START 0") << "started again, variables cleared\n" << screen();
    EXPECT_FALSE(shows("NOT HERE")) << screen();
}

TEST_F(RomEntryPoints, EvaluateTheExpressionAtOrAfterHl)
{
    // Program text, as a line holds it: + * - as their tokens.
    put_text(0x9200, "X(3\xCD" "4)\xCF" "5");
    put_text(0x9210, "100\xCE" "1:");
    // ld hl,9200h: call 2B01h: ld (9300h),de: ld (9302h),hl:
    // ld hl,9210h: call 2B02h: ld (9304h),de: ret
    run_code({0x21, 0x00, 0x92, 0xCD, 0x01, 0x2B, ST_DE_ED, ST_DE, 0x00, 0x93, ST_HL, 0x02, 0x93,
              0x21, 0x10, 0x92, 0xCD, 0x02, 0x2B, ST_DE_ED, ST_DE, 0x04, 0x93, 0xC9});
    EXPECT_EQ(result(0), 35) << screen();
    EXPECT_EQ(result(1), 0x9208) << "HL after the expression";
    EXPECT_EQ(result(2), 99);
}

TEST_F(RomEntryPoints, HookThatDropsItsReturnEndsTheInterruptAt2ED5)
{
    // 9100: pop af (its own return dropped): ld hl,9300h: inc (hl): jp 2ED5h
    poke(0x9100, {0xF1, 0x21, 0x00, 0x93, 0x34, 0xC3, 0xD5, 0x2E});
    type("POKE 30846,0:POKE 30847,145:POKE 30845,195\n");
    const uint8_t count = board.memory[results];
    frames(10);
    EXPECT_EQ(static_cast<uint8_t>(board.memory[results] - count), 10);
    type("CLS:PRINT 2+3\n");
    EXPECT_EQ(row(0), " 5") << "BASIC runs on with its keys\n" << screen();
}

// 0x2B7E over a whole program as real ones are written: every line's text
// expanded as LIST shows it, strings, DATA, remarks (the apostrophe too) and
// keywords right after a closing quote included. The program runs the code
// itself (its lines live in program memory, not in the buffer the routine
// writes), copying each expansion away as it goes.
TEST_F(RomEntryPoints, ExpandsEveryLineOfAProgramAsListed)
{
    const std::vector<std::string> lines = {
        "5 GOTO1000",
        "10 'A REMARK \"WITH\" PRINT",
        "20 A=5:IFA>3,PRINT\"BIG\":ELSE9",
        "30 DATA \"X:Y\",2,\"REM\" 'DATA",
        "40 A$=INKEY$:A$=INKEY$:IFA$=\"\"THEN40",
        "50 PRINT\"THEN\"TAB(3);:POKE28672+I,255",
        "60 REM \"UNCLOSED PRINT",
        "70 IFA$=\"X\"THENPRINT\"A\";B+1:REMGO",
        "80 FORI=1TO9STEP2:SOUND20,1:NEXTI",
        "90 CLS:MODE(1):COLOR3:SET(10,20)",
        "100 X=USR(0):DATA1,\"A,B\",C",
        "1000 X=USR(0)",
    };
    std::string text = "NEW\n";
    for (const std::string& line : lines) text += line + "\n";
    type(text);
    // For each line: ld hl,<its text>: call 2B7Eh: ld hl,79E8h: ld de,<out>:
    // ld bc,64: ldir; then ret.
    std::vector<uint8_t> code;
    constexpr uint16_t out = 0x9400;
    uint16_t line = word(vzaddr::basic_start);
    for (size_t i = 0; i < lines.size(); ++i, line = word(line)) {
        ASSERT_NE(0, word(line)) << "the program has fewer lines than typed";
        const uint16_t at = static_cast<uint16_t>(line + 4), to = static_cast<uint16_t>(out + 64 * i);
        code.insert(code.end(), {0x21, uint8_t(at), uint8_t(at >> 8), 0xCD, 0x7E, 0x2B, 0x21, 0xE8, 0x79, 0x11,
                                 uint8_t(to), uint8_t(to >> 8), 0x01, 0x40, 0x00, 0xED, 0xB0});
    }
    code.push_back(0xC9);
    std::copy(code.begin(), code.end(), board.memory + code_at);
    type("POKE 30862,0:POKE 30863,144:RUN\n");
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string listed = lines[i].substr(lines[i].find(' ') + 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(board.memory + out + 64 * i)), listed) << screen();
    }
}

TEST_F(RomEntryPoints, SmallServices)
{
    // 0x27C6 returns at once: USR(0) gives its argument back.
    type("CLS:POKE 30862,198:POKE 30863,39:PRINT USR(7)\n");
    EXPECT_EQ(row(0), " 7") << screen();

    // 0x358C: the quoted name at HL into the tape name buffer and its length.
    put_text(0x9200, "\"HELLO\":X");
    run_code({0x21, 0x00, 0x92, 0xCD, 0x8C, 0x35, ST_HL, 0x00, 0x93, 0xC9});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(board.memory + 0x7A9D), 5), "HELLO");
    EXPECT_EQ(board.memory[0x7AD6], 5);
    EXPECT_EQ(result(0), 0x9207) << "HL after the closing quote";

    // 0x2B7E: a program line's text expanded as LIST shows it, at 0x79E8.
    type("NEW\n10 IF A$=\"X\"THEN PRINT\"A\";B+1:REM GO\n");
    // ld hl,7AEDh (the text of the first line): call 2B7Eh: ld (9300h),hl: ret
    run_code({0x21, 0xED, 0x7A, 0xCD, 0x7E, 0x2B, ST_HL, 0x00, 0x93, 0xC9});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(board.memory + 0x79E8)),
              "IF A$=\"X\"THEN PRINT\"A\";B+1:REM GO");
    EXPECT_EQ(result(0), 0x79E8);

    // 0x01D3 stirs the seed: the next RND differs from what it would have been.
    type("CLS:A=RND(0)\n");
    const std::vector<uint8_t> seed(board.memory + 0x7948, board.memory + 0x794C);
    type("POKE 30862,211:POKE 30863,1:X=USR(0)\n");
    EXPECT_NE(std::vector<uint8_t>(board.memory + 0x7948, board.memory + 0x794C), seed);
}

TEST_F(RomEntryPoints, BreakTestKeepsBAndHlAndBreakStops)
{
    // ld b,55h: ld hl,1234h: call 3AE8h: push af: ld (9300h),hl: ld a,b:
    // ld (9302h),a: pop hl: ld (9304h),hl: ret
    const std::initializer_list<uint8_t> test = {0x06, 0x55, 0x21, 0x34, 0x12, 0xCD, 0xE8, 0x3A, 0xF5, ST_HL, 0x00,
                                                 0x93, 0x78, 0x32, 0x02, 0x93, 0xE1, ST_HL, 0x04, 0x93, 0xC9};
    run_code(test);
    EXPECT_EQ(result(0), 0x1234);
    EXPECT_EQ(board.memory[results + 2], 0x55);
    EXPECT_EQ(result(2) & 1, 0) << "no carry: BREAK is up";
    // With BREAK held (CTRL and minus) during the call.
    type("NEW\n10 X=USR(0):IF PEEK(37636)AND 1 THEN END\n20 GOTO 10\nRUN\n");
    board.key_matrix[8] |= escape_key;
    frames(10);
    board.key_matrix[8] &= static_cast<uint8_t>(~escape_key);
    frames(10);
    EXPECT_EQ(result(2) & 1, 1) << "carry: BREAK is down";
    EXPECT_EQ(result(0), 0x1234);

    type("CLS\n");
    run_code({0xC3, 0xFD, 0x3A}); // jp 3AFDh
    EXPECT_TRUE(shows("BREAK")) << screen();
    type("CLS:PRINT 9\n");
    EXPECT_EQ(row(0), " 9") << screen();
}

namespace {

// The screen editor driven by keys in the matrix: CTRL with a key, the
// letters typed by the typing engine.
class RomEditor : public RomRealPrograms {
protected:
    void ctrl(std::pair<int, int> key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            board.key_matrix[1] |= 4;
            hold(key, 4);
            board.key_matrix[1] &= static_cast<uint8_t>(~4);
            frames(2);
        }
    }
    void keys(const std::string& text) { type_running(text); }
    static constexpr std::pair<int, int> up{7, 4}, down{4, 4}, left{4, 3}, right{4, 1}, rubout{4, 5}, insert{7, 1};
    std::string listed(int first_row) const { return row(first_row) + row(first_row + 1); }
};

} // namespace

// A line of two rows is one line: listed, then entered again with RETURN
// from either of its rows, it stays as it was (no line made of the second
// row's text, nothing cut).
TEST_F(RomEditor, TwoRowLineIsEnteredWholeFromEitherRow)
{
    const std::string line = "20 PRINT 1234567890:PRINT 1234567890:PRINT 1234567"; // 50 characters
    ASSERT_EQ(line.size(), 50u);
    type("NEW\n10 PRINT 1\n" + line + "\n30 END\nCLS:LIST\n");
    ASSERT_EQ(listed(1), line) << screen();
    const std::vector<uint8_t> program(board.memory + 0x7AE9, board.memory + word(0x78F9));
    ctrl(up, 3); // onto the line's second row (LIST, READY and a new row below)
    keys("\n");
    ctrl(up, 2); // onto its first row
    keys("\n");
    type("CLS:LIST\n");
    EXPECT_EQ(row(0), "10 PRINT 1") << screen();
    EXPECT_EQ(listed(1), line) << screen();
    EXPECT_EQ(row(3), "30 END") << screen();
    EXPECT_EQ(std::vector<uint8_t>(board.memory + 0x7AE9, board.memory + word(0x78F9)), program);
}

// A typed line takes 64 characters; the editor refuses the rest with a beep
// rather than storing a line cut short without a sign.
TEST_F(RomEditor, TypedLineStopsAtSixtyFourCharacters)
{
    type("NEW\nCLS\n");
    const std::string typed = "30 REM " + std::string(63, 'A'); // 70 characters
    speaker_start(machine.clock.ticks);
    keys(typed.substr(0, 63));
    loud_samples = 0;
    keys("A");
    const long click = loud_samples; // the 64th: a click of about a millisecond
    loud_samples = 0;
    keys("AA");
    EXPECT_GT(click, 20);
    EXPECT_GT(loud_samples, 40 * click) << "the refused keys beeped, far longer than a click";
    keys("AAAA");
    EXPECT_EQ(listed(1), typed.substr(0, 64)) << screen();
    EXPECT_EQ(row(3), "") << "nothing typed on a third row\n" << screen();
    keys("\n");
    type("CLS:LIST\n");
    EXPECT_EQ(listed(0), typed.substr(0, 64)) << screen();
}

// Insert (CTRL+L) and rubout (CTRL+M) in the middle of a two-row line move
// the rest of the line, across the row boundary.
TEST_F(RomEditor, InsertAndRuboutCloseAndOpenGapsAcrossRows)
{
    type("NEW\nCLS\n");
    std::string text = "40 REM ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789012345"; // 49: two rows
    keys(text);          // the cursor on the second row, column 17
    ctrl(up);            // the first row, column 17
    ctrl(left, 3);
    ctrl(rubout);        // column 13 goes: the second row's first moves up
    text.erase(13, 1);
    ctrl(down);          // the second row, column 13 (45 in the line)
    ctrl(insert, 2);     // two blanks open there
    keys("+-");
    text.insert(45, "+-");
    ctrl(up);            // and insert pushes the first row's end on
    ctrl(left, 10);      // into the second (column 5)
    ctrl(insert);
    keys("*");
    text.insert(5, "*");
    keys("\n");
    type("CLS:LIST\n");
    EXPECT_EQ(listed(0), text) << screen();
}
