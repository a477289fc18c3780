// The key table: what vkeygen prints, and the table the build compiled from it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "vkey.h"

namespace {

// Checks the generated key table twice against one hand-written list of keys: as the text vkeygen
// prints, and as the vkey array linked into the tests. The list holds only characters that have a
// key; expected_table spreads it over all 256 codes, and both tests compare against that. A
// changed key therefore needs changing in the list once, while a changed print format affects only
// the line-for-line test.
struct Expected {
    int ch, row, col, shift;
};

// Every character that has a key on the VZ, with its matrix place and SHIFT.
constexpr Expected keyed[] = {
    {'R', 0, 5, 0}, {'Q', 0, 4, 0}, {'E', 0, 3, 0}, {'W', 0, 1, 0}, {'T', 0, 0, 0},
    {'F', 1, 5, 0}, {'A', 1, 4, 0}, {'D', 1, 3, 0}, {'S', 1, 1, 0}, {'G', 1, 0, 0},
    {'V', 2, 5, 0}, {'Z', 2, 4, 0}, {'C', 2, 3, 0}, {'X', 2, 1, 0}, {'B', 2, 0, 0},
    {'4', 3, 5, 0}, {'1', 3, 4, 0}, {'3', 3, 3, 0}, {'2', 3, 1, 0}, {'5', 3, 0, 0},
    {'M', 4, 5, 0}, {' ', 4, 4, 0}, {',', 4, 3, 0}, {'.', 4, 1, 0}, {'N', 4, 0, 0},
    {'7', 5, 5, 0}, {'0', 5, 4, 0}, {'8', 5, 3, 0}, {'-', 5, 2, 0}, {'9', 5, 1, 0},
    {'6', 5, 0, 0}, {'U', 6, 5, 0}, {'P', 6, 4, 0}, {'I', 6, 3, 0}, {10, 6, 2, 0},
    {'O', 6, 1, 0}, {'Y', 6, 0, 0}, {'J', 7, 5, 0}, {';', 7, 4, 0}, {'K', 7, 3, 0},
    {':', 7, 2, 0}, {'L', 7, 1, 0}, {'H', 7, 0, 0}, {'!', 3, 4, 1}, {'"', 3, 1, 1},
    {'#', 3, 3, 1}, {'$', 3, 5, 1}, {'%', 3, 0, 1}, {'&', 5, 0, 1}, {'\'', 5, 5, 1},
    {'(', 5, 3, 1}, {')', 5, 1, 1}, {'@', 5, 4, 1}, {'=', 5, 2, 1}, {'[', 6, 1, 1},
    {']', 6, 4, 1}, {'/', 7, 3, 1}, {'?', 7, 1, 1}, {'+', 7, 4, 1}, {'*', 7, 2, 1},
    {'^', 4, 0, 1}, {'\\', 4, 5, 1}, {'<', 4, 3, 1}, {'>', 4, 1, 1}, {'q', 0, 4, 1},
    {'w', 0, 1, 1}, {'e', 0, 3, 1}, {'r', 0, 5, 1}, {'t', 0, 0, 1}, {'y', 6, 0, 1},
    {'u', 6, 5, 1}, {'i', 6, 3, 1}, {'a', 1, 4, 1}, {'s', 1, 1, 1}, {'d', 1, 3, 1},
    {'f', 1, 5, 1}, {'g', 1, 0, 1}, {'h', 7, 0, 1}, {'j', 7, 5, 1}, {'z', 2, 4, 1},
};

// Codes absent from keyed keep -1 in all three fields, the mark for no key. For example 'k' (107)
// stays {-1,-1,-1}, while '/' gets {7,3,1}, the place of K with SHIFT.
std::array<Expected, 256> expected_table()
{
    std::array<Expected, 256> t;
    for (int c = 0; c < 256; ++c) t[c] = {c, -1, -1, -1};
    for (const Expected& e : keyed) t[e.ch] = e;
    return t;
}

// Returns no lines when the program can't be started, so callers must assert the count before
// indexing.
std::vector<std::string> vkeygen_lines()
{
    std::vector<std::string> lines;
    FILE* p = popen(VKEYGEN_PATH, "r");
    if (!p) return lines;
    std::string cur;
    // c is an int so that EOF stays distinct from a byte 0xFF.
    for (int c; (c = std::fgetc(p)) != EOF;) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(c);
        }
    }
    // Lines are stored only at '\n', so text left in cur is a last line that was never ended and
    // would otherwise be lost.
    EXPECT_TRUE(cur.empty()) << "output must end with a line end";
    EXPECT_EQ(pclose(p), 0);
    return lines;
}

TEST(VkeyTest, PrintsTheWholeTableLineForLine)
{
    const auto lines = vkeygen_lines();
    ASSERT_EQ(lines.size(), 259u);
    EXPECT_EQ(lines[0], "#include \"vkey.h\"");
    EXPECT_EQ(lines[1], "const vkeymap vkey[256] = {");
    EXPECT_EQ(lines[257], "\t{-1,-1,-1}");
    EXPECT_EQ(lines[258], "};");

    // The examples as a reader would check them by eye.
    EXPECT_EQ(lines[2 + 10], "\t{6,2,0}, // 10");
    EXPECT_EQ(lines[2 + 32], "\t{4,4,0}, // 32");
    EXPECT_EQ(lines[2 + 65], "\t{1,4,0}, // A");
    // A backslash ending a // comment would join the next line to it and swallow the row for 93.
    EXPECT_EQ(lines[2 + 92], "\t{4,5,1}, // 92"); // no line may end in a backslash
    EXPECT_EQ(lines[2 + 93], "\t{6,4,1}, // ]");

    const auto table = expected_table();
    for (int c = 0; c < 255; ++c) {
        const Expected& e = table[c];
        const bool printable = c >= 33 && c <= 126 && c != 92;
        const std::string comment = printable ? std::string(1, static_cast<char>(c)) : std::to_string(c);
        const std::string want = "\t{" + std::to_string(e.row) + "," + std::to_string(e.col) + "," +
                                 std::to_string(e.shift) + "}, // " + comment;
        EXPECT_EQ(lines[2 + c], want) << "row " << c;
    }
}

TEST(VkeyTest, CompiledTableMatchesTheKeys)
{
    const auto table = expected_table();
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(vkey[c].row, table[c].row) << "char " << c;
        EXPECT_EQ(vkey[c].col, table[c].col) << "char " << c;
        EXPECT_EQ(vkey[c].shift, table[c].shift) << "char " << c;
    }
    static_assert(sizeof(vkeymap) == 12, "three signed 32-bit fields");
}

} // namespace
