// The help page's text: drawn in the machine's own characters on a page of
// 64 columns and 32 rows, and naming every key the window program answers to.
#include <gtest/gtest.h>

#include <string>

#include "help_text.h"
#include "overlay.h"

namespace {

TEST(HelpTextTest, FitsThePageInTheMachinesCharactersAndNamesEveryKey)
{
    const std::string text = help_text;
    // Every character has a glyph of its own in the character generator
    // (no lower case, no tab).
    for (char c : text) {
        if (c != '\n') {
            EXPECT_TRUE(c == '?' || overlay_code(c) != '?') << "no glyph for '" << c << "'";
        }
    }
    // Every key of the README's key table, with the modifiers of F3, F4 and
    // F7, the machine's cursor keys, both joysticks, the game controllers,
    // dropped recordings of every format and snapshots, and the printer's
    // file.
    const char* const keys[] = {
        "F1 ",           "F2 ",           "F3 ",             "SHIFT+F3",         "F4 ",
        "SHIFT+F4",      "CTRL+F4",       "F7 ",             "SHIFT+F7",         "CTRL+F7",
        "F8 ",
        "F11 ",          "CTRL+F12 ",     "ESCAPE     BREAK",
        "BACKSPACE,",    "ARROW KEYS",    "TAB FIRE",        "JOYSTICK 2: KEYPAD 8 2 4 6", "KEYPAD 0 FIRE",
        "DELETE  RUB OUT",                "INSERT  INSERT (CTRL+L)", "LEFT MOUSE BUTTON", "RIGHT MOUSE BUTTON:  PASTE",
        "CTRL WITH , . ; SPACE",          "CURSOR LEFT, RIGHT, UP, DOWN",
        "CONTROLLERS: THE FIRST IS JOYSTICK 1", "SECOND JOYSTICK 2", "PRINTER.TXT",
        "THE KEYBOARD,", // the README's table of the machine's symbols
        ".VZS TO RESTORE", ".WAV .FLAC .OGG .MP3",
        "--TURBO",                        "--KEYS NATURAL",  "ANY KEY CLOSES",
    };
    for (const char* k : keys) EXPECT_NE(text.find(k), std::string::npos) << k;
    size_t start = 0;
    int rows = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the text ends with a line end";
        EXPECT_LE(end - start, static_cast<size_t>(help_text_columns)) << text.substr(start, end - start);
        start = end + 1;
        ++rows;
    }
    EXPECT_LE(rows, help_text_rows);
}

} // namespace
