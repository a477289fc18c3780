// Our BASIC ROM running in-process on the machine core: BREAK (CTRL with
// minus) at chosen moments, tapes played by hand (names skipped, a damaged
// tape refused), the key click's care for the latch, the frame hook, and the
// screen editor on a listed line.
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

using RomMachineTest = RomMachine;

} // namespace

TEST_F(RomMachineTest, BreakStopsARunningProgram)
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

TEST_F(RomMachineTest, BreakAbandonsTheLineBeingTyped)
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

TEST_F(RomMachineTest, CloadSkipsOtherNamesAndLoadsTheOneAskedFor)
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

TEST_F(RomMachineTest, CrunLoadsAndRuns)
{
    type("CRUN\n");
    play("P", 0xF0, 0x7AE9, PRINT_7);
    EXPECT_TRUE(shows(" 7")) << screen();
}

TEST_F(RomMachineTest, DamagedTapeIsReported)
{
    type("CLOAD\n");
    play("A", 0xF0, 0x7AE9, PRINT_7, true);
    EXPECT_TRUE(shows("?LOAD ERROR")) << screen();
}

TEST_F(RomMachineTest, KeyClickSoundsAndKeepsTheLatch)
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

TEST_F(RomMachineTest, FrameHookIsCalled)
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
TEST_F(RomMachineTest, SpacesAfterALineNumberAreKeptButTheFirst)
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

TEST_F(RomMachineTest, ScreenEditorRubsOutAndEditsListedLines)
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
