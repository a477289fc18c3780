// Clipboard text to the machine's characters: letters as capitals, line ends
// as RETURN, every character without a key left out and counted, malformed
// UTF-8 never read past its end, and the typing buffer's limit applied to
// the whole text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"
#include "vkey.h"
#include "wchar2char.h"

namespace {

struct Case {
    std::string utf8;
    std::string machine;
    std::vector<DroppedChar> dropped;
};

bool same(const std::vector<DroppedChar>& a, const std::vector<DroppedChar>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].code_point != b[i].code_point || a[i].count != b[i].count) return false;
    return true;
}

TEST(Utf8ToMachineTest, TypesCapitalsAndLeavesOutCharactersWithoutAKey)
{
    const Case cases[] = {
        {"PRINT 1+2\n", "PRINT 1+2\n", {}},
        {"10 print \"hi\"\n", "10 PRINT \"HI\"\n", {}},                  // lower case typed as capitals
        {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", {}},
        {"10 A=1\r\n20 B=2\r\n", "10 A=1\n20 B=2\n", {}},                   // CR LF is one RETURN
        {"A\rB\r", "A\nB\n", {}},                                          // and so is a CR alone
        {"{A}_{", "A", {{'{', 2}, {'}', 1}, {'_', 1}}},                     // no keys: counted by kind
        {"\tX", "X", {{'\t', 1}}},
        {"5\xC3\xA9" "6", "56", {{0xE9, 1}}},                              // e acute (2 bytes)
        {"\xE2\x82\xAC", "", {{0x20AC, 1}}},                              // euro sign (3 bytes)
        {"\xF0\x9F\x98\x80!", "!", {{0x1F600, 1}}},                       // emoji (4 bytes)
        {"\xFF" "A", "A", {{0xFFFD, 1}}},                                  // not a UTF-8 byte
        {"A\xC3", "A", {{0xFFFD, 1}}},                                     // sequence cut off by the end
        {"\xC3" "A", "A", {{0xFFFD, 1}}},                                  // lead byte without continuation
        {"\xC0\x80", "", {{0xFFFD, 2}}},                                   // overlong zero
        {"\xED\xA0\x80", "", {{0xFFFD, 3}}},                               // surrogate
        {"\xF4\x90\x80\x80" "B", "B", {{0xFFFD, 4}}},                         // past U+10FFFF
    };
    for (const Case& c : cases) {
        char out[64];
        size_t length = 99;
        std::vector<DroppedChar> dropped = {{1, 1}};
        const TextResult r = utf8_to_machine(c.utf8.data(), c.utf8.size(), out, sizeof out, length, &dropped);
        EXPECT_EQ(r, c.machine.empty() ? TextResult::empty : TextResult::ok) << c.utf8;
        EXPECT_EQ(std::string(out, length), c.machine) << c.utf8;
        EXPECT_EQ(out[length], 0);
        EXPECT_TRUE(same(dropped, c.dropped)) << c.utf8;
        for (char ch : std::string(out, length)) EXPECT_GE(vkey[static_cast<uint8_t>(ch)].row, 0) << c.utf8;
    }
}

TEST(Utf8ToMachineTest, NamesALeftOutCharacterInOneLine)
{
    EXPECT_EQ(dropped_char_line({'{', 3}, "the paste"), "the machine has no key for \"{\" (U+007B): 3 left out of the paste");
    EXPECT_EQ(dropped_char_line({0xE9, 1}, "the paste"),
              "the machine has no key for \"\xC3\xA9\" (U+00E9): 1 left out of the paste");
    EXPECT_EQ(dropped_char_line({'\t', 2}, "the paste"), "the machine has no key for (U+0009): 2 left out of the paste");
}

TEST(Utf8ToMachineTest, AZeroByteEndsTheText)
{
    const char text[] = {'A', 'B', 0, 'C'};
    char out[8];
    size_t length = 0;
    ASSERT_EQ(utf8_to_machine(text, sizeof text, out, sizeof out, length), TextResult::ok);
    EXPECT_STREQ(out, "AB");
    EXPECT_EQ(length, 2u);
}

TEST(Utf8ToMachineTest, EmptyTextIsEmpty)
{
    char out[8] = "junk";
    size_t length = 9;
    EXPECT_EQ(utf8_to_machine("", 0, out, sizeof out, length), TextResult::empty);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(utf8_to_machine("\0A", 2, out, sizeof out, length), TextResult::empty);
}

// The typing buffer holds 32,767 characters and the terminator. A longer text
// is refused whole, never cut; the limit counts machine characters, so
// multi-byte characters count once.
TEST(Utf8ToMachineTest, TheBufferLimitHoldsForTheWholeText)
{
    static char out[vz_vkey_text_size];
    size_t length = 0;
    struct Case {
        std::string text;
        TextResult result;
        size_t length;
    };
    const Case cases[] = {
        {std::string(vz_vkey_text_size - 1, 'A'), TextResult::ok, vz_vkey_text_size - 1},
        {std::string(vz_vkey_text_size, 'A'), TextResult::too_long, 0},
        {std::string(vz_vkey_text_size + 5000, 'A'), TextResult::too_long, 0},
    };
    for (const Case& c : cases) {
        out[0] = 'x';
        EXPECT_EQ(utf8_to_machine(c.text.data(), c.text.size(), out, sizeof out, length), c.result);
        EXPECT_EQ(length, c.length);
        if (c.result != TextResult::ok) {
            EXPECT_EQ(out[0], 0);
        }
    }
    // Characters left out do not count: a text fits when what is typed fits.
    std::string accents;
    for (size_t i = 0; i < vz_vkey_text_size - 1; ++i) accents += "a\xC3\xA9";
    EXPECT_EQ(utf8_to_machine(accents.data(), accents.size(), out, sizeof out, length), TextResult::ok);
    EXPECT_EQ(length, vz_vkey_text_size - 1);
    EXPECT_EQ(out[0], 'A');
    EXPECT_EQ(utf8_to_machine("AB", 2, out, 0, length), TextResult::too_long);
}

} // namespace
