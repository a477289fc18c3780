// The screen editor of our BASIC ROM in-process, driven by keys in the
// matrix: a line of two rows entered whole from either row, a typed line
// stopped at 64 characters, inverse letters read back as they look, insert
// and rubout across the row boundary.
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

// The screen editor driven by keys in the matrix: CTRL with a key, the
// letters typed by the typing engine.
class RomEditorTest : public RomRealPrograms {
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
TEST_F(RomEditorTest, TwoRowLineIsEnteredWholeFromEitherRow)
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
TEST_F(RomEditorTest, TypedLineStopsAtSixtyFourCharacters)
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

// A letter typed with SHIFT is the inverse letter (the typing engine's
// lower case): on the screen it shows inverse, the line is read back from
// the screen as it looks, and in quotes it is a character of its own.
TEST_F(RomEditorTest, InverseLettersTypedWithShiftAreReadBackAsTheyLook)
{
    type("NEW\n10 PRINT@0,\"aB\";:PRINT PEEK(28672);PEEK(28673):PRINT \"a\"<>\"A\"\nCLS\nRUN\n");
    EXPECT_EQ(row(0), "aB 1  66") << screen();
    EXPECT_EQ(row(1), "-1") << screen();
}

// Insert (CTRL+L) and rubout (CTRL+M) in the middle of a two-row line move
// the rest of the line, across the row boundary.
TEST_F(RomEditorTest, InsertAndRuboutCloseAndOpenGapsAcrossRows)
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
