// Our BASIC ROM in-process under what real programs do: keys read with
// INKEY$ once or twice a loop and held down, the latch set by a game itself,
// RAM vectors overwritten, BREAK at the prompt, RND after power-on, and the
// bytes programs keep for their own code and pointers.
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

using RomRealProgramsTest = RomRealPrograms;

// Programs read keys with one INKEY$ in a loop or with the double read
// A$=INKEY$:A$=INKEY$ (the first read drops a stale key, the second takes
// the one down now). Twenty keys typed at the typing engine's pace: both
// loops see every one, once per press as they count it (a key that differs
// from what the last read gave).
TEST_F(RomRealProgramsTest, InkeySeesEveryPressReadOnceOrTwice)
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
TEST_F(RomRealProgramsTest, InkeyKeepsGivingAHeldKey)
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

// A program that waits for any key right after RUN starts while the RETURN
// that ran it is still down, however long a person holds it (short of its
// repeat): that RETURN was the editor's, and the wait goes on until the next
// key. Both ways of waiting.
TEST_F(RomRealProgramsTest, InkeyWaitAfterRunIgnoresTheReturnOfRun)
{
    constexpr std::pair<int, int> key_return{6, 2};
    const char* waits[] = {"20 IF INKEY$=\"\"THEN 20", "20 A$=INKEY$:IFA$=\"\"THEN20"};
    for (const char* wait : waits) {
        for (const int held : {3, 5, 20}) {
            SCOPED_TRACE(std::string(wait) + ", RETURN held " + std::to_string(held) + " frames");
            type(std::string("NEW\nCLS\n10 PRINT\"PRESS A KEY\"\n") + wait + "\n30 PRINT\"GOT IT\"\nRUN");
            hold(key_return, held);
            frames(30);
            ASSERT_TRUE(shows("PRESS A KEY")) << screen();
            EXPECT_FALSE(shows("GOT IT")) << screen();
            hold(key_z, 4);
            frames(30);
            EXPECT_TRUE(shows("GOT IT")) << screen();
            EXPECT_EQ(last_row(), "READY") << screen();
        }
    }
}

// A machine-code game sets the graphics mode on the latch itself, without
// telling 0x783B; keys pressed while it runs leave the latch alone (no
// click from the frame interrupt, which would put the copy back).
TEST_F(RomRealProgramsTest, KeysNeverTouchTheLatchWhileAProgramRuns)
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
TEST_F(RomRealProgramsTest, FrameInterruptDoesNotGoThroughRam)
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
TEST_F(RomRealProgramsTest, BreakAtThePromptIsForgotten)
{
    escape();
    type("NEW\n10 PRINT 1:PRINT 2\nRUN\n");
    EXPECT_TRUE(shows(" 2")) << screen();
    EXPECT_FALSE(shows("BREAK")) << screen();
}

// The first RND after power-on depends on when the keys came (a person
// never types at the same frames twice), and is the same when they come at
// the same frames, as the headless runner types them.
TEST_F(RomRealProgramsTest, RndDependsOnWhenKeysCame)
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
TEST_F(RomRealProgramsTest, ProgramsOwnBytesSurviveBasic)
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
