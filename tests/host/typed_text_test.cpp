// Text typed from a paste or the runner's --type: what the machine is given
// (its capitals, RETURN for every kind of line end) and what the user is told
// about the rest, the characters without a key and the lines the editor cuts,
// in the band and on standard error, worded for the paste or the runner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"
#include "typed_text.h"

namespace {

std::vector<std::string> bands(const Outcome& o)
{
    std::vector<std::string> b;
    for (const Message& m : o.notes) b.push_back(m.band);
    return b;
}

std::vector<std::string> lines(const Outcome& o)
{
    std::vector<std::string> l;
    for (const Message& m : o.notes) l.push_back(m.line);
    return l;
}

TEST(TypedTextTest, TextIsTheMachinesCapitalsWithWhatHasNoKeyToldOncePerKind)
{
    std::string text;
    const Outcome o = typed_text("10 print \"{a}\"\r\n20 goto 10 {\rrun\n", TypedBy::runner, vz_vkey_text_size, text);
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(text, "10 PRINT \"A\"\n20 GOTO 10 \nRUN\n");
    EXPECT_EQ(lines(o), (std::vector<std::string>{
                            "the machine has no key for \"{\" (U+007B): 2 left out of the typed text",
                            "the machine has no key for \"}\" (U+007D): 1 left out of the typed text"}));
    // The band sums them up once, with the last line.
    EXPECT_EQ(bands(o), (std::vector<std::string>{"", "2 KINDS OF CHARACTER NOT TYPED: NO KEY FOR THEM"}));

    const Outcome pasted = typed_text("print 1{", TypedBy::paste, vz_vkey_text_size, text);
    EXPECT_EQ(text, "PRINT 1");
    EXPECT_EQ(lines(pasted),
              (std::vector<std::string>{"the machine has no key for \"{\" (U+007B): 1 left out of the paste"}));
    EXPECT_EQ(bands(pasted), (std::vector<std::string>{"1 KIND OF CHARACTER NOT TYPED: NO KEY FOR THEM"}));
}

// The editor takes 64 characters a line: a longer one is named by its line
// number, or by its first characters when it has none, once for the first
// such line with a count of the others. 64 characters are a line that fits.
TEST(TypedTextTest, LinesLongerThanTheEditorTakesAreNamed)
{
    const std::string fits(64, 'A');
    struct Case {
        std::string utf8;
        TypedBy by;
        const char* band; // empty: nothing told
        const char* line;
    };
    const Case cases[] = {
        {"10 REM " + fits.substr(7) + "\n" + fits, TypedBy::paste, "", ""},
        {"100 PRINT\n120 REM " + fits + "\n130 END\n", TypedBy::paste, "LINE 120 TOO LONG: CUT AT 64",
         "pasted line 120 is 72 characters long; the machine's editor takes 64, so it was cut"},
        {"print \"" + fits + "\"", TypedBy::runner, "LINE \"PRINT \"A...\" TOO LONG: CUT AT 64",
         "typed line \"PRINT \"AAAAAAAAA...\" is 72 characters long; the machine's editor takes 64, so it was cut"},
        {"5 " + fits + "\n6 " + fits + "\n7\n8 " + fits, TypedBy::paste, "LINE 5 TOO LONG: CUT AT 64 (AND 2 MORE)",
         "pasted line 5 is 66 characters long; the machine's editor takes 64, so it was cut; so were 2 more lines"},
        {"5 " + fits + "\r\n6 " + fits + "\r\n", TypedBy::runner, "LINE 5 TOO LONG: CUT AT 64 (AND 1 MORE)",
         "typed line 5 is 66 characters long; the machine's editor takes 64, so it was cut; so was 1 more line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string text;
        const Outcome o = typed_text(c.utf8, c.by, vz_vkey_text_size, text);
        ASSERT_TRUE(o.ok());
        if (*c.band == 0) {
            EXPECT_TRUE(o.notes.empty());
            continue;
        }
        ASSERT_EQ(o.notes.size(), 1u);
        EXPECT_EQ(o.notes[0].band, c.band);
        EXPECT_EQ(o.notes[0].line, c.line);
    }
}

TEST(TypedTextTest, TextTooLongForTheEngineIsRefusedWhole)
{
    std::string text = "old";
    const std::string big(vz_vkey_text_size, 'a');
    const Outcome pasted = typed_text(big, TypedBy::paste, vz_vkey_text_size, text);
    EXPECT_EQ(pasted.verdict, Verdict::refused);
    EXPECT_EQ(pasted.word.band, "PASTE REFUSED: OVER 32767 CHARACTERS");
    EXPECT_EQ(pasted.word.line, "paste refused: the clipboard text is longer than 32767 characters");
    EXPECT_EQ(text, "");
    const Outcome typed = typed_text(big, TypedBy::runner, vz_vkey_text_size, text);
    EXPECT_EQ(typed.verdict, Verdict::refused);
    EXPECT_EQ(typed.word.line, "--type: the text is too long (at most 32767 characters)");
    // One character less fits, and so does a longer text of characters left out.
    EXPECT_TRUE(typed_text(big.substr(1), TypedBy::paste, vz_vkey_text_size, text).ok());
    EXPECT_EQ(text.size(), vz_vkey_text_size - 1);
    EXPECT_TRUE(typed_text(big.substr(1) + "{{", TypedBy::paste, vz_vkey_text_size, text).ok());
}

} // namespace
