// Clipboard text to the machine's characters: ASCII kept, every other
// character one character without a key, malformed UTF-8 never read past its
// end, and the typing buffer's limit applied to the whole text.
#include <gtest/gtest.h>

#include <string>

#include "machine.h"
#include "vkey.h"
#include "wchar2char.h"

namespace {

const std::string NK(1, machine_no_key_char);

struct Case {
    std::string utf8;
    std::string machine;
};

TEST(Utf8ToMachine, ConvertsCharacterByCharacter)
{
    const Case cases[] = {
        {"PRINT 1+2\n", "PRINT 1+2\n"},
        {"10 A=1\r\n20 B=2\r\n", "10 A=1\r\n20 B=2\r\n"}, // CR stays: the engine skips it
        {"5\xC3\xA9"
         "6",
         "5" + NK + "6"},                         // e acute (2 bytes)
        {"\xE2\x82\xAC", NK},                     // euro sign (3 bytes)
        {"\xF0\x9F\x98\x80!", NK + "!"},          // emoji (4 bytes)
        {"\xFF" "A", NK + "A"},                   // not a UTF-8 byte
        {"A\xC3", "A" + NK},                      // sequence cut off by the end
        {"\xC3" "A", NK + "A"},                   // lead byte without continuation
        {"\xC0\x80", NK + NK},                    // overlong zero
        {"\xED\xA0\x80", NK + NK + NK},           // surrogate
        {"\xF4\x90\x80\x80", NK + NK + NK + NK},  // past U+10FFFF
        {"\x80" "B", NK + "B"},                   // stray continuation byte
    };
    for (const Case& c : cases) {
        char out[64];
        size_t length = 99;
        EXPECT_EQ(utf8_to_machine(c.utf8.data(), c.utf8.size(), out, sizeof out, length), TextResult::ok)
            << c.utf8;
        EXPECT_EQ(std::string(out, length), c.machine) << c.utf8;
        EXPECT_EQ(out[length], 0);
    }
}

TEST(Utf8ToMachine, TheStandInHasNoKey)
{
    EXPECT_EQ(vkey[static_cast<uint8_t>(machine_no_key_char)].row, -1);
}

TEST(Utf8ToMachine, AZeroByteEndsTheText)
{
    const char text[] = {'A', 'B', 0, 'C'};
    char out[8];
    size_t length = 0;
    ASSERT_EQ(utf8_to_machine(text, sizeof text, out, sizeof out, length), TextResult::ok);
    EXPECT_STREQ(out, "AB");
    EXPECT_EQ(length, 2u);
}

TEST(Utf8ToMachine, EmptyTextIsEmpty)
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
TEST(Utf8ToMachine, TheBufferLimitHoldsForTheWholeText)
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
    std::string accents;
    for (size_t i = 0; i < vz_vkey_text_size - 1; ++i) accents += "\xC3\xA9";
    EXPECT_EQ(utf8_to_machine(accents.data(), accents.size(), out, sizeof out, length), TextResult::ok);
    EXPECT_EQ(length, vz_vkey_text_size - 1);
    EXPECT_EQ(utf8_to_machine("AB", 2, out, 0, length), TextResult::too_long);
}

} // namespace
