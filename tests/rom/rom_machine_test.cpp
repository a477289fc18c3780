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
    speaker_start(ticks);
    type("A");
    // The click swings the speaker from side to side at volume 4 (a level
    // of 1024 each way) and leaves it at rest.
    EXPECT_GT(loudest, 1000) << "the key clicked";
    EXPECT_EQ(speaker_level, 0);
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
