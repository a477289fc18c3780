// The DOS's start-up (startup.asm): BASIC finds its ROM and calls it; the
// work area at the top of memory with BASIC's string space and stack
// rebuilt below it, its starting values, the hook on RST 10 and the
// sign-on; again after a reset; too little memory; and BASIC as it was when
// no controller is fitted.
#include <gtest/gtest.h>

#include "dos_machine.h"

using DosStartupTest = DosMachine;

TEST_F(DosStartupTest, PowerUpSignsOnBelowBasicsBanner)
{
    EXPECT_EQ(row(0), "TALLIX BASIC V0.1");
    EXPECT_EQ(row(1), "FREE ROM FOR THE VZ");
    EXPECT_EQ(row(2), "TALLIX DOS 1.0");
    EXPECT_EQ(row(3), "READY");
    EXPECT_EQ(row(4), "");
}

TEST_F(DosStartupTest, TakesItsAreaAtTheTopAndRebuildsStringsAndStackBelow)
{
    // RAM reaches 0xFFFF, which BASIC takes as the top (0xFFFF stands in
    // for 0x10000): the area is the 310 bytes below it, IY at its start.
    const uint16_t top = 0xFFFF - dos_field::size;
    EXPECT_EQ(word(0x78B1), top);
    EXPECT_EQ(area(), top);
    EXPECT_EQ(word(0x78A0), top - 50) << "BASIC's 50 bytes of string space, below the new top";
    // The starting values.
    EXPECT_EQ(field(dos_field::dk), 0x10);
    EXPECT_EQ(field(dos_field::retry), 10);
    EXPECT_EQ(field16(dos_field::dbfr), top + dos_field::secdata);
    EXPECT_EQ(field16(dos_field::mapadr), top + dos_field::mapbuf);
    EXPECT_EQ(field(dos_field::phase), 1);
    EXPECT_EQ(field(dos_field::lthcpy), 0x40) << "the drives off, not writing";
    const uint8_t marks[24] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0xFE, 0xE7, 0x18, 0xC3, 0, 0, 0,
                               0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0xC3, 0x18, 0xE7, 0xFE};
    for (int i = 0; i < 24; ++i) EXPECT_EQ(field(dos_field::secbuf + i), marks[i]) << i;
    // Strings fill their space from the new top down, the stack runs below:
    // a program that works the string space hard leaves the area alone.
    std::vector<uint8_t> before(board.memory + top, board.memory + 0x10000 - 1);
    command("CLEAR 1000\n10 FOR I=1 TO 200:A$=A$+\"X\":B$=A$+\"Y\":IF LEN(A$)>100 THEN A$=\"\"\n"
            "20 GOSUB 30:NEXT:PRINT LEN(B$):END\n30 C$=B$:RETURN\nRUN\n");
    EXPECT_EQ(last_row(), "READY");
    EXPECT_TRUE(shows(" 100")) << screen();
    EXPECT_EQ(word(0x78A0), top - 1000);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), board.memory + top)) << "the work area was written";
}

TEST_F(DosStartupTest, HooksRst10AndKeepsTheVectorItFound)
{
    const auto basic = read_symbols();
    EXPECT_EQ(board.memory[0x7803], 0xC3);
    EXPECT_EQ(word(0x7804), dos_symbol("dos_rst10"));
    EXPECT_EQ(field16(dos_field::oldrst), basic.at("chrget")) << "BASIC's own character fetch";
}

