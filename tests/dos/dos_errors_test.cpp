// ERROR (errors.asm), as machine code calls it through the jump table at
// 0x400E: every code's message, in direct mode and with " IN nnnn" in a
// program, BASIC's own syntax error and BREAK for codes 1 and 17, the
// drives turned off for every code above 1, and BASIC going on afterwards.
#include <gtest/gtest.h>

#include <string>

#include "dos_machine.h"

namespace {

struct Code {
    int a;
    const char* shows;
};

// The codes and their messages; 1 and 17 are BASIC's own words.
const Code codes[] = {
    {1, "?SYNTAX ERROR"},         {2, "?FILE ALREADY EXISTS"}, {3, "?DIRECTORY FULL"},
    {4, "?DISK WRITE PROTECTED"}, {5, "?FILE NOT OPEN"},       {6, "?DISK I/O ERROR"},
    {7, "?DISK FULL"},            {8, "?FILE ALREADY OPEN"},   {9, "?SECTOR NOT FOUND"},
    {10, "?CHECKSUM ERROR"},      {11, "?UNSUPPORTED DEVICE"}, {12, "?FILE TYPE MISMATCH"},
    {13, "?FILE NOT FOUND"},      {14, "?DISK BUFFER FULL"},   {15, "?ILLEGAL READ"},
    {16, "?ILLEGAL WRITE"},       {17, "BREAK"},               {0, "?DISK I/O ERROR"},
    {18, "?DISK I/O ERROR"},      {255, "?DISK I/O ERROR"},
};

} // namespace

class DosErrorsTest : public DosMachine {
protected:
    // Machine code at 0x9000 for USR: PWRON, then ERROR with A = `code`.
    void error_code(int code)
    {
        const uint8_t bytes[] = {0xCD, 0x08, 0x40, 0x3E, uint8_t(code), 0xC3, 0x0E, 0x40};
        std::memcpy(board.memory + 0x9000, bytes, sizeof bytes);
    }
};

TEST_F(DosErrorsTest, EveryCodeShowsItsMessageAndEndsAtReady)
{
    insert_blank(0);
    for (const Code& c : codes) {
        SCOPED_TRACE(c.a);
        error_code(c.a);
        command("CLS:POKE 30862,0:POKE 30863,144:X=USR(0)\n");
        EXPECT_EQ(row(0), c.shows) << screen();
        EXPECT_EQ(row(1), "READY");
        EXPECT_EQ(disk_status(machine).drive[0].motor, c.a == 1) << "the drive stays on for code 1 alone";
        command("NEW\n10 PRINT \"A\";\n20 X=USR(0)\n30 PRINT \"NOT HERE\"\nCLS:RUN\n");
        EXPECT_EQ(row(0), "A") << screen();
        EXPECT_EQ(row(1), std::string(c.shows) + " IN 20") << "on a line of its own";
        EXPECT_EQ(row(2), "READY");
        command("PRINT 6*7\n");
        EXPECT_TRUE(shows(" 42")) << "BASIC goes on\n" << screen();
    }
}
