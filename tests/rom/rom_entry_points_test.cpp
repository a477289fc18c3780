// The ROM's entries as real machine-code programs call them, run in-process
// as USR(0): RND of an integer, finding a line, starting a program, evaluating
// an expression, a frame hook that drops its return, expanding program lines
// as LIST shows them, small services and the BREAK test.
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

using RomEntryPointsTest = RomEntryPoints;

// The entries real machine-code programs call, each used the way those
// programs use it.
TEST_F(RomEntryPointsTest, RndOfAnIntegerAsADemoCallsIt)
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

TEST_F(RomEntryPointsTest, FindLineGivesItsAddressAndCarryWhenThere)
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

TEST_F(RomEntryPointsTest, PushingTheStatementLoopBeforeRunSetUpStartsTheProgram)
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

TEST_F(RomEntryPointsTest, EvaluateTheExpressionAtOrAfterHl)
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

TEST_F(RomEntryPointsTest, HookThatDropsItsReturnEndsTheInterruptAt2ED5)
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
TEST_F(RomEntryPointsTest, ExpandsEveryLineOfAProgramAsListed)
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

TEST_F(RomEntryPointsTest, SmallServices)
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

TEST_F(RomEntryPointsTest, BreakTestKeepsBAndHlAndBreakStops)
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
