// The printer's text: the machine's codes as UTF-8 (its graphics as block
// characters, a return with or without a line feed as one new line), and at
// most one well-formed character for any code after any other.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "printer_helpers.h"

namespace {

TEST(PrinterTextTest, MachineCodesBecomeUtf8Text)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> codes;
        std::string expected;
    };
    const Case cases[] = {
        {"a line", bytes("HELLO 10\r"), "HELLO 10\n"},
        {"CR LF is one new line", {'A', 0x0D, 0x0A, 'B'}, "A\nB"},
        {"LF alone", {'A', 0x0A, 'B'}, "A\nB"},
        {"two CRs, an empty line", {0x0D, 0x0D}, "\n\n"},
        {"CR LF LF", {0x0D, 0x0A, 0x0A}, "\n\n"},
        {"LF CR", {0x0A, 0x0D}, "\n\n"},
        {"LF after CR and a character", {0x0D, 'X', 0x0A}, "\nX\n"},
        {"lower case and punctuation", bytes("a~{|}`_^@"), "a~{|}`_^@"},
        {"graphics: none, each quarter, halves",
         {0x80, 0x88, 0x84, 0x82, 0x81, 0x8C, 0x83, 0x8A, 0x85},
         " \u2598\u259D\u2596\u2597\u2580\u2584\u258C\u2590"},
        {"graphics: diagonals, three quarters, full",
         {0x89, 0x86, 0x8E, 0x8D, 0x8B, 0x87, 0x8F},
         "\u259A\u259E\u259B\u259C\u2599\u259F\u2588"},
        {"graphics in other colours", {0x9F, 0xA5, 0xBA}, "\u2588\u2590\u258C"},
        {"inverse letters, signs and digits", {0xC1, 0xDA, 0xC0, 0xDB, 0xDF, 0xE0, 0xE1, 0xF0, 0xF9, 0xFF},
         "AZ@[_ !09?"},
        {"control codes print nothing", {0x00, 0x07, 0x08, 0x09, 0x0C, 0x15, 0x1B, 0x1C, 0x1F, 0x7F}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, text_of(c.codes)) << c.what;

    std::vector<uint8_t> ascii;
    std::string expected;
    for (int c = 0x20; c <= 0x7E; ++c) {
        ascii.push_back(static_cast<uint8_t>(c));
        expected += static_cast<char>(c);
    }
    EXPECT_EQ(expected, text_of(ascii));
}

// Whatever came before, a code gives at most one well-formed character, and
// only line feed and carriage return give a new line.
TEST(PrinterTextTest, EveryCodeGivesOneWellFormedCharacterAtMost)
{
    for (int before = 0; before < 256; ++before) {
        for (int code = 0; code < 256; ++code) {
            PrinterText state;
            char utf8[printer_text_max];
            printer_text(state, static_cast<uint8_t>(before), utf8);
            const size_t n = printer_text(state, static_cast<uint8_t>(code), utf8);
            ASSERT_LE(n, printer_text_max);
            if (n == 0) continue;
            const auto lead = static_cast<uint8_t>(utf8[0]);
            const size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
            ASSERT_EQ(length, n) << before << " " << code;
            for (size_t i = 1; i < n; ++i) ASSERT_EQ(0x80, static_cast<uint8_t>(utf8[i]) & 0xC0);
            if (utf8[0] == '\n') {
                EXPECT_TRUE(code == 0x0A || code == 0x0D) << code;
            }
            if (code == 0x0A && before == 0x0D) ADD_FAILURE() << "CR LF gave two new lines";
        }
    }
}

} // namespace
