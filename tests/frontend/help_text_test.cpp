// The help page's text: drawn in the machine's own characters on a page of
// 64 columns and 32 rows, naming every key the window program answers to and
// the key mode in use; and the short page for a small window, in the
// picture's 32 columns and 16 rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "help_text.h"
#include "overlay.h"

namespace {

// Every character has a glyph of its own in the character generator (no
// lower case, no tab), and the lines fit the page.
void expect_page_fits(const std::vector<std::string>& lines, int columns, int rows)
{
    for (const std::string& line : lines) {
        for (char c : line) EXPECT_TRUE(c == '?' || overlay_code(c) != '?') << "no glyph for '" << c << "'";
        EXPECT_LE(line.size(), static_cast<size_t>(columns)) << line;
    }
    EXPECT_LE(lines.size(), static_cast<size_t>(rows));
}

TEST(HelpTextTest, FitsThePageInTheMachinesCharactersAndNamesEveryKey)
{
    const std::string text = help_text;
    for (bool natural : {false, true}) expect_page_fits(help_lines(help_text, natural), help_text_columns, help_text_rows);
    // Every key of the README's key table, with the modifiers of F3, F4 and
    // F7, the machine's cursor keys, both joysticks, the game controllers,
    // dropped recordings of every format and snapshots, CLOAD of a name and
    // the printer's file.
    const char* const keys[] = {
        "F1 ",           "F2 ",           "F3 ",             "SHIFT+F3",         "F4 ",    "F5 ",
        "SHIFT+F4",      "CTRL+F4",       "F6 ",             "F7 ",             "SHIFT+F7",         "CTRL+F7",
        "CLOAD \"NAME\"",
        "F8 ",           "F9 ",           "F11 ",            "CTRL+F12 ",       "ESCAPE     BREAK",
        "BACKSPACE,",    "ARROW KEYS",    "TAB FIRE",        "JOYSTICK 2: KEYPAD 8 2 4 6", "KEYPAD 0 FIRE",
        "DELETE  RUB OUT",                "INSERT  INSERT (CTRL+L)", "LEFT MOUSE BUTTON", "RIGHT MOUSE BUTTON:  PASTE",
        "CTRL WITH , . ; SPACE",          "CURSOR LEFT, RIGHT, UP, DOWN",
        "CONTROLLERS: THE FIRST IS JOYSTICK 1", "SECOND JOYSTICK 2", "PRINTER.TXT",
        "THE KEYBOARD,", // the README's table of the machine's symbols
        ".VZS TO RESTORE", ".WAV .FLAC .OGG .MP3",
        "--TURBO",                        "--KEYS NATURAL",  "ANY KEY CLOSES",
    };
    for (const char* k : keys) EXPECT_NE(text.find(k), std::string::npos) << k;
    for (const char* t : {help_text, help_short_text})
        EXPECT_EQ(std::string(t).back(), '\n') << "the text ends with a line end";
}

// Both pages name the key mode in use and the key that switches it; the
// short one says how to get the page.
TEST(HelpTextTest, PagesNameTheKeyModeInUse)
{
    struct Case {
        const char* text;
        bool natural;
        const char* line;
    };
    const Case cases[] = {
        {help_text, false, "F6         NATURAL TYPING OR KEYS BY PLACE (NOW KEYS BY PLACE)"},
        {help_text, true, "F6         NATURAL TYPING OR KEYS BY PLACE (NOW NATURAL TYPING)"},
        {help_short_text, false, "NOW KEYS BY PLACE:"},
        {help_short_text, true, "NOW NATURAL TYPING:"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = help_lines(c.text, c.natural);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
    }
    for (bool natural : {false, true})
        expect_page_fits(help_lines(help_short_text, natural), help_short_columns, help_short_rows);
    const std::string shown = std::string(help_short_text);
    for (const char* k : {"SHIFT+F7 ENLARGES", "F7 GIVES FULL SCREEN", "F6 SWITCHES", "ANY KEY CLOSES"})
        EXPECT_NE(shown.find(k), std::string::npos) << k;
}

} // namespace
