// The ROM's fixed places, checked in the assembler's symbol table and in the
// image the program embeds: the entries the emulator and machine-code
// programs rely on, and the system variables the machine's programs know.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tallix_rom.h"

namespace {

// pasmo writes one "NAME EQU 01234H" line per symbol.
std::map<std::string, unsigned> read_symbols()
{
    std::map<std::string, unsigned> symbols;
    std::ifstream in(TALLIX_ROM_SYMBOLS_FILE);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, equ, value;
        if (!(fields >> name >> equ >> value) || equ != "EQU" || value.empty() || value.back() != 'H') continue;
        symbols[name] = static_cast<unsigned>(std::stoul(value.substr(0, value.size() - 1), nullptr, 16));
    }
    return symbols;
}

struct Fixed {
    const char* symbol;
    unsigned address;
};

const Fixed FIXED_CODE[] = {
    {"reset", 0x0000},        {"rst08", 0x0008},        {"rst10", 0x0010},
    {"rst18", 0x0018},        {"rst38", 0x0038},        {"waitkey_entry", 0x0049},
    {"nmi", 0x0066},          {"cls_entry", 0x01C9},    {"putc_entry", 0x033A},
    {"puts_entry", 0x28A7},   {"scan_entry", 0x2EF4},   {"beep_entry", 0x3450},
    {"tone_entry", 0x345C},   {"save_body", 0x34C2},    {"save_trailer", 0x3508},
    {"save_type", 0x3575},
};

const Fixed FIXED_VARIABLES[] = {
    {"RSTVEC", 0x7800},  {"CURSOR", 0x7820},   {"LATCHCOPY", 0x783B}, {"HOOK", 0x787D},
    {"USRADDR", 0x788E}, {"LASTKEY", 0x7899},  {"OUTDEV", 0x789C},    {"STRBOT", 0x78A0},
    {"CURLINE", 0x78A2}, {"TXTTAB", 0x78A4},   {"CURCOL", 0x78A6},    {"MEMTOP", 0x78B1},
    {"VARTAB", 0x78F9},  {"ARYTAB", 0x78FB},   {"FRETOP", 0x78FD},    {"DATPTR", 0x78FF},
    {"FAC", 0x791D},     {"INBUF", 0x79E8},    {"TAPENAME", 0x7A9D},  {"TAPENAMELEN", 0x7AD6},
    {"PROGSTART", 0x7AE9},
};

} // namespace

TEST(RomSymbols, FixedEntriesAndVariablesAreInPlace)
{
    const auto symbols = read_symbols();
    ASSERT_FALSE(symbols.empty()) << "no symbols in " << TALLIX_ROM_SYMBOLS_FILE;
    auto check = [&](const Fixed& f) {
        const auto it = symbols.find(f.symbol);
        ASSERT_NE(it, symbols.end()) << f.symbol;
        EXPECT_EQ(it->second, f.address) << f.symbol;
    };
    for (const Fixed& f : FIXED_CODE) check(f);
    for (const Fixed& f : FIXED_VARIABLES) check(f);
}

TEST(RomSymbols, SaveRoutineOrderMatchesTheTraps)
{
    // The type goes out at 0x3575, then the body from 0x34C2, then the trailer
    // from 0x3508: the body's code must reach the trailer before anything else
    // could start there.
    const auto symbols = read_symbols();
    EXPECT_LT(symbols.at("save_body_sum"), 0x3508u);
    EXPECT_LT(symbols.at("save_trailer_l"), 0x3575u);
    EXPECT_EQ(tallix_rom_2_1[0x3575], 0x79) << "ld a,c: the type byte comes from C";
}

TEST(RomSymbols, EmbeddedImageIsTheAssembledOne)
{
    std::ifstream in(TALLIX_ROM_IMAGE_FILE, std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(image.size(), sizeof tallix_rom_2_1);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), tallix_rom_2_1));
    // Reset disables interrupts; the interrupt entry jumps through RAM.
    EXPECT_EQ(tallix_rom_2_1[0x0000], 0xF3);
    EXPECT_EQ(tallix_rom_2_1[0x0038], 0xC3);
    EXPECT_EQ(tallix_rom_2_1[0x0039] | tallix_rom_2_1[0x003A] << 8, 0x7812);
}
