// Programs in our BASIC through the headless runner, point by point as the
// machine's BASIC runs them: arrays, DATA/READ/RESTORE, INPUT, PRINT's
// layout, strings and their functions, CONT, and the errors of each. Every
// table runs its programs in one session and compares the screen each leaves.
#include <string>
#include <vector>

#include "rom_session.h"

#ifdef TALLIX_PROGRAM

namespace {

struct Program {
    const char* text;               // program lines, each ending in \n
    std::vector<std::string> rows;  // what RUN shows from the top, up to READY
};

class RomProgramsTest : public RomSession {
protected:
    // Types each program after NEW, runs it after CLS and keeps the screen.
    void check(const std::vector<Program>& cases, const char* frames = "60")
    {
        std::vector<std::string> args = {"--frames", "50"};
        for (const Program& p : cases)
            args.insert(args.end(), {"--type", std::string("NEW\n") + p.text + "CLS:RUN\n", "--frames", frames,
                                     "--screen-text", "-"});
        run(args);
        ASSERT_EQ(screens.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(joined(after("", i)), joined(cases[i].rows)) << cases[i].text << "\n" << joined(screens[i]);
    }
};

} // namespace

TEST_F(RomProgramsTest, StringsJoinCompareAndLiveInStringSpace)
{
    check({
        {"10 A$=\"HELLO\":B$=A$+\", \"+\"WORLD\":PRINT B$;LEN(B$)\n", {"HELLO, WORLD 12"}},
        // Relations by character codes, -1 or 0; a string that starts a
        // longer one is less.
        {"10 PRINT \"A\"<\"B\";\"B\"<\"A\";\"AB\"=\"AB\";\"A\"<\"AB\"\n"
         "20 PRINT \"B\">\"AB\";\"\"<\"A\";CHR$(193)<>\"A\";\"B\"<=\"A\";\"A\">=\"A\"\n",
         {"-1  0 -1 -1", "-1 -1 -1  0 -1"}},
        {"10 A$=\"X\":IF A$=\"X\" THEN PRINT \"YES\" ELSE PRINT \"NO\"\n", {"YES"}},
        // 50 bytes of string space after reset; CLEAR n sets it (and clears
        // the variables), 0x78A0 = top of memory - string space.
        {"10 PRINT FRE(\"\"):A$=\"X\":CLEAR 300:PRINT FRE(\"\");LEN(A$)\n"
         "20 T=PEEK(30897)+256*PEEK(30898)\n30 PRINT T-PEEK(30880)-256*PEEK(30881)\n40 CLEAR 50\n",
         {" 50", " 300  0", " 300"}},
        // The descriptor: length, then the text's address in string space.
        {"10 A$=\"AB\"+\"C\":P=PEEK(30969)+256*PEEK(30970)+3\n20 Q=PEEK(P+1)+256*PEEK(P+2)\n"
         "30 PRINT PEEK(P);CHR$(PEEK(Q));Q>=PEEK(30880)+256*PEEK(30881)\n",
         {" 3 A-1"}},
        {"10 DIM S$(3):S$(2)=\"X\":S$(3)=S$(2)+S$(1)+\"Y\"\n20 PRINT S$(3);LEN(S$(0))\n", {"XY 0"}},
        {"10 A$=\"A\"+1\n", {"?TYPE MISMATCH ERROR IN 10"}},
        {"10 A=\"X\"\n", {"?TYPE MISMATCH ERROR IN 10"}},
        {"10 PRINT -\"X\"\n", {"?TYPE MISMATCH ERROR IN 10"}},
        {"10 PRINT \"A\"*2\n", {"?TYPE MISMATCH ERROR IN 10"}},
        {"10 PRINT \"A\"=1\n", {"?TYPE MISMATCH ERROR IN 10"}},
        {"10 CLEAR 300:A$=\"X\":FOR I=1 TO 8:A$=A$+A$:NEXT\n", {"?STRING TOO LONG ERROR IN 10"}},
        {"10 CLEAR 50:A$=\"1234567890\":B$=A$+A$+A$+A$:C$=B$+A$\n", {"?OUT OF STRING SPACE ERROR IN 10"}},
    });
}

TEST_F(RomProgramsTest, StringFunctionsGiveWhatTheMachinesBasicGives)
{
    check({
        {"10 B$=\"HELLO WORLD\":PRINT LEFT$(B$,3);\"/\";RIGHT$(B$,2);\"/\";\n"
         "20 PRINT MID$(B$,2,3);\"/\";MID$(B$,7)\n",
         {"HEL/LD/ELL/WORLD"}},
        {"10 B$=\"ABC\":PRINT LEFT$(B$,9);\"/\";RIGHT$(B$,0);\"/\";\n"
         "20 PRINT MID$(B$,5);\"/\";MID$(B$,3,9)\n",
         {"ABC///C"}},
        {"10 PRINT ASC(\"A\");CHR$(66);LEN(\"\");ASC(CHR$(200))\n", {" 65 B 0  200"}},
        // STR$ as PRINT writes the number, leading space included; VAL up to
        // the first character that cannot belong to a number.
        {"10 PRINT STR$(12);\"/\";STR$(-1.5);\"/\";LEN(STR$(7))\n", {" 12/-1.5/ 2"}},
        {"10 PRINT VAL(\"3.5X\")+1;VAL(\" -2E2\");VAL(\"X\");VAL(\"\")\n", {" 4.5 -200  0  0"}},
        {"10 PRINT ASC(\"\")\n", {"?FUNCTION CODE ERROR IN 10"}},
        {"10 PRINT CHR$(256)\n", {"?FUNCTION CODE ERROR IN 10"}},
        {"10 PRINT MID$(\"A\",0)\n", {"?FUNCTION CODE ERROR IN 10"}},
        {"10 PRINT LEN(1)\n", {"?TYPE MISMATCH ERROR IN 10"}},
        {"10 PRINT STR$(\"A\")\n", {"?TYPE MISMATCH ERROR IN 10"}},
        // FRE(0): the free bytes between the arrays and the stack; FRE(""):
        // free string space after collecting its garbage.
        {"10 B=0:A=FRE(0):DIM X(99):B=FRE(0):PRINT A-B\n20 A$=\"AB\"+\"C\":B$=A$+A$:B$=\"\":PRINT FRE(\"\")\n",
         {" 408", " 47"}},
    });
}

TEST_F(RomProgramsTest, GarbageIsCollectedWhenStringSpaceFills)
{
    // Far more text is built and dropped than the 50 bytes hold; what is
    // still referenced (simple strings, an array's elements, the string
    // being built) keeps its contents.
    check({
        {"10 DIM K$(2):K$(1)=\"KEEP\"+\"1\":S$=\"S\"+\"2\"\n"
         "20 FOR I=1 TO 300:T$=STR$(I)+\"ABCDEFGH\"\n30 U$=LEFT$(T$,3)+RIGHT$(T$,2):NEXT\n"
         "40 PRINT K$(1);S$;T$;U$\n",
         {"KEEP1S2 300ABCDEFGH 30GH"}},
    },
          "500");
}

TEST_F(RomProgramsTest, DataAndInputTakeStrings)
{
    check({
        {"10 DATA \"A,B\", CD ,\"E:F\",12\n20 READ A$,B$,C$,D$:PRINT A$;\"/\";B$;\"/\";C$;\"/\";D$\n",
         {"A,B/CD /E:F/12"}},
        {"10 READ A:DATA \"X\"\n", {"?SYNTAX ERROR IN 10"}},
    });
}

TEST_F(RomProgramsTest, DoublesReadComputeAndLoop)
{
    check(
        {
            // READ into a double keeps every digit of the item, into a
            // single it rounds; a short item is exact either way.
            {"10 READ A#,B,C#:PRINT A#:PRINT B;C#\n20 DATA 3.141592653589793,3.141592653589793,1.5D3\n",
             {" 3.141592653589793", " 3.14159  1500"}},
            {"10 READ A#,B:PRINT A#;B\n20 DATA .1,.1\n", {" .1  .1"}},
            // A constant without # is a single, widened when assigned.
            {"10 A#=.1:B#=.1#:PRINT A#:PRINT B#\n", {" .1000000014901161", " .1"}},
            // Eighths add up exactly; a loop over a double counts in single
            // steps; IF takes a double.
            {"10 FOR I=1 TO 24:S#=S#+1#/8:NEXT:PRINT S#\n", {" 3"}},
            {"10 FOR I#=1 TO 2 STEP .5:PRINT I#;:NEXT:PRINT I#\n", {" 1  1.5  2  2.5"}},
            {"10 IF 1#/3>.3333333 THEN PRINT \"Y\" ELSE PRINT \"N\"\n", {"Y"}},
            {"10 READ A#:DATA 1D40\n", {"?OVERFLOW ERROR IN 10"}},
        },
        "200");
}

TEST_F(RomProgramsTest, ArraysHoldTheirElementsInTheMachinesLayout)
{
    check({
        {"10 DIM A(10),B%(3,4)\n20 A(10)=1.5:B%(3,4)=-2:B%(0,4)=B%(3,4)*3\n30 PRINT A(10);B%(3,4);B%(0,4);A(0)\n",
         {" 1.5 -2 -6  0"}},
        // Used before any DIM: 11 elements in each dimension.
        {"10 C(10)=3:D(10,10)=4:PRINT C(10);C(0);D(10,10)\n20 C(11)=1\n", {" 3  0  4", "?BAD SUBSCRIPT ERROR IN 20"}},
        {"10 DIM A(2):DIM A(2)\n", {"?REDIMENSIONED ARRAY ERROR IN 10"}},
        {"10 A(1)=1:DIM A(5)\n", {"?REDIMENSIONED ARRAY ERROR IN 10"}},
        {"10 DIM A(2,2):PRINT A(1)\n", {"?BAD SUBSCRIPT ERROR IN 10"}},
        {"10 PRINT A(-1)\n", {"?BAD SUBSCRIPT ERROR IN 10"}},
        {"10 DIM X(30000)\n", {"?OUT OF MEMORY ERROR IN 10"}},
        // A, A% and A() are three variables; a name counts by two letters.
        {"10 A=1:A%=2:A(1)=3:AB(1)=4:ABC(1)=5:PRINT A;A%;A(1);AB(1)\n", {" 1  2  3  5"}},
        // The subscripts are expressions, elements of other arrays among them;
        // a variable first read inside them is not made, so nothing moves.
        {"10 DIM N%(4):FOR I=0 TO 4:N%(I)=4-I:NEXT\n20 V(N%(1)+1)=7:V(Z)=V(N%(0))+1:PRINT V(4);V(0);Z\n",
         {" 7  8  0"}},
        // The entry: type, second and first letter of the name, the bytes
        // after this count, the dimensions (last first, each highest + 1),
        // then the elements with the first subscript varying fastest.
        {"10 I=0:P=0:DIM B%(3,4):B%(1,0)=7:B%(0,1)=9\n20 P=PEEK(30971)+256*PEEK(30972)\n"
         "30 FOR I=0 TO 19:PRINT PEEK(P+I);:NEXT:PRINT\n"
         "50 PRINT PEEK(30973)+256*PEEK(30974)-P\n",
         {" 2  0  66  45  0  2  5  0  4  0", " 0  0  7  0  0  0  0  0  9  0", " 50"}},
        // Simple variables made after an array move it up.
        {"10 DIM A(3):A(3)=9:B=1:C=2:PRINT A(3);B;C\n", {" 9  1  2"}},
    });
}

TEST_F(RomProgramsTest, DataIsReadInOrderAndRestored)
{
    check({
        {"10 DATA 1,2.5, -3 ,1E3\n20 READ A,B%,C:READ D\n30 PRINT A;B%;C;D\n", {" 1  2 -3  1000"}},
        {"10 READ A,B,C:PRINT A;B;C\n20 PRINT 1:DATA 4,5\n30 DATA 6\n", {" 4  5  6", " 1"}},
        {"10 DATA 7,8\n20 READ A:RESTORE:READ B,C:PRINT A;B;C\n", {" 7  7  8"}},
        {"10 DATA ,5\n20 READ A,B:PRINT A;B\n", {" 0  5"}},
        {"10 DIM A(3):FOR I=0 TO 3:READ A(I):NEXT:PRINT A(3)\n20 DATA 1,2,3,4\n", {" 4"}},
        {"10 DATA 1\n20 READ A,B\n", {"?OUT OF DATA ERROR IN 20"}},
        {"10 READ A\n20 DATA 1X\n", {"?SYNTAX ERROR IN 20"}},
    });
}

TEST_F(RomProgramsTest, PrintLaysOutItsItems)
{
    check({
        {"10 PRINT 1,2,3\n", {" 1               2", " 3"}},
        {"10 PRINT \"A\",\"B\";\"C\"\n20 PRINT ,\"X\"\n", {"A               BC", "                X"}},
        {"10 PRINT \"AB\";TAB(5);\"C\";TAB(2);\"D\"\n", {"AB   CD"}},
        {"10 PRINT@ 40,\"X\";\n", {"", "        X"}},
        {"10 PRINT \"A\";:PRINT \"B\";\n20 ?1;2\n", {"AB 1  2"}},
    });
}

TEST_F(RomProgramsTest, PrintUsingLaysNumbersAndStringsIntoFields)
{
    check({
        {"10 PRINT USING \"####\";12;-5;123456\n", {"  12  -5%123456"}},
        // Rounded to the places; a lone 0 before the point when it fits.
        {"10 PRINT USING \"###.#\";3.14159;-2.25;.04\n20 PRINT USING \"#.##\";-.5\n",
         {"  3.1 -2.3  0.0", "-.50"}},
        {"10 PRINT USING \"+##.##  ##.##-\";1.5;2.5;-1;-2\n", {" +1.50   2.50  -1.00   2.00-"}},
        {"10 PRINT USING \"**##,###.##\";1234.5\n20 PRINT USING \"$$##.##\";9.5;-3\n",
         {"***1,234.50", "  $9.50 -$3.00"}},
        {"10 PRINT USING \"!/&/\\  \\]\";\"XYZ\";\"AB\";\"LONGER\"\n", {"X/AB/LONG]"}},
        // Literal text around the fields, the format used again, a trailing
        // ; keeping the line.
        {"10 A$=\"(##)\":PRINT USING A$;1;2;:PRINT \"Z\"\n", {"( 1)( 2)Z"}},
        {"10 PRINT USING \"X\";1\n", {"X", "?FUNCTION CODE ERROR IN 10"}},
        {"10 PRINT USING \"##\";\"A\"\n", {"?TYPE MISMATCH ERROR IN 10"}},
    });
}

TEST_F(RomProgramsTest, StatementsRunAsTheMachinesBasicRunsThem)
{
    check({
        {"10 LET A=1:B=2:::PRINT A+B:C=3:PRINT C\n", {" 3", " 3"}},
        {"10 PRINT 1:END:PRINT 2\n", {" 1"}},
        // Keywords of the ancestor that the machine does not accept.
        {"10 ON 1 GOTO 10\n", {"?SYNTAX ERROR IN 10"}},
        {"10 RANDOM\n", {"?SYNTAX ERROR IN 10"}},
        {"10 DEF FNA(X)=X\n", {"?SYNTAX ERROR IN 10"}},
        {"10 CONT\n", {"?CAN'T CONTINUE ERROR IN 10"}},
    });
}

TEST_F(RomProgramsTest, ContGoesOnAfterStopAndBreakWithItsLoops)
{
    run({"--frames", "50", "--type",
         "NEW\n10 FOR I=1 TO 2:PRINT I;:STOP:NEXT\n20 GOSUB 40:PRINT \"R\":END\n40 PRINT \"G\";:STOP:RETURN\n"
         "CLS:RUN\n",
         "--frames", "10", "--screen-text", "-", "--type", "PRINT I*10\nCONT\nCONT\nCONT\n", "--frames", "10",
         "--screen-text", "-"});
    EXPECT_EQ(joined(after("", 0)), joined({" 1", "BREAK IN 10"})) << joined(screens.front());
    EXPECT_EQ(joined(after("PRINT I*10")), joined({" 10"}));
    EXPECT_EQ(joined(after("CONT")), joined({"R"})) << joined(screens.back());

    // BREAK in a loop, then CONT; an edit ends what CONT could go on with.
    run({"--frames", "50", "--type", "NEW\n10 N=N+1:GOTO 10\nCLS:RUN\n", "--frames", "10", "--press", "BREAK",
         "--type", "A=N:CONT\n", "--frames", "10", "--press", "BREAK", "--type", "PRINT N>A\n20 REM\nCONT\n",
         "--screen-text", "-"});
    EXPECT_EQ(joined(after("PRINT N>A")), joined({"-1"})) << joined(screens.back());
    EXPECT_EQ(joined(after("CONT")), joined({"?CAN'T CONTINUE ERROR"})) << joined(screens.back());
}

TEST_F(RomProgramsTest, InputTakesSeveralValuesAndStopsOnBreak)
{
    run({"--frames", "50", "--type", "NEW\n10 INPUT \"N\";A,B\n20 PRINT A;B\n30 INPUT C:PRINT C:GOTO 30\nCLS:RUN\n",
         "--frames", "10", "--type", "1,2,3\n", "--frames", "10", "--type", "4\n", "--frames", "10", "--press",
         "BREAK", "--type", "PRINT 9\nCONT\n", "--frames", "10", "--type", "5\n", "--frames", "10", "--screen-text",
         "-"});
    EXPECT_EQ(joined(after("")), joined({"N? 1,2,3", "?EXTRA IGNORED", " 1  2", "? 4", " 4", "?",
                                         "BREAK IN 30"}))
        << joined(screens.back());
    const auto last = after("CONT");
    EXPECT_EQ(joined({last.begin(), last.begin() + 3}), joined({"? 5", " 5", "?"})) << joined(screens.back());
}

TEST_F(RomProgramsTest, FillingMemoryWithArraysEndsInOutOfMemoryAndBasicGoesOn)
{
    // Ever larger arrays (the count kept in a byte of the tape name buffer,
    // which CLEAR leaves alone) until one no longer fits below the stack.
    run({"--frames", "50", "--type",
         "NEW\n10 POKE 31389,0\n20 POKE 31389,PEEK(31389)+1:CLEAR:DIM A(PEEK(31389)*1000)\n"
         "30 PRINT PEEK(31389);:GOTO 20\nCLS:RUN\n",
         "--frames", "500", "--type", "PRINT FRE(0)\n", "--screen-text", "-"});
    const auto rows = after("");
    ASSERT_EQ(rows.size(), 2u) << joined(screens.back());
    EXPECT_EQ(rows[0], " 1  2  3  4  5  6  7  8");
    EXPECT_EQ(rows[1], "?OUT OF MEMORY ERROR IN 20");
    const auto free = after("PRINT FRE(0)");
    ASSERT_EQ(free.size(), 1u) << joined(screens.back());
    EXPECT_GT(std::stoi(free[0]), 30000) << joined(screens.back());
}

// What real programs from the machine's archives rely on, each written the
// way those programs write it.
TEST_F(RomProgramsTest, WhatRealProgramsRelyOn)
{
    check({
        // They draw in MODE(1), then CLS:PRINT their text without MODE(0):
        // CLS goes back to the text screen (0x783B in step with the latch).
        {"10 MODE(1):SET(5,5):CLS:PRINT\"WHICH CLUB\";PEEK(30779)\n", {"WHICH CLUB 0"}},
        {"10 COLOR,1:MODE(1):CLS:PRINT PEEK(30779)\n", {" 16"}},
        // A block printed takes the COLOR in force (2 after reset): hit
        // tests PEEK the screen for 0x9F, 0xAF, 0xFF; blocks with colour
        // bits of their own keep them.
        {"10 CLS:PRINT CHR$(143);:A=PEEK(28672):COLOR 3:PRINT CHR$(143);\n"
         "20 B=PEEK(28673):COLOR 8:?CHR$(128);CHR$(175):C=PEEK(28674)\n"
         "30 D=PEEK(28675):CLS:PRINT A;B;C;D\n",
         {" 159  175  240  175"}},
        // Numbers as the machine writes them: a D exponent, a type sign.
        {"10 A%=100%:B=2!:C=1#:PRINT 3D3;A%;B;C;1.5D-1;-2D+2\n", {" 3000  100  2  1  .15 -200"}},
        {"10 PRINT 32768%\n", {"?OVERFLOW ERROR IN 10"}},
        // IF with a comma, keywords right after a string and a closing quote.
        {"10 A$=\" \":IF A$=\" \",PRINT\"SP\";\n20 IF A$=\"X\"THEN PRINT\"NO\"ELSE PRINT\"ELSE\"\n", {"SPELSE"}},
    });
}

// The screen's control codes as PRINT sends them: 8 left, 9 right, 27 up,
// 10 down, 127 rubout (the character left of the cursor goes, the rest of
// the line closes up, across its two rows), 21 insert (a blank opens at
// the cursor), 28 home, 31 clear.
TEST_F(RomProgramsTest, PrintSendsTheScreensControlCodes)
{
    check({
        {"10 PRINT\"ABCD\";CHR$(8);CHR$(8);\"X\"\n", {"ABXD"}},
        {"10 PRINT\"A\";CHR$(9);CHR$(9);\"B\"\n", {"A  B"}},
        {"10 PRINT\"A\":PRINT\"B\";CHR$(27);\"C\"\n", {"AC"}}, // READY goes over the B
        {"10 PRINT\"A\";CHR$(10);\"B\"\n", {"A", " B"}},
        {"10 PRINT\"ABCD\";CHR$(8);CHR$(8);CHR$(127)\n", {"ACD"}},
        {"10 PRINT\"ABCD\";CHR$(8);CHR$(8);CHR$(21);\"X\"\n", {"ABXCD"}},
        {"10 PRINT\"AB\":PRINT\"CD\";CHR$(28);\"X\"\n", {"XB"}},
        {"10 PRINT\"AB\";CHR$(31);\"X\"\n", {"X"}},
        {"10 A$=\"0123456789\":PRINT A$;A$;A$;A$;\n20 FOR I=1 TO 10:PRINT CHR$(8);:NEXT:PRINT CHR$(127);CHR$(10)\n",
         {"01234567890123456789012345678012", "3456789"}},
    });
}

// INPUT reads its answer into the line buffer, where a typed command is
// carried out, so a command typed without a line number cannot use it.
TEST_F(RomProgramsTest, InputIsForProgramsOnly)
{
    run({"--frames", "50", "--type", "INPUT A\n", "--screen-text", "-"});
    EXPECT_EQ(joined(after("INPUT A")), "?ILLEGAL DIRECT ERROR\n") << joined(screens.back());
}

TEST_F(RomProgramsTest, InputTakesStringsWithAndWithoutQuotes)
{
    // Quotes keep a comma; without them blanks before the text are dropped.
    run({"--frames", "50", "--type", "NEW\n10 INPUT A$,B$,C:PRINT A$;\"/\";B$;\"/\";C;LEN(B$)\nCLS:RUN\n",
         "--frames", "10", "--type", " \"Q,R\" , S T,5\n", "--frames", "10", "--screen-text", "-"});
    EXPECT_EQ(joined(after("")), joined({"?  \"Q,R\" , S T,5", "Q,R/S T/ 5  3"})) << joined(screens.back());
}

#endif // TALLIX_PROGRAM
