// The front end's words for a tape, from the state the core reports: the
// program's name (or the file's), its type, how far the tape has played and,
// once it has, the program's addresses; and why a dropped file was not put on
// the tape.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "tape_title.h"
#include "vz.h"

namespace {

TapeStatus header(const char* name, uint8_t type, int progress)
{
    TapeStatus s;
    s.header_known = true;
    std::strncpy(s.name, name, sizeof s.name - 1);
    s.type = type;
    s.start = 0x7AE9;
    s.end = 0x7B09;
    s.progress = progress;
    s.ended = progress == 100;
    return s;
}

TEST(TapeTitleTest, NamesTheProgramItsTypeAndProgress)
{
    TapeStatus unknown;
    unknown.progress = 42;
    TapeStatus unknown_ended;
    unknown_ended.progress = 100;
    struct Case {
        TapeStatus tape;
        const char* file;
        const char* title;
    };
    const Case cases[] = {
        {header("HELLO", vz_type_basic, 42), "count.wav", "Tallix \u2014 HELLO (BASIC) loading 42 %"},
        {header("HELLO", vz_type_basic, 100), "count.wav", "Tallix \u2014 HELLO (BASIC, 7AE9\u20137B09)"},
        {header("GAME", vz_type_machine_code, 0), "game.vz", "Tallix \u2014 GAME (machine code) loading 0 %"},
        {header("ODD", 0x41, 99), "odd.vz", "Tallix \u2014 ODD (type 41) loading 99 %"},
        {header("", vz_type_basic, 7), "noname.vz", "Tallix \u2014 noname.vz (BASIC) loading 7 %"},
        {header("a\x01\x80", vz_type_basic, 1), "x.vz", "Tallix \u2014 a (BASIC) loading 1 %"},
        {unknown, "noise.wav", "Tallix \u2014 noise.wav loading 42 %"},
        {unknown_ended, "noise.wav", "Tallix \u2014 noise.wav"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.title, tape_title(c.tape, c.file)) << c.title;
}

// Tapes pad their names with spaces or with bytes that show nothing: the
// name a person reads (in the title, and as a snapshot's name) has neither.
TEST(TapeTitleTest, ProgramNameIsPrintable)
{
    const struct {
        const char* on_tape;
        const char* name;
    } names[] = {{"HELLO", "HELLO"},
                 {"A\x7F" "B\x1F", "AB"},
                 {"TRIFFIDS\x80\x80\x80\x80\x80\x80\x80\x80", "TRIFFIDS"},
                 {"TRIFFIDS        ", "TRIFFIDS"},
                 {"  SPACE RACE ", "SPACE RACE"},
                 {"\x80\x80", ""}};
    for (const auto& n : names) EXPECT_EQ(n.name, tape_program_name(header(n.on_tape, vz_type_basic, 0))) << n.name;
    TapeStatus none;
    std::strcpy(none.name, "JUNK"); // no header known: no name
    EXPECT_EQ("", tape_program_name(none));
}

// Every refusal says nothing was loaded, and why, each in words of its own.
TEST(TapeTitleTest, DropRefusalsSayNothingLoadedAndWhy)
{
    const DropResult refusals[] = {DropResult::empty, DropResult::too_large, DropResult::not_a_program,
                                   DropResult::tape_too_long};
    std::set<std::string> seen;
    for (DropResult r : refusals) {
        const std::string text = drop_result_text(r);
        EXPECT_EQ(0u, text.rfind("not loaded: ", 0)) << text;
        EXPECT_GT(text.size(), 12u) << text;
        seen.insert(text);
    }
    EXPECT_EQ(std::size(refusals), seen.size());
    EXPECT_EQ(std::string::npos, std::string(drop_result_text(DropResult::loaded)).find("not loaded"));
}

} // namespace
