// What real machine-code games and BASIC programs rely on, each test shaped
// like the program that showed it: a game run from the frame hook with its
// stack just below 0x78A4, a printer spooler's code in 0x784D-0x786F, a
// program that puts its stack over its own code before it sets up its
// interrupt, the entry points such programs call with their registers, the
// zeroed memory of power-on, and keys typed while a program does not read
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rom_machine.h"
#include "typing.h"
#include "z80_code.h"

namespace {

constexpr std::pair<int, int> key_return{6, 2};
constexpr std::pair<int, int> key_n{4, 0};

class RomGamesTest : public RomEntryPoints {
protected:
    // Runs frames until `done` holds, at most `limit` of them.
    template <typename Done>
    bool frames_until(Done done, int limit = 50 * 60)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    void put(const Code& c) { std::copy(c.bytes.begin(), c.bytes.end(), board.memory + c.org); }
    // Loads the code from tape as CLOAD does; a machine-code tape starts at
    // its address once loaded.
    void load_and_start(const Code& c)
    {
        ASSERT_TRUE(emu_vkey_type(machine, "CLOAD\n", 6));
        while (emu_vkey_busy(machine)) frames(1);
        play("GAME", 0xF1, c.org, c.bytes);
    }
    uint8_t at(uint16_t a) const { return board.memory[a]; }
    bool row_starts(int r, const std::string& text) const { return row(r).rfind(text, 0) == 0; }
};

class RecordingPrinter final : public VzHost {
public:
    void printer_byte(uint8_t b) override { printed += static_cast<char>(b); }
    std::string printed;
};

} // namespace

// A game sets its stack to 0x78A4 in the frame hook and jumps back into its
// loop, every frame: the interrupt's return address from the hook's call
// then lies at 0x7898/0x7899, over the last key. Holding RETURN must not
// crash it: the interrupt calls the hook before it writes anything.
TEST_F(RomGamesTest, GameRunFromTheHookSurvivesHeldKeys)
{
    Code c(0x9000);
    c.ld_a(0xC3).w(0x32, 0x787D);      // the hook: jp 9020h
    c.ld_hl(0x9020).w(0x22, 0x787E);
    c.b({0xFB}).jp(0x9040);            // ei, into the loop
    c.bytes.resize(0x20, 0);
    c.w(0x31, 0x78A4);                 // 9020: ld sp,78A4h
    c.ld_hl(0x9301).b({0x34});         // inc (9301h): frames seen
    c.jp(0x9040);
    c.bytes.resize(0x40, 0);
    c.b({0xFB});                       // 9040: ei
    c.ld_hl(0x9300).b({0x34});         // inc (9300h): the loop runs
    c.w(0x3A, 0x68BF);                 // ld a,(68BFh): row 6, RETURN in bit 2
    c.b({0xE6, 0x04, 0x20, 0x03});     // and 4: jr nz,+3
    c.ld_hl(0x9302).b({0x34});         // inc (9302h): RETURN seen down
    c.jp(0x9041);
    load_and_start(c);
    ASSERT_TRUE(frames_until([&] { return at(0x9301) > 5; })) << "the game runs from its hook";
    const uint8_t seen = at(0x9301);
    hold(key_return, 60);
    frames(20);
    EXPECT_EQ(static_cast<uint8_t>(at(0x9301) - seen), 80) << "every frame came back to the hook";
    EXPECT_GT(at(0x9302), 0) << "the game saw RETURN";
    const uint8_t turns = at(0x9300);
    frames(1);
    EXPECT_NE(at(0x9300), turns) << "its loop still runs";
}

// A printer spooler copies its interrupt code to 0x784D-0x786F and points
// the hook at it; BASIC then runs with it for a whole session: typing,
// editing, running, listing. The code is never overwritten and runs every
// frame.
TEST_F(RomGamesTest, SpoolerCodeAt784DRunsUnderBasic)
{
    Code spool(0x784D);
    spool.b({0xF5}).w(0x3A, 0x9300).b({0x3C}).w(0x32, 0x9300).b({0xF1, 0xC9}); // push af: count: pop af: ret
    spool.bytes.resize(0x7870 - 0x784D, 0x76);
    put(spool);
    board.memory[0x787E] = 0x4D;
    board.memory[0x787F] = 0x78;
    board.memory[0x787D] = 0xC3;
    frames(10);
    ASSERT_GT(at(0x9300), 5) << "the spooler runs from the hook";
    type("NEW\n10 INPUT\"NAME\";N$:PRINT\"HI \";N$:FOR I=1 TO 50:NEXT\n20 A$=INKEY$:A$=INKEY$:PRINT LEN(A$)\n");
    type("RUN\n");
    type("BOB\n");
    ASSERT_TRUE(frames_until([&] { return last_row() == "READY"; })) << screen();
    type("LIST\nCLS:PRINT 7*6\n");
    EXPECT_EQ(row(0), " 42") << screen();
    EXPECT_TRUE(std::equal(spool.bytes.begin(), spool.bytes.end(), board.memory + 0x784D)) << "the code is whole";
    const uint8_t count = at(0x9300);
    frames(10);
    EXPECT_EQ(static_cast<uint8_t>(at(0x9300) - count), 10) << "and still runs every frame";
}

