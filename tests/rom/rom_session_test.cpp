// Whole sessions with our BASIC ROM through the headless runner, the way a
// user (or CI) drives the program: boot, type and list a program, run it, save
// it to tape through the emulator's trap, load the file into a fresh machine
// (dropped, or by the machine's own CLOAD of its name), and load a
// machine-code program.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "rom_session.h"

#ifdef TALLIX_PROGRAM

namespace fs = std::filesystem;

using RomSessionTest = RomSession;

TEST_F(RomSessionTest, BootsToReadyWithinTwoSeconds)
{
    run({"--frames", "100", "--screen-text", "-"});
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0][0].rfind("TALLIX BASIC", 0), 0u) << joined(screens[0]);
    bool ready = false;
    for (const auto& r : screens[0]) ready = ready || r == "READY";
    EXPECT_TRUE(ready) << joined(screens[0]);
}

TEST_F(RomSessionTest, ListShowsTheProgramAsTyped)
{
    const std::vector<std::string> program = {
        "10 REM TALLIX: \"AS TYPED\" ",
        "20 FOR I=1 TO 3 STEP 2:NEXT I",
        "30 IF I>=3 THEN 60 ELSE STOP",
        "40 A=PEEK(30000)+2*3-(1/2)^2",
        "50 INPUT \"X\";X:PRINT@ 64,X,-X;",
        "60 GOSUB 100:CLS:POKE 1,A OR 2",
        "100 PRINT TAB(3);NOT B<>C:RETURN",
    };
    std::string text = "NEW\n";
    for (const auto& line : program) text += line + "\n";
    // Deleting a line, replacing one and inserting one out of order.
    text += "35 END\n70 REM GONE\n70\n25 LET B=1\n";
    run({"--frames", "50", "--type", text + "LIST\n", "--screen-text", "-", "--type", "CLS:LIST 25-50\n",
         "--screen-text", "-", "--type", "CLS:LIST 100\n", "--screen-text", "-"});
    std::vector<std::string> expected = program;
    expected[0] = "10 REM TALLIX: \"AS TYPED\"";       // trailing blanks are not kept
    expected.insert(expected.begin() + 2, "25 LET B=1");
    expected.insert(expected.begin() + 4, "35 END");
    EXPECT_EQ(joined(after("LIST", 0)), joined(expected));
    EXPECT_EQ(joined(after("", 1)), joined({expected.begin() + 2, expected.begin() + 7})) << joined(screens.at(1));
    EXPECT_EQ(joined(after("", 2)), joined({expected.back()}));
}

