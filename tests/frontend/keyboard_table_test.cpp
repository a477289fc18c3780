// The README's keyboard table: the host key and Shift for each character of
// the machine, as the key map and the character-to-key table give them, and
// the README holding exactly what the keytable tool prints.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "keyboard_table.h"

namespace {

// The symbols a new user looks for first: on the machine they sit where a US
// keyboard has other ones.
TEST(KeyboardTableTest, GivesTheHostKeyOfEachMachineSymbol)
{
    const struct {
        char c;
        const char* keys;
    } cases[] = {
        {'"', "Shift+2"}, {'*', "Shift+'"}, {'(', "Shift+8"}, {'=', "Shift+-"}, {'/', "Shift+K"},
        {'+', "Shift+;"}, {'?', "Shift+L"}, {':', "'"},       {'\\', "Shift+M"}, {'A', "A"},
        {'\n', "Return"}, {' ', "Space"},   {'q', "Shift+Q"}, {'b', ""},         {'_', ""},
    };
    for (const auto& c : cases) EXPECT_EQ(host_keys_for(c.c), c.keys) << int{c.c};

    const std::string table = keyboard_table_markdown();
    EXPECT_NE(table.find("| `\"` | `Shift+2` |"), std::string::npos) << table;
    EXPECT_NE(table.find("| RETURN | `Return` |"), std::string::npos) << table;
    // Every one of the machine's 80 characters, four to a row, after the
    // two header lines.
    size_t lines = 0;
    for (char ch : table) lines += ch == '\n';
    EXPECT_EQ(lines, 2u + 80u / 4u) << table;
}

TEST(KeyboardTableTest, ReadmeHoldsThePrintedTable)
{
    std::ifstream in(TALLIX_README, std::ios::binary);
    ASSERT_TRUE(in) << TALLIX_README;
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    std::string updated = readme;
    ASSERT_TRUE(replace_keyboard_table(updated, keyboard_table_markdown()))
        << "README.md lacks the lines\n" << keyboard_table_begin << "\n" << keyboard_table_end;
    EXPECT_TRUE(updated == readme) << "README.md's keyboard table differs from the printed one; run\n"
                                   << "  keytable --update README.md   (built in tools/)\nThe table is:\n"
                                   << keyboard_table_markdown();
    ASSERT_TRUE(replace_between_markers(updated, joystick_table_begin, joystick_table_end, joystick_table_markdown()))
        << "README.md lacks the lines\n" << joystick_table_begin << "\n" << joystick_table_end;
    EXPECT_TRUE(updated == readme) << "README.md's joystick table differs from the printed one; run\n"
                                   << "  keytable --update README.md   (built in tools/)\nThe table is:\n"
                                   << joystick_table_markdown();
}

// Both sticks' lines, each with the host keys the key map gives it.
TEST(KeyboardTableTest, GivesTheKeysOfBothJoysticks)
{
    const std::string table = joystick_table_markdown();
    EXPECT_NE(table.find("| up | `Up` | `Keypad 8` |"), std::string::npos) << table;
    EXPECT_NE(table.find("| fire | `Tab` | `Keypad 0` |"), std::string::npos) << table;
    EXPECT_NE(table.find("| second button | `\\`, `the ISO key left of Return` | `Keypad .` |"), std::string::npos)
        << table;
    EXPECT_EQ(table.find("Insert"), std::string::npos) << "Insert is the machine's insert key" << table;
    EXPECT_EQ(table.find('?'), std::string::npos) << table;
}

} // namespace
