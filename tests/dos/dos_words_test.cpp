// The DOS's words (words.asm): which statements it takes from BASIC's
// statement fetch, in every spelling a line can hold them (letters, BASIC's
// tokens, a letter and a token), and which it leaves to BASIC; the command
// is seen being dispatched (the trace of the processor at rst_run, with its
// number in C). The statements after a command run on; a word after THEN
// needs a ':'; RST 10 called from anywhere else passes straight on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos_machine.h"

namespace {

// Notes the command number each time the DOS dispatches one.
class DispatchNoter final : public VzHost {
public:
    uint16_t at = 0;
    std::vector<int> commands;
    bool tracing() override { return true; }
    void trace(const VzMachine& m, uint16_t pc) override
    {
        if (pc == at) commands.push_back(m.board.cpu.regs.word[0] & 0xFF);
    }
};

// The commands, by number, in the documented order of the words.
namespace word {
enum { dir, load, run, save, bload, brun, bsave, era, ren, init, drive, dcopy, status, open, pr, in, close };
}
constexpr int basic = -1; // BASIC's own statement

struct Typed {
    const char* line;
    int command;
};

} // namespace

class DosWordsTest : public DosMachine {
protected:
    void SetUp() override
    {
        noter.at = uint16_t(dos_symbol("rst_run"));
        frame_host = &noter;
        DosMachine::SetUp();
    }
    // Types the line and waits for READY; DCOPY's first question, which
    // waits for a key, is answered with BREAK.
    std::vector<int> run_line(const std::string& line)
    {
        noter.commands.clear();
        const std::string typed = line + "\n";
        EXPECT_TRUE(emu_vkey_type(machine, typed.data(), typed.size()));
        while (emu_vkey_busy(machine)) frames(1);
        for (int i = 0; i < 50 * 30 && !emu_waiting_for_key(board, machine.prompt); ++i) {
            frames(1);
            if (row_starts("SOURCE DISK (1/2)?")) board.key_matrix[8] |= escape_key;
        }
        board.key_matrix[8] &= uint8_t(~escape_key);
        frames(5);
        return noter.commands;
    }
    bool row_starts(const std::string& text) const
    {
        for (int r = 0; r < 16; ++r)
            if (row(r).rfind(text, 0) == 0) return true;
        return false;
    }
    // A program of one line 10 holding `text` as it stands (tokens and all).
    void store_program(const std::string& text)
    {
        const std::vector<uint8_t> p = basic_program({{10, text}});
        std::memcpy(board.memory + 0x7AE9, p.data(), p.size());
        for (uint16_t a : {0x78F9, 0x78FB, 0x78FD}) {
            board.memory[a] = uint8_t((0x7AE9 + p.size()) & 0xFF);
            board.memory[a + 1] = uint8_t((0x7AE9 + p.size()) >> 8);
        }
    }
    DispatchNoter noter;
};

// Every word as it is typed: the tokeniser leaves most of them as letters,
// makes RUN its token, BRUN B and the RUN token, DCOPY D and the COPY token.
TEST_F(DosWordsTest, EveryWordTypedRunsItsCommand)
{
    const Typed typed[] = {
        {"DIR", word::dir},
        {"LOAD\"GAME\"", word::load},
        {"RUN \"GAME\"", word::run},
        {"SAVE\"GAME\"", word::save},
        {"BLOAD\"PIC\"", word::bload},
        {"BRUN \"PIC\"", word::brun},
        {"BSAVE\"PIC\",7000,77FF", word::bsave},
        {"ERA\"OLD\"", word::era},
        {"REN\"A\",\"B\"", word::ren},
        {"INIT", word::init},
        {"DRIVE 1", word::drive},
        {"DCOPY", word::dcopy},
        {"DCOPY\"GAME\"", word::dcopy},
        {"STATUS", word::status},
        {"OPEN\"F\",1", word::open},
        {"PR#\"F\",A", word::pr},
        {"IN#\"F\",A$", word::in},
        {"CLOSE\"F\"", word::close},
        {"  DIR", word::dir},
        {"DRIVE(1)", word::drive},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.line);
        EXPECT_EQ(run_line(t.line), std::vector<int>{t.command}) << screen();
        EXPECT_EQ(last_row(), "READY");
    }
}

