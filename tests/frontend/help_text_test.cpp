// The help box's text: laid out with spaces (a tab shows as a box in the
// message box's font) and naming every key the window program answers to.
#include <gtest/gtest.h>

#include <string>

#include "help_text.h"

namespace {

TEST(HelpText, HasNoTabAndNamesEveryKey)
{
    const std::string text = help_text;
    EXPECT_EQ(text.find('\t'), std::string::npos) << text;
    // Every key of the README's key table, with the modifiers of F4 and F7,
    // the machine's cursor keys, the game controller and the printer's file.
    const char* const keys[] = {
        "F1:",        "F4:",          "Shift+F4",          "Ctrl+F4",           "F7:",
        "Shift+F7",   "Ctrl+F7",      "F11:",              "Ctrl+F12:",         "Escape:  BREAK",
        "Backspace:", "Arrow keys",   "Tab:  joystick",    "Left mouse button", "Right mouse button:  paste",
        "Ctrl with comma, full stop, semicolon, space",    "cursor left, right, up, down",
        "Game controller:  stick or D-pad",                "PRINTER.TXT",
        "The keyboard, symbol by symbol", // the README's table of the machine's symbols
        "--turbo",                        "--keys natural",
    };
    for (const char* k : keys) EXPECT_NE(text.find(k), std::string::npos) << k;
    // One key a line, none long enough to need a wide box.
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the text ends with a line end";
        EXPECT_LE(end - start, 72u) << text.substr(start, end - start);
        start = end + 1;
    }
}

} // namespace