// Two programs put their stack over their own code, or draw over the
// system area, in their first instructions, before they set up their own
// interrupt: a program loaded from tape starts with interrupts off.
TEST_F(RomGamesTest, MachineCodeFromTapeStartsWithInterruptsOff)
{
    Code c(0x9000);
    c.b({0xED, 0x57, 0xF5, 0xE1}).w(0x22, 0x9300);          // ld a,i: push af: pop hl: (9300h) = flags
    c.w(0x31, 0x9010);                                     // ld sp,9010h: on top of the loop below
    c.ld_bc(0).b({0x00});                                  // ld bc,0: nop
    c.b({0x0B, 0x78, 0xB1, 0x20, 0xFB});                   // 900E: dec bc: ld a,b: or c: jr nz (a frame and more)
    c.ld_hl(0x7800).ld_de(0x7801).ld_bc(0x7C).b({0x75, 0xED, 0xB0}); // draws over 7800-787C
    c.ld_a(1).w(0x32, 0x9302);
    c.b({0x18, 0xFE});                                     // jr $
    load_and_start(c);
    ASSERT_TRUE(frames_until([&] { return at(0x9302) == 1; })) << "the program ran to its end";
    EXPECT_EQ(at(0x9300) & 0x04, 0) << "IFF2 clear at the start";
}

// 0x053A reads a line with the editor and returns HL at the text, as INPUT
// does: a maze game prints its question and reads the size from there with
// 0x1E5A. 0x1BB3 prints "? " first and returns HL before the text; 0x1BBD
// is the same read for programs that print their own prompt.
TEST_F(RomGamesTest, LineInputEntriesReadTypedLines)
{
    Code c(0x9000);
    c.ld_hl(0x9100).call(0x28A7);                             // "ACROSS"
    c.call(0x053A).w(0x22, 0x9300);                           // read a line: HL
    c.call(0x1E5A).b({ST_DE_ED, ST_DE, 0x04, 0x93});          // its number into DE
    c.ld_hl(0x9108).call(0x28A7).call(0x1BB3).w(0x22, 0x9306); // "NAME" and "? "
    c.ld_hl(0x9110).call(0x28A7).call(0x1BBD).w(0x22, 0x9308); // "TOWN"
    c.b({0xC9});
    c.text_at(0x9100, "ACROSS");
    c.text_at(0x9108, "NAME");
    c.text_at(0x9110, "TOWN: ");
    put(c);
    type("CLS:POKE 30862,0:POKE 30863,144:X=USR(0)\n25\nBOB\nBONN\n");
    EXPECT_EQ(result(0), 0x79E8) << screen();
    EXPECT_EQ(result(2), 25) << screen();
    EXPECT_EQ(result(3), 0x79E7);
    EXPECT_EQ(result(4), 0x79E7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(board.memory + 0x79E8)), "BONN");
    EXPECT_EQ(row(0), "ACROSS25") << screen();
    EXPECT_EQ(row(1), "NAME? BOB") << screen();
    EXPECT_EQ(row(2), "TOWN: BONN") << screen();
}

// 0x1E83 is CLEAR with the string space in DE: a loader makes room for the
// strings of the program it brings, then goes back to BASIC.
TEST_F(RomGamesTest, ClearWithStringSpaceInDe)
{
    Code c(0x9000);
    c.ld_de(600).ld_hl(0x1234).call(0x1E83).w(0x22, 0x9300).jp(0x1A19);
    load_and_start(c);
    EXPECT_EQ(result(0), 0x1234) << "HL kept";
    EXPECT_EQ(word(0x78A0), word(0x78B1) - 600) << "string space below the top of memory";
    type("CLS:A$=\"\":FOR I=1 TO 25:A$=A$+\"ABCDEFGHIJ\":NEXT:PRINT LEN(A$)\n");
    frames_until([&] { return row(1) == "READY"; });
    EXPECT_EQ(row(0), " 250") << screen();
}