TEST_F(RomSessionTest, ListShowsEveryToken)
{
    // The keywords of tokens 0x80-0xFA, in order, as LIST must show them.
    const char* keywords[] = {
        "END", "FOR", "RESET", "SET", "CLS", "CMD", "RANDOM", "NEXT", "DATA", "INPUT", "DIM", "READ",
        "LET", "GOTO", "RUN", "IF", "RESTORE", "GOSUB", "RETURN", "REM", "STOP", "ELSE", "COPY",
        "COLOR", "VERIFY", "DEFINT", "DEFSNG", "DEFDBL", "CRUN", "MODE", "SOUND", "RESUME", "OUT",
        "ON", "OPEN", "FIELD", "GET", "PUT", "CLOSE", "LOAD", "MERGE", "NAME", "KILL", "LSET",
        "RSET", "SAVE", "SYSTEM", "LPRINT", "DEF", "POKE", "PRINT", "CONT", "LIST", "LLIST",
        "DELETE", "AUTO", "CLEAR", "CLOAD", "CSAVE", "NEW", "TAB(", "TO", "FN", "USING", "VARPTR",
        "USR", "ERL", "ERR", "STRING$", "INSTR", "POINT", "TIME$", "MEM", "INKEY$", "THEN", "NOT",
        "STEP", "+", "-", "*", "/", "^", "AND", "OR", ">", "=", "<", "SGN", "INT", "ABS", "FRE",
        "INP", "POS", "SQR", "RND", "LOG", "EXP", "COS", "SIN", "TAN", "ATN", "PEEK", "CVI", "CVS",
        "CVD", "EOF", "LOC", "LOF", "MKI$", "MKS$", "MKD$", "CINT", "CSNG", "CDBL", "FIX", "LEN",
        "STR$", "VAL", "ASC", "CHR$", "LEFT$", "RIGHT$", "MID$"};
    static_assert(sizeof keywords / sizeof *keywords == 0xFA - 0x80 + 1);
    // Lines of up to 25 tokens separated by blanks. After DATA the text up to
    // a colon and after REM the rest of the line are not tokens, so a colon
    // follows DATA and REM ends its line.
    std::vector<uint8_t> data;
    std::vector<std::string> expected;
    uint16_t address = 0x7AE9;
    unsigned token = 0x80;
    for (uint16_t line = 1; token <= 0xFA; ++line) {
        std::vector<uint8_t> text;
        std::string shown = std::to_string(line) + " ";
        for (int n = 0; n < 25 && token <= 0xFA; ++n, ++token) {
            const char separator = token == 0x89 ? ':' : ' '; // the one after DATA
            if (n) {
                text.push_back(static_cast<uint8_t>(separator));
                shown += separator;
            }
            text.push_back(static_cast<uint8_t>(token));
            shown += keywords[token - 0x80];
            if (token == 0x93) {
                ++token;
                break;
            }
        }
        text.push_back(0);
        address = static_cast<uint16_t>(address + 4 + text.size());
        data.insert(data.end(), {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                                 static_cast<uint8_t>(line), 0});
        data.insert(data.end(), text.begin(), text.end());
        expected.push_back(shown);
    }
    data.insert(data.end(), {0, 0});
    write_bytes("TOKENS.VZ", vz_file("TOKENS", 0xF0, 0x7AE9, data));
    std::vector<std::string> args = {"--frames", "50", "--load", "TOKENS.VZ"};
    for (size_t i = 1; i <= expected.size(); ++i) {
        args.insert(args.end(), {"--type", "CLS:LIST " + std::to_string(i) + "\n", "--screen-text", "-"});
    }
    run(args);
    ASSERT_EQ(screens.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(listed_line(i), expected[i]);
}

// Every keyword that can be typed, typed where real programs put them: right
// after a string's closing quote, after ':' behind a DATA statement that
// holds a quoted comma, and as plain text after an apostrophe. LIST must
// show each line exactly as it was typed (it once took the second quote of
// a line for the start of DATA, and showed the rest of the line raw).
TEST_F(RomSessionTest, ListShowsKeywordsAfterStringsAsTyped)
{
    const char* keywords[] = {
        "END", "FOR", "RESET", "SET", "CLS", "NEXT", "DATA", "INPUT", "DIM", "READ", "LET", "GOTO", "RUN", "IF",
        "RESTORE", "GOSUB", "RETURN", "REM", "STOP", "ELSE", "COPY", "COLOR", "VERIFY", "CRUN", "MODE", "SOUND",
        "OUT", "LPRINT", "POKE", "PRINT", "CONT", "LIST", "LLIST", "CLEAR", "CLOAD", "CSAVE", "NEW", "TAB(",
        "TO", "USING", "USR", "POINT", "INKEY$", "THEN", "NOT", "STEP", "+", "-", "*", "/", "^", "AND", "OR",
        ">", "=", "<", "SGN", "INT", "ABS", "FRE", "INP", "SQR", "RND", "LOG", "EXP", "COS", "SIN", "TAN",
        "ATN", "PEEK", "LEN", "STR$", "VAL", "ASC", "CHR$", "LEFT$", "RIGHT$", "MID$"};
    std::vector<std::string> lines;
    std::string typed = "NEW\n";
    for (const char* k : keywords) {
        const std::string n = std::to_string(lines.size() + 1);
        lines.push_back(n + " A$=\"X\"" + k + ":DATA \"A,B\",2:" + k + "'" + k + "\"" + k);
        typed += lines.back() + "\n";
    }
    std::vector<std::string> args = {"--frames", "50", "--type", typed};
    for (size_t i = 1; i <= lines.size(); ++i)
        args.insert(args.end(), {"--type", "CLS:LIST " + std::to_string(i) + "\n", "--screen-text", "-"});
    run(args);
    ASSERT_EQ(screens.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(listed_line(i), lines[i]);
}

TEST_F(RomSessionTest, RunShowsWhatProgramsPrint)
{
    struct Case {
        const char* program;
        std::vector<std::string> output;
    };
    const Case cases[] = {
        {"10 FOR I=1 TO 5:PRINT I*I;:NEXT\n20 FOR J=9 TO 1 STEP -4:PRINT J:NEXT J\n",
         {" 1  4  9  16  25  9", " 5", " 1"}},
        {"10 GOSUB 100:PRINT \"BACK\":END\n100 PRINT \"IN \";:GOSUB 200:RETURN\n200 PRINT \"DEEP \";:RETURN\n",
         {"IN DEEP BACK"}},
        {"10 A=7:IF A>5 THEN PRINT \"BIG\" ELSE PRINT \"SMALL\"\n20 IF A<5 PRINT \"NO\"\n"
         "30 IF A=7 GOTO 50\n40 PRINT \"SKIPPED\"\n50 IF A THEN 60\n55 PRINT \"NOT HERE\"\n60 PRINT \"END\"\n",
         {"BIG", "END"}},
        {"10 PRINT 2+3*4;-2^2;(2+3)*4;7/2;-7/2\n20 PRINT 6 AND 3;6 OR 3;NOT 0;5>3;5<=3\n",
         {" 14 -4  20  3.5 -3.5", " 2  7 -1 -1  0"}},
        {"10 PRINT \"A\",\"B\";\n20 PRINT \"C\"\n", {"A               BC"}},
        {"10 A=1\n20 B=A/0\n", {"?DIVISION BY ZERO ERROR IN 20"}},
        {"10 GOTO 30\n", {"?UNDEFINED STATEMENT ERROR IN 10"}},
        {"10 PRINT 1:NEXT\n", {" 1", "?NEXT WITHOUT FOR ERROR IN 10"}},
        {"10 GOSUB 20:PRINT 2\n20 RETURN:RETURN\n", {" 2", "?RETURN WITHOUT GOSUB ERROR IN 2", "0"}},
        {"10 X=5:Y=X*X:PRINT Y\n20 PRINT 1+\n", {" 25", "?SYNTAX ERROR IN 20"}},
        {"10 PRINT 1\n20 STOP\n30 PRINT 3\n", {" 1", "BREAK IN 20"}},
        {"10 POKE 30000,200:PRINT PEEK(30000);ABS(-3);SGN(-9);INT(4)\n", {" 200  3 -1  4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        run({"--frames", "50", "--type", std::string("NEW\n") + c.program + "CLS\nRUN\n", "--frames", "25",
             "--screen-text", "-"});
        EXPECT_EQ(joined(after("RUN")), joined(c.output)) << joined(screens.back());
    }
}

TEST_F(RomSessionTest, ScreenHasTheMachinesPolarity)
{
    // Normal text has bit 6 set: a blank cell after CLS is 96, a printed 'A'
    // is 65. POKE 30744,1 swaps the looks: the blank is 32, 'H' is 8 and the
    // text shows inverse (lower case in the dump). Letters typed in lower
    // case are the machine's capitals, as the user means them.
    run({"--frames", "50", "--type", "CLS:PRINT PEEK(28700)\nPRINT@64,\"A\";:PRINT PEEK(28736)\n", "--screen-text", "-",
         "--type", "NEW\n10 PRINT@0,\"aB\";:PRINT PEEK(28672);PEEK(28673)\nCLS\nRUN\n", "--screen-text", "-", "--type",
         "POKE 30744,1:CLS:PRINT \"HI\";PEEK(28672);PEEK(28700)\n", "--screen-text", "-"});
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[0][0], " 96") << joined(screens[0]);
    EXPECT_EQ(screens[0][2].substr(0, 5), "A 65 ") << joined(screens[0]);
    EXPECT_EQ(screens[1][0], "AB 65  66") << joined(screens[1]);
    EXPECT_EQ(screens[2][0], "hi 8  32") << joined(screens[2]);
    EXPECT_EQ(screens[2][1], "ready");
}

// --type types as a paste does: letters as the machine's capitals, and each
// kind of character without a key left out with one line on standard error,
// however often it comes.
TEST_F(RomSessionTest, TypeTypesLowerCaseAsCapitalsAndLeavesOutWhatHasNoKey)
{
    run({"--frames", "50", "--type", "print \"hello\"\n", "--screen-text", "-", "--type",
         "new\n10 a$=\"{x}\":print a${;len(a$)\n20 if a$<>\"x\" then print \"~{\"\nrun\n", "--screen-text",
         "-"});
    EXPECT_EQ(joined(after("PRINT \"HELLO\"", 0)), joined({"HELLO"}));
    EXPECT_EQ(joined(after("RUN")), joined({"X 1"})) << joined(screens.back());
    EXPECT_EQ(read_text("err.txt"), "tallix: the machine has no key for \"{\" (U+007B): 3 left out of the typed text\n"
                                    "tallix: the machine has no key for \"}\" (U+007D): 1 left out of the typed text\n"
                                    "tallix: the machine has no key for \"~\" (U+007E): 1 left out of the typed text\n");
}

// A line longer than the 64 characters the editor takes is entered cut short
// (the rest beeps); the runner names the first such line and counts the rest.
TEST_F(RomSessionTest, TypeTellsOfLinesTheEditorCuts)
{
    const std::string long_line = "120 REM " + std::string(63, 'A');
    run({"--frames", "50", "--type",
         "NEW\n" + long_line + "\n130 PRINT 1\nPRINT \"" + std::string(70, 'B') + "\"\n", "--type",
         "CLS:LIST\n", "--screen-text", "-"});
    EXPECT_EQ(listed_line(0).substr(0, 64), long_line.substr(0, 64)) << joined(screens.back());
    EXPECT_EQ(read_text("err.txt"), "tallix: typed line 120 is 71 characters long; the machine's editor takes 64, so "
                                    "it was cut; so was 1 more line\n");
}

// A program that waits for any key right after RUN starts with RETURN still
// down: it waits all the same, and takes the next key typed.
TEST_F(RomSessionTest, RunDoesNotSkipAWaitForAnyKey)
{
    const char* waits[] = {"20 IF INKEY$=\"\"THEN 20\n", "20 A$=INKEY$:IFA$=\"\"THEN20\n"};
    for (const char* wait : waits) {
        SCOPED_TRACE(wait);
        run({"--frames", "50", "--type", std::string("10 PRINT\"PRESS A KEY\"\n") + wait + "30 PRINT\"GOT IT\"\nRUN\n",
             "--frames", "50", "--screen-text", "-", "--type", "X", "--frames", "25", "--screen-text", "-"});
        ASSERT_EQ(screens.size(), 2u);
        const std::vector<std::string> waiting = after("RUN", 0); // no READY: the rows to the end
        ASSERT_FALSE(waiting.empty()) << joined(screens[0]);
        EXPECT_EQ(waiting[0], "PRESS A KEY");
        EXPECT_EQ(joined(waiting).find("GOT IT"), std::string::npos) << joined(screens[0]);
        EXPECT_EQ(joined(after("RUN", 1)), joined({"PRESS A KEY", "GOT IT"})) << joined(screens[1]);
    }
}

TEST_F(RomSessionTest, BreakStopsAnEndlessLoopAndBasicGoesOn)
{
    run({"--frames", "50", "--type", "10 GOTO 10\nRUN\n", "--frames", "25", "--press", "BREAK", "--type",
         "PRINT 7\n", "--screen-text", "-"});
    EXPECT_EQ(joined(after("RUN")), joined({"BREAK IN 10"})) << joined(screens.back());
    EXPECT_EQ(joined(after("PRINT 7")), joined({" 7"})) << joined(screens.back());
}

TEST_F(RomSessionTest, CsaveWritesTheProgramAndAFreshMachineLoadsIt)
{
    run({"--frames", "50", "--type", "NEW\n10 PRINT \"HI\"\n20 A=A+1:IF A<3 GOTO 10\nCSAVE \"HELLO\"\n",
         "--frames", "100", "--screen-text", "-"});
    const std::vector<uint8_t> file = read_bytes("HELLO.VZ");
    // Two lines from 0x7AE9: link, number, tokens, 0; then the closing 00 00.
    const std::vector<uint8_t> program = {
        0xF4, 0x7A, 10, 0, 0xB2, ' ', '"', 'H', 'I', '"', 0,
        0x09, 0x7B, 20, 0, 'A', 0xD5, 'A', 0xCD, '1', ':', 0x8F, ' ', 'A', 0xD6, '3', ' ', 0x8D, ' ', '1', '0', 0,
        0, 0};
    EXPECT_EQ(file, vz_file("HELLO", 0xF0, 0x7AE9, program));
    const auto& rows = screens.back();
    const auto saved = std::find(rows.begin(), rows.end(), "CSAVE \"HELLO\"");
    ASSERT_LT(saved + 1, rows.end());
    EXPECT_EQ(saved[1], "READY") << joined(rows);

    fs::rename(dir / "HELLO.VZ", dir / "COPY.VZ");
    run({"--frames", "50", "--load", "COPY.VZ", "--type", "LIST\n", "--screen-text", "-", "--type",
         "CLS\nRUN\n", "--frames", "10", "--screen-text", "-"});
    EXPECT_EQ(joined(after("LIST", 0)), joined({"10 PRINT \"HI\"", "20 A=A+1:IF A<3 GOTO 10"}));
    EXPECT_EQ(joined(after("RUN", 1)), joined({"HI", "HI", "HI"}));
}

// The machine's own CLOAD "NAME" finds the NAME.VZ that CSAVE "NAME" wrote
// in the current folder, in the same run and in a fresh machine; a nameless
// CSAVE's 001.VZ comes back with CLOAD "001". The --type step runs until the
// tape has played. A name with no file, and CLOAD without a name, wait at
// WAITING as the machine does with no tape, and nothing is said.
TEST_F(RomSessionTest, CloadOfANameLoadsTheFileCsaveWrote)
{
    run({"--frames", "50", "--type", "10 PRINT \"HI\"\n20 A=A+1:IF A<3 GOTO 10\nCSAVE \"HELLO\"\n", "--frames",
         "150", "--type", "NEW\n", "--type", "CLOAD \"HELLO\"\n", "--type", "CLS\nLIST\n", "--screen-text", "-",
         "--type", "CLS\nRUN\n", "--frames", "10", "--screen-text", "-"});
    EXPECT_EQ(joined(after("LIST", 0)), joined({"10 PRINT \"HI\"", "20 A=A+1:IF A<3 GOTO 10"})) << joined(screens[0]);
    EXPECT_EQ(joined(after("RUN", 1)), joined({"HI", "HI", "HI"}));
    EXPECT_EQ(read_text("err.txt"), "tallix: SAVED HELLO.VZ in " + fs::canonical(dir).string() + "\n");

    run({"--frames", "50", "--type", "CLOAD \"HELLO\"\n", "--screen-text", "-", "--type", "CSAVE\nNEW\n", "--frames",
         "150", "--type", "CLOAD \"001\"\n", "--type", "CLS\nRUN\n", "--frames", "10", "--screen-text", "-"});
    EXPECT_EQ(joined(after("CLOAD \"HELLO\"", 0)), joined({"WAITING", "FOUND HELLO"}));
    EXPECT_EQ(joined(after("RUN", 1)), joined({"HI", "HI", "HI"}));
    EXPECT_EQ(read_bytes("001.VZ").size(), read_bytes("HELLO.VZ").size());

    for (const char* line : {"CLOAD \"NOPE\"\n", "CLOAD\n"}) {
        run({"--frames", "50", "--type", line, "--frames", "300", "--screen-text", "-"});
        std::vector<std::string> rows = after(std::string(line, std::strlen(line) - 1), 0);
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        EXPECT_EQ(joined(rows), joined({"WAITING"})) << line;
        EXPECT_EQ(read_text("err.txt"), "") << line;
    }
}

TEST_F(RomSessionTest, ProgramTextAsRealProgramsWriteIt)
{
    // A comma for THEN (with a statement or a line), ":ELSE", an IF inside an
    // IF, the apostrophe remark (stored as ':' REM 0xFB) and DATA with a
    // quoted colon; listed as typed, run, saved and loaded into a fresh machine.
    const std::vector<std::string> program = {
        "10 'A REMARK \"WITH\" PRINT",
        "20 A=5:IF A>3,PRINT \"BIG\":ELSE 9",
        "30 IF A<3,50 ELSE PRINT 3 ' TAIL",
        "40 IF A,IF A>9,9 ELSE PRINT 4",
        "45 IF 0,IF 1,9 ELSE 9 ELSE 47",
        "46 PRINT \"NO\"",
        "47 PRINT 5",
        "50 DATA \"X:Y\",2 'DATA",
    };
    std::string text = "NEW\n";
    for (const auto& line : program) text += line + "\n";
    run({"--frames", "50", "--type", text + "CLS:LIST\n", "--screen-text", "-", "--type", "CLS:RUN\n",
         "--screen-text", "-", "--type", "CSAVE \"REAL\"\n", "--frames", "150"});
    EXPECT_EQ(joined(after("", 0)), joined(program));
    EXPECT_EQ(joined(after("", 1)), joined({"BIG", " 3", " 4", " 5"}));
    const std::vector<uint8_t> file = read_bytes("REAL.VZ");
    const uint8_t apostrophe_line[] = {10, 0, 0x3A, 0x93, 0xFB, 'A', ' ', 'R'};
    EXPECT_NE(std::search(file.begin(), file.end(), std::begin(apostrophe_line), std::end(apostrophe_line)), file.end());

    run({"--frames", "50", "--load", "REAL.VZ", "--type", "CLS:LIST\n", "--screen-text", "-"});
    EXPECT_EQ(joined(after("", 0)), joined(program));
}

TEST_F(RomSessionTest, InverseAndGraphicsBytesShowAsTheCharactersTheyAre)
{
    // Inside quotes and after REM and DATA the bytes 0x80-0xFF are characters:
    // 0xC1 an inverse 'A' (not the token USR), 0x8F a graphics block, 0xE0 an
    // inverse blank, 0xF5 an inverse '5'. LIST and RUN show them so.
    const std::vector<uint8_t> line10 = {0xB2, ' ', '"', 0xC1, 0x8F, 'B', 0xE0, 0xF5, '"', 0};    // PRINT "..."
    const std::vector<uint8_t> line20 = {0x93, ' ', 0xC8, 0x80, 0};                           // REM ...
    const std::vector<uint8_t> line30 = {0x88, ' ', 0xCC, 0xBF, ':', 0xB2, ' ', '1', 0};      // DATA ..:PRINT 1
    std::vector<uint8_t> data;
    uint16_t address = 0x7AE9;
    uint16_t number = 10;
    for (const auto* text : {&line10, &line20, &line30}) {
        address = static_cast<uint16_t>(address + 4 + text->size());
        data.insert(data.end(), {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                                 static_cast<uint8_t>(number), 0});
        data.insert(data.end(), text->begin(), text->end());
        number = static_cast<uint16_t>(number + 10);
    }
    data.insert(data.end(), {0, 0});
    write_bytes("BYTES.VZ", vz_file("BYTES", 0xF0, 0x7AE9, data));
    run({"--frames", "50", "--load", "BYTES.VZ", "--type", "CLS:LIST\n", "--screen-text", "-", "--type",
         "CLS:RUN\n", "--screen-text", "-"});
    EXPECT_EQ(joined(after("", 0)), joined({"10 PRINT \"a#B 5\"", "20 REM h#", "30 DATA l#:PRINT 1"}));
    EXPECT_EQ(joined(after("", 1)), joined({"a#B 5", " 1"}));
}

TEST_F(RomSessionTest, MachineCodeProgramStartsAfterLoading)
{
    // At 0x7B00: write "OK" at the start of screen row 8 and stay there.
    const std::vector<uint8_t> code = {
        0x21, 0x00, 0x71,       // ld hl,7100h
        0x36, 0x4F,             // ld (hl),'O'   (bit 6 set: the normal look)
        0x23,                   // inc hl
        0x36, 0x4B,             // ld (hl),'K'
        0x18, 0xFE};            // jr $
    write_bytes("OK.VZ", vz_file("OK", 0xF1, 0x7B00, code));
    run({"--frames", "50", "--load", "OK.VZ", "--frames", "10", "--screen-text", "-"});
    EXPECT_EQ(screens.back().at(8).substr(0, 2), "OK") << joined(screens.back());
}

// RAM and video memory start zeroed; --ram-fill gives them another byte or
// a random pattern (the same for the same seed) from power-on on.
TEST_F(RomSessionTest, RamFillChoosesWhatMemoryStartsWith)
{
    const std::string peek = "PRINT PEEK(40000);PEEK(65535);PEEK(29184)\n";
    const struct {
        std::vector<std::string> fill;
        const char* shown;
    } cases[] = {{{}, " 0  0  0"}, {{"--ram-fill", "0x7F"}, " 127  127  127"}, {{"--ram-fill", "229"}, " 229  229  229"}};
    for (const auto& c : cases) {
        std::vector<std::string> args = c.fill;
        args.insert(args.end(), {"--frames", "50", "--type", "CLS:" + peek, "--screen-text", "-"});
        run(args);
        EXPECT_EQ(joined(after("")), std::string(c.shown) + "\n") << (c.fill.empty() ? "zeros" : c.fill[1]);
    }
    std::vector<std::string> first_and_second;
    for (const char* seed : {"random:7", "random:7", "random:8"}) {
        run({"--ram-fill", seed, "--frames", "50", "--type", "CLS:" + peek, "--screen-text", "-"});
        first_and_second.push_back(joined(after("")));
    }
    EXPECT_EQ(first_and_second[0], first_and_second[1]);
    EXPECT_NE(first_and_second[0], first_and_second[2]);
}

#endif // TALLIX_PROGRAM