// The same words as programs saved elsewhere may hold them: word::load, word::save,
// OPEN and CLOSE as BASIC's tokens of them (which its tokeniser never makes
// of typed text), and the words it does make tokens of spelt out.
TEST_F(DosWordsTest, TokensAndLettersInAStoredProgramAreTheSameWords)
{
    const Typed stored[] = {
        {"\xA7\"GAME\"", word::load},
        {"\xAD\"GAME\"", word::save},
        {"\xA2\"F\",0", word::open},
        {"\xA6\"F\"", word::close},
        {"B\xA7\"PIC\"", word::bload},
        {"B\xAD\"PIC\",7000,77FF", word::bsave},
        {"B\x8E\"PIC\"", word::brun},
        {"BRUN\"PIC\"", word::brun},
        {"RUN\"GAME\"", word::run},
        {"DCOPY", word::dcopy},
        {"D\x96\"GAME\"", word::dcopy},
        {"   DRIVE 2", word::drive},
        {"A\xD5" "1: DRIVE 2", word::drive},
    };
    for (const Typed& t : stored) {
        SCOPED_TRACE(t.line);
        store_program(t.line);
        EXPECT_EQ(run_line("RUN"), std::vector<int>{t.command}) << screen();
    }
}

// What follows a word decides: a word without what its command takes is
// BASIC's (an assignment, a longer name, RUN alone or with a line number),
// and so is every word BASIC does not fetch as a statement's start.
TEST_F(DosWordsTest, StatementsThatAreNotTheDossRunAsBasicsOwn)
{
    struct Case {
        const char* line;
        const char* shows;
    };
    const Case cases[] = {
        {"INITIAL=5:PRINT INITIAL", " 5"},
        {"DIR=3:PRINT DIR", " 3"},
        {"ERASE=2:PRINT ERASE", " 2"},
        {"STATUS1=4:PRINT STATUS1", " 4"},
        {"DRIVE=7:PRINT DRIVE", " 7"},
        {"RUN", "READY"},
        {"PRINT \"DIR\"", "DIR"},
        {"REM DIR", "READY"},
        {"IF 1 THEN DIR", "?SYNTAX ERROR"},
        {"DIR \"X\"", "?SYNTAX ERROR"},
        {"B=2:C=3:S=B*C:PRINT S;B;C", " 6  2  3"},
        {"BA=9:SC=BA+1:PRINT SC", " 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        command("CLS\n");
        EXPECT_TRUE(run_line(c.line).empty()) << screen();
        EXPECT_TRUE(shows(c.shows)) << screen();
    }
}

// A command ends its statement; the line goes on after it, in direct mode
// and in a program, after THEN's ':' and before ELSE.
TEST_F(DosWordsTest, TheStatementsAfterACommandRunOn)
{
    command("CLS\n");
    EXPECT_EQ(run_line("DRIVE 2:PRINT \"ON\""), std::vector<int>{word::drive});
    EXPECT_EQ(field(dos_field::dk), 0x80);
    EXPECT_TRUE(shows("ON")) << screen();
    command("NEW\n10 DRIVE 1:PRINT \"ONE\";\n20 IF 1 THEN :DRIVE 2 ELSE PRINT \"NOT\"\n30 PRINT \"TWO\"\nCLS\n");
    EXPECT_EQ(run_line("RUN"), (std::vector<int>{word::drive, word::drive}));
    EXPECT_TRUE(shows("ONETWO")) << screen();
    EXPECT_EQ(field(dos_field::dk), 0x80);
    EXPECT_EQ(run_line("DRIVE 1 X"), std::vector<int>{word::drive});
    EXPECT_TRUE(shows("?SYNTAX ERROR")) << screen();
}

// RST 10 called by machine code reads the text as BASIC's own does, DOS
// word or not: ld hl,9100h: rst 10h: ld (9300h),hl: ld (9302h),a: ret,
// with " DIR" at 0x9100.
TEST_F(DosWordsTest, Rst10FromElsewherePassesOn)
{
    const uint8_t code[] = {0x21, 0x00, 0x91, 0xD7, 0x22, 0x00, 0x93, 0x32, 0x02, 0x93, 0xC9};
    std::memcpy(board.memory + 0x9000, code, sizeof code);
    std::memcpy(board.memory + 0x9100, " DIR", 5);
    EXPECT_TRUE(run_line("POKE 30862,0:POKE 30863,144:X=USR(0)").empty());
    EXPECT_EQ(word(0x9300), 0x9101);
    EXPECT_EQ(board.memory[0x9302], 'D');
    EXPECT_EQ(last_row(), "READY");
}

// BASIC's own statements, even those that start like a word, pass without
// the work area: a program that has changed IY still runs (only the DOS's
// commands need it). ld iy,0: ret.
TEST_F(DosWordsTest, BasicsStatementsDoNotNeedTheWorkArea)
{
    const uint8_t code[] = {0xFD, 0x21, 0x00, 0x00, 0xC9};
    std::memcpy(board.memory + 0x9000, code, sizeof code);
    command("POKE 30862,0:POKE 30863,144\nCLS\n");
    EXPECT_TRUE(run_line("X=USR(0):BA=9:SC=BA+1:  PRINT SC;:FOR I=1 TO 3:PRINT I;:NEXT").empty());
    EXPECT_EQ(board.cpu.regs.word[5], 0);
    EXPECT_TRUE(shows(" 10  1  2  3")) << screen();
}
