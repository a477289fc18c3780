// Our BASIC ROM running in-process on the machine core: BREAK (CTRL with
// minus) at chosen moments, tapes played by hand
// (names skipped, a damaged tape refused), and the key click's care for the
// latch.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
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

// The ASCII form of a text screen cell: bit 6 set is the normal look, letters
// in the inverse look (bit 6 clear) come out in lower case.
char cell_char(uint8_t code)
{
    if (code & 0x80) return '#';
    char c = static_cast<char>(code & 0x3F);
    if (c < 0x20) c = static_cast<char>(c + 0x40);
    if (!(code & 0x40) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return c;
}

constexpr uint8_t escape_key = 0x40; // key_matrix row 8: the host's Escape = CTRL + minus

class RomMachine : public RomOnMachine {
protected:
    std::string row(int r) const
    {
        std::string s;
        for (int c = 0; c < 32; ++c) s += cell_char(vzcontext.video_ram[32 * r + c]);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    bool shows(const std::string& text) const
    {
        for (int r = 0; r < 16; ++r)
            if (row(r) == text) return true;
        return false;
    }
    std::string last_row() const
    {
        for (int r = 15; r > 0; --r)
            if (!row(r).empty()) return row(r);
        return row(0);
    }
    std::string screen() const
    {
        std::string s;
        for (int r = 0; r < 16; ++r) s += row(r) + "\n";
        return s;
    }
    uint16_t word(uint16_t a) const { return static_cast<uint16_t>(vzcontext.memory[a] | vzcontext.memory[a + 1] << 8); }

};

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
        vzcontext.key_matrix[8] |= escape_key;
        frames(5);
        vzcontext.key_matrix[8] &= static_cast<uint8_t>(~escape_key);
        frames(10);
        EXPECT_TRUE(shows("BREAK IN 10") || shows("?OUT OF MEMORY ERROR IN 10")) << screen();
        type("PRINT 5\n");
        EXPECT_TRUE(shows(" 5")) << "BASIC still answers\n" << screen();
    }
}

TEST_F(RomMachine, BreakAbandonsTheLineBeingTyped)
{
    vzcontext.vkey_text_len = 0;
    ASSERT_TRUE(emu_vkey_type("PRINT 1", 7));
    while (emu_vkey_busy()) frames(1);
    vzcontext.key_matrix[8] |= escape_key;
    frames(5);
    vzcontext.key_matrix[8] &= static_cast<uint8_t>(~escape_key);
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
    EXPECT_EQ(0, std::memcmp(vzcontext.memory + 0x7AE9, PRINT_7.data(), PRINT_7.size()));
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
    ASSERT_EQ(vzcontext.output_latch, 0x10);
    const int before = host.transitions;
    type("A");
    EXPECT_GT(host.transitions, before) << "the key clicked";
    EXPECT_EQ(vzcontext.output_latch, 0x10) << "the latch got its copy back";
}

TEST_F(RomMachine, FrameHookIsCalled)
{
    // A hook at 0x787D that counts into 0x7F00: INC (HL) via a tiny routine at 0x7F10.
    type("POKE 32528,52:POKE 32529,201\n");       // 7F10: inc (hl); ret   (HL is free in the hook)
    // 7F12: ld hl,7F00h; jp 7F10h. The hook jumps there.
    type("POKE 32530,33:POKE 32531,0:POKE 32532,127\n");
    type("POKE 32533,195:POKE 32534,16:POKE 32535,127\n");
    type("POKE 30846,18:POKE 30847,127:POKE 30845,195\n"); // 787D: jp 7F12h
    const uint8_t count = vzcontext.memory[0x7F00];
    frames(10);
    EXPECT_EQ(static_cast<uint8_t>(vzcontext.memory[0x7F00] - count), 10);
}