// A BASIC whose RST 10 vector leads somewhere else first (here a jump of
// its own on to the character fetch, in a spare corner of a copy of our
// ROM) keeps it: the DOS takes the hook that goes on through the vector it
// kept, and BASIC's statements still pass there.
TEST_F(DosStartupTest, AnotherVectorIsChainedTo)
{
    const auto basic = read_symbols();
    std::vector<uint8_t> rom(tested_rom(), tested_rom() + 0x4000);
    const uint16_t relay = 0x3FF8, vector = uint16_t(basic.at("ramvec") + 3);
    ASSERT_EQ(rom[vector], 0xC3);
    rom[relay] = 0xC3;
    rom[relay + 1] = uint8_t(basic.at("chrget"));
    rom[relay + 2] = uint8_t(basic.at("chrget") >> 8);
    rom[vector + 1] = uint8_t(relay);
    rom[vector + 2] = uint8_t(relay >> 8);
    VzConfig config = test_config(rom.data(), prompt);
    config.expansions[0] = {&disk_controller, tallix_dos};
    test_power_on(machine, config);
    PcCounter relayed;
    relayed.at = relay;
    frame_host = &relayed;
    frames(100);
    EXPECT_EQ(row(2), "TALLIX DOS 1.0");
    EXPECT_EQ(word(0x7804), dos_symbol("dos_rst10_chain"));
    EXPECT_EQ(field16(dos_field::oldrst), relay);
    relayed.count = 0;
    command("10 FOR I=1 TO 10:A=A+I:NEXT:PRINT A:DRIVE 2\nRUN\n");
    EXPECT_TRUE(shows(" 55")) << screen();
    EXPECT_EQ(field(dos_field::dk), 0x80);
    EXPECT_EQ(relayed.count, 1 + 1 + 2 * 10 + 1) << "RUN, FOR, ten times A=A+I and NEXT, PRINT: all but DRIVE";
    frame_host = &host;
}

TEST_F(DosStartupTest, AResetStartsItAfresh)
{
    set_field(dos_field::dk, 0x80);
    command("DIM A(100)\n");
    vz_reset(machine);
    frames(100);
    EXPECT_EQ(word(0x78B1), 0xFFFF - dos_field::size) << "taken once, not twice";
    EXPECT_EQ(field(dos_field::dk), 0x10);
    EXPECT_EQ(field16(dos_field::oldrst), read_symbols().at("chrget")) << "not a chain to itself";
    EXPECT_EQ(row(2), "TALLIX DOS 1.0");
}

TEST_F(DosStartupTest, TooLittleMemorySaysSoAndTakesNothing)
{
    // The start-up once more with the top of memory of a machine without
    // expansion memory (6 KB, 0x9000): ld hl,9000h: ld (78B1h),hl:
    // call 4004h: ld hl,0FFFFh - 310: ld (78B1h),hl: ret.
    const uint16_t top = word(0x78B1), stack = word(0x78A0), vector = word(0x7804);
    const uint8_t code[] = {0x21, 0x00, 0x90, 0x22, 0xB1, 0x78, 0xCD, 0x04, 0x40,
                            0x21, uint8_t(top), uint8_t(top >> 8), 0x22, 0xB1, 0x78, 0xC9};
    std::memcpy(board.memory + 0x9000, code, sizeof code);
    command("POKE 30862,0:POKE 30863,144:CLS:X=USR(0)\n");
    EXPECT_EQ(row(0), "?INSUFFICIENT MEMORY FOR DOS");
    EXPECT_EQ(row(1), "READY");
    EXPECT_EQ(word(0x78A0), stack) << "string space and stack as they were";
    EXPECT_EQ(word(0x7804), vector);
    command("PRINT 7*6\n");
    EXPECT_TRUE(shows(" 42")) << screen();
}

TEST_F(DosStartupTest, WithoutAControllerBasicStartsAsItAlwaysHas)
{
    test_power_on(machine, tested_rom(), prompt);
    frames(100);
    EXPECT_EQ(board.memory[0x4000], 0x7F);
    EXPECT_EQ(row(2), "READY");
    EXPECT_EQ(word(0x78B1), 0xFFFF);
    EXPECT_EQ(word(0x78A0), 0xFFFF - 50);
    EXPECT_EQ(word(0x7804), read_symbols().at("chrget"));
}
