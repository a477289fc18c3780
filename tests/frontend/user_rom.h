// A ROM of the user's own for the window's tests: the built-in Tallix BASIC
// with a byte of the unused space before its last byte changed, so it runs
// as ever but is another image (snapshots taken with it restore only when it
// is given).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tallix_rom.h"

inline std::vector<uint8_t> user_rom()
{
    std::vector<uint8_t> rom(tallix_rom_2_1, tallix_rom_2_1 + sizeof tallix_rom_2_1);
    EXPECT_EQ(rom[0x3FFE], 0) << "the byte before the ROM's last is no longer unused";
    rom[0x3FFE] = 0x55;
    return rom;
}