TEST_F(RomMachine, ScreenEditorRubsOutAndEditsListedLines)
{
    // Host keys pressed directly in the matrix: row, bit.
    auto press = [&](std::initializer_list<std::pair<int, int>> keys) {
        for (auto [r, b] : keys) vzcontext.key_matrix[r] |= static_cast<uint8_t>(1 << b);
        frames(4);
        for (auto [r, b] : keys) vzcontext.key_matrix[r] &= static_cast<uint8_t>(~(1 << b));
        frames(2);
    };
    const std::pair<int, int> ctrl{1, 2}, up{7, 4}, right{4, 1}, backspace{8, 4};

    ASSERT_TRUE(emu_vkey_type("PRINT 12", 8));
    while (emu_vkey_busy()) frames(1);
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

namespace {

// Host keys held in the matrix: row, data bit.
constexpr std::pair<int, int> key_z{2, 4};

class RomRealPrograms : public RomMachine {
protected:
    void hold(std::pair<int, int> key, int n)
    {
        vzcontext.key_matrix[key.first] |= static_cast<uint8_t>(1 << key.second);
        frames(n);
        vzcontext.key_matrix[key.first] &= static_cast<uint8_t>(~(1 << key.second));
    }
    void escape()
    {
        vzcontext.key_matrix[8] |= escape_key;
        frames(5);
        vzcontext.key_matrix[8] &= static_cast<uint8_t>(~escape_key);
        frames(10);
    }
    // Types while the program runs, at the typing engine's pace.
    void type_running(const std::string& text)
    {
        ASSERT_TRUE(emu_vkey_type(text.data(), text.size()));
        while (emu_vkey_busy()) frames(1);
        frames(5);
    }
    void poke(uint16_t address, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes) vzcontext.memory[address++] = b;
    }
};

} // namespace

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
    ASSERT_EQ(vzcontext.output_latch, 0x08);
    const int clicks = host.transitions;
    type_running("AB");
    hold(key_z, 40);
    EXPECT_EQ(vzcontext.output_latch, 0x08) << "still the graphics screen";
    EXPECT_EQ(host.transitions, clicks);
}

// A game copies itself over the RAM vectors at 0x7800-0x7814 and then waits
// for its 0x787D hook with EI:HALT: the frame interrupt must not go through
// RAM.
TEST_F(RomRealPrograms, FrameInterruptDoesNotGoThroughRam)
{
    poke(0x9100, {});
    for (int i = 0; i < 21; ++i) vzcontext.memory[0x9100 + i] = 0xFF; // RST 38 everywhere
    poke(0x9000, {0x21, 0x00, 0x91, 0x11, 0x00, 0x78, 0x01, 0x15, 0x00, 0xED, 0xB0, // copy over 7800-7814
                  0x3E, 0xC3, 0x32, 0x7D, 0x78, 0x21, 0x50, 0x90, 0x22, 0x7E, 0x78, // hook: jp 9050h
                  0xFB, 0x76, 0x18, 0xFC});                                          // ei: halt: jr
    poke(0x9050, {0x21, 0x00, 0x92, 0x34, 0xC9});                                    // inc (9200h)
    type("POKE 30862,0:POKE 30863,144:X=USR(0)\n");
    const uint8_t count = vzcontext.memory[0x9200];
    frames(10);
    EXPECT_EQ(static_cast<uint8_t>(vzcontext.memory[0x9200] - count), 10);
    EXPECT_EQ(vzcontext.memory[0x7812], 0xFF) << "the machine did not start again";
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
        vzcontext.cpu.reg_r = 0; // as at power-on; a reset keeps R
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
// 0x7952-0x7953, 0x797F-0x7985 and from 0x7A29 on, past the line buffer:
// typing, listing, running and printing leave them alone, and a DI:RET kept
// at 0x7952 runs as USR.
TEST_F(RomRealPrograms, ProgramsOwnBytesSurviveBasic)
{
    const std::pair<uint16_t, uint16_t> kept[] = {{0x7847, 0x7849}, {0x7952, 0x7953}, {0x797F, 0x7985}, {0x7A29, 0x7A9C}};
    auto fill = [&](bool check) {
        for (auto [first, last] : kept)
            for (unsigned a = first; a <= last; ++a) {
                const uint8_t v = static_cast<uint8_t>(a * 7 + 3);
                if (check)
                    EXPECT_EQ(vzcontext.memory[a], v) << std::hex << a;
                else
                    vzcontext.memory[a] = v;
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