// An extension chains its RST 08 vector to 0x1C96, the syntax check itself:
// BASIC runs through it, and a wrong character is still a syntax error.
TEST_F(RomGamesTest, Rst08ChainedTo1C96)
{
    Code c(0x9100);
    c.b({0xE5}).ld_hl(0x9300).b({0x34, 0xE1}).jp(0x1C96);  // push hl: count: pop hl: jp 1C96h
    put(c);
    poke(0x7801, {0x00, 0x91});
    type("CLS:PRINT MID$(\"HELLO\",2,3);\n");
    EXPECT_EQ(row(0), "ELL") << screen();
    EXPECT_GE(at(0x9300), 3) << "the checks went through the extension";
    type("PRINT MID$(\"A\"2)\n");
    EXPECT_TRUE(shows("?SYNTAX ERROR")) << screen();
}

// 0x058D prints the character in A on the printer, 0x0591 the one in C.
TEST_F(RomGamesTest, PrinterEntriesTakeAAndC)
{
    RecordingPrinter printer;
    frame_host = &printer;
    put(Code(code_at).ld_a('H').call(0x058D).b({0x0E, 'I'}).call(0x0591).ld_a('\r').call(0x058D).b({0xC9}));
    type("POKE 30862,0:POKE 30863,144:X=USR(0)\n");
    EXPECT_EQ(printer.printed, "HI\r");
    frame_host = &host;
}

// A disk system hooks RST 10 at 0x7803 and takes its own words where the
// statement loop fetches a statement's first character: its call returns
// to 0x1D5B. Every statement of a line passes there, in a program or typed;
// a statement right after THEN does not, so such a word needs a colon
// after THEN.
TEST_F(RomGamesTest, StatementLoopsRst10At1D5AFindsExtensionWords)
{
    Code c(0x9100);
    c.b({0xE3, 0xD5}).ld_de(0x1D5B).b({0xB7, 0xED, 0x52, 0x19, 0xD1, 0xE3}); // is the caller 0x1D5A?
    c.w(0xC2, 0x1D78);                                                        // no: RST 10 as ever
    c.b({0x23, 0x7E, 0xFE, '!', 0x28, 0x04, 0x2B}).jp(0x1D78);                 // not '!': BASIC's own
    c.b({0xD1, 0xE5}).ld_hl(0x9300).b({0x34, 0xE1, 0x23}).jp(0x1D1E);         // '!': count, next statement
    put(c);
    poke(0x7804, {0x00, 0x91});
    type("CLS:!:PRINT 5:!\n");
    EXPECT_EQ(at(0x9300), 2) << screen();
    EXPECT_EQ(row(0), " 5") << screen();
    type("NEW\n10 !:FOR I=1 TO 3:!:NEXT\n20 IF I>0 THEN :!\n30 GOTO 40\n40 !\nRUN\n");
    ASSERT_TRUE(frames_until([&] { return last_row() == "READY"; })) << screen();
    EXPECT_EQ(at(0x9300), 2 + 1 + 3 + 1 + 1) << screen();
    type("IF 1 THEN !\n");
    EXPECT_TRUE(shows("?SYNTAX ERROR")) << screen();
}

// Games built with today's compilers read globals they never set: a
// keyboard offset at 0xC200, zero at power-on, added to 0x68EF reads the
// keyboard row. Video memory past the text screen is zero too.
TEST_F(RomGamesTest, PowerOnMemoryIsZero)
{
    Code c(0x9000);
    c.w(0x2A, 0xC200).ld_de(0x68EF).b({0x19, 0x7E});        // ld a,(68EFh + (C200h))
    c.b({0xE6, 0x01, 0x20, 0xF4});                          // and 1: jr nz, until N is down
    c.ld_a(1).w(0x32, 0x9300).b({0xC9});
    put(c);
    type("CLS:POKE 30862,0:POKE 30863,144:X=USR(0)\n");
    hold(key_n, 5);
    frames(5);
    EXPECT_EQ(at(0x9300), 1) << "N read in row 4";
    escape(); // the N BASIC took once the code returned
    type("CLS:PRINT PEEK(29184);PEEK(30719);PEEK(65535)\n");
    EXPECT_EQ(row(0), " 0  0  0") << screen();
}

// Keys typed while a program runs and does not read them are gone by its
// next INPUT: only what is typed at the prompt is the answer.
TEST_F(RomGamesTest, KeysTypedWhileAProgramRunsAreNotTypedAhead)
{
    type("NEW\n10 FOR I=1 TO 5000:NEXT\n20 INPUT \"NAME\";N$\n30 PRINT \"[\";N$;\"]\"\nCLS:RUN\n");
    type_running("MMM");
    ASSERT_FALSE(row_starts(0, "NAME?")) << "the loop still ran while MMM was typed\n" << screen();
    ASSERT_TRUE(frames_until([&] { return row_starts(0, "NAME?"); })) << screen();
    type("BOB\n");
    EXPECT_TRUE(shows("[BOB]")) << screen();
}
