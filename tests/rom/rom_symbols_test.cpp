// The ROM's fixed places, checked in the assembler's symbol table and in the
// image the program embeds: the entries the emulator and machine-code
// programs rely on, and the system variables the machine's programs know.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rom_symbols.h"
#include "tallix_rom.h"

namespace {

struct Fixed {
    const char* symbol;
    unsigned address;
};

// The entries: what sits at each fixed address and, for a jump, the routine
// it reaches (nullptr where the entry is the routine itself).
struct Entry {
    unsigned address;
    const char* symbol;
    const char* target;
};

const Entry FIXED_CODE[] = {
    {0x0000, "reset", nullptr},           {0x0008, "rst08", nullptr},
    {0x0010, "rst10", nullptr},           {0x0018, "rst18", nullptr},
    {0x002B, "scan2_entry", "pollkey"},   {0x0038, "rst38", nullptr},
    {0x0049, "waitkey_entry", "waitkey"}, {0x0060, "delay_entry", nullptr},
    {0x0066, "nmi", nullptr},             {0x01C9, "cls_entry", "cls"},
    {0x01D3, "reseed_entry", "rnd_stir"}, {0x0A7F, "fac_int_entry", "fac_int"},
    {0x14C9, "rnd_entry", nullptr},       {0x1B2C, "findline_entry", nullptr},
    {0x1D1E, "nextstmt_entry", nullptr},  {0x27C6, "harmless_entry", nullptr},
    {0x2B01, "eval_next_entry", nullptr}, {0x2B02, "eval_int_entry", "eval_int"},
    {0x2B7E, "expand_entry", "expand_line"}, {0x2ED5, "irq_exit", nullptr},
    {0x358C, "tapename_entry", "tapename"}, {0x3AE8, "break_test_entry", nullptr},
    {0x3AFD, "break_entry", "breaknc"},
    {0x032A, "outc", nullptr},            {0x033A, "putc_entry", "putc_scr"},
    {0x039C, "lprc_entry", "lprc"},       {0x06CC, "cmd_entry", "cmdlevel"},
    {0x09B4, "fac_bcde_entry", "fp_ld_fac_bcde"},  {0x0A9D, "int_type_entry", nullptr},
    {0x0E65, "num_parse_entry", "num_parse"}, {0x0FAF, "prtuint_entry", "prtuint"},
    {0x0FBD, "num_text_entry", nullptr},  {0x132F, "int_text_entry", "int_text"},
    {0x19AE, "run_entry", "run_program"}, {0x1A19, "ready_entry", "readyp"},
    {0x1997, "syntax_entry", "snerr"},    {0x1DA0, "break2_entry", "breaknc"},
    {0x1AF8, "relink_entry", "relink_end"}, {0x1B49, "new_entry", "do_new"},
    {0x1B4D, "new2_entry", "do_new"},     {0x1B5D, "run_setup_entry", "run_setup"},
    {0x1BB3, "qinline", nullptr},         {0x1BBD, "qinline_line", nullptr},
    {0x1D78, "chrget_entry", "chrget"},   {0x053A, "line_entry", "inline"},
    {0x058D, "lpr_a_entry", "lprc"},      {0x0591, "lpr_c_entry", nullptr},
    {0x1C96, "synchk_entry", "synchk"},   {0x1D5A, "stmt_rst", nullptr},
    {0x1D5E, "dos_eval_entry", "eval"},   {0x1D61, "dos_getvar_entry", "getvar"},
    {0x1D64, "dos_assign_entry", "assign"}, {0x1D67, "dos_strfree_entry", "str_facfree"},
    {0x1D6A, "dos_strnew_entry", "str_new"},
    {0x1E83, "clear_entry", "clear_de"},
    {0x1E5A, "linget_entry", "linget"},   {0x28A7, "puts_entry", "puts"},
    {0x2B75, "puts2_entry", "puts"},      {0x2EF4, "scan_entry", "pollkey"},
    {0x3450, "beep_entry", "beep"},       {0x345C, "tone_entry", "tone"},
    {0x3469, "tone_cycle_entry", "tone_cycle"},
    {0x34C2, "SAVE_BODY_AT", "save_body"}, {0x3508, "SAVE_TRAILER_AT", "save_trailer"},
    {0x3575, "SAVE_TYPE_AT", "save_type"},
};

const Fixed FIXED_VARIABLES[] = {
    {"RSTVEC", 0x7800},  {"CURSOR", 0x7820},   {"LATCHCOPY", 0x783B}, {"HOOK", 0x787D},
    {"USRADDR", 0x788E}, {"LASTKEY", 0x7899},  {"OUTDEV", 0x789C},    {"STRBOT", 0x78A0},
    {"CURLINE", 0x78A2}, {"TXTTAB", 0x78A4},   {"CURCOL", 0x78A6},    {"MEMTOP", 0x78B1},
    {"VARTAB", 0x78F9},  {"ARYTAB", 0x78FB},   {"FRETOP", 0x78FD},    {"DATPTR", 0x78FF},
    {"FAC", 0x791D},     {"INBUF", 0x79E8},    {"TAPENAME", 0x7A9D},  {"TAPENAMELEN", 0x7AD6},
    {"PROGSTART", 0x7AE9}, {"POLARITY", 0x7818}, {"VALTYPE", 0x78AF}, {"FACLO", 0x7921},
    {"AMPVEC", 0x7994},
};

// Addresses that programs read or POKE with a meaning of their own: the
// device blocks and keyboard work area, the COLOR byte, the type byte, the
// '&' vector and two more hooks; and the places where real programs keep
// machine code or pointers of their own: 0x7847-0x7849, 0x784D-0x786F (a
// printer spooler's interrupt code), 0x7952-0x7953, the
// extension vectors at 0x797F-0x7985 and everything past the 64-byte line
// buffer from 0x7A29 up to the program. Only the variables named for those
// same purposes may sit there.
struct Range {
    unsigned first, last;
};
const Range PROGRAMS_OWN[] = {{0x7815, 0x783A}, {0x7846, 0x7846}, {0x7847, 0x7849}, {0x784D, 0x786F}, {0x78AF, 0x78AF},
                              {0x7952, 0x7953}, {0x797F, 0x7985}, {0x7994, 0x7996}, {0x79AC, 0x79AE},
                              {0x79B5, 0x79B7}, {0x7A29, 0x7AE8}};
const char* const ALLOWED_THERE[] = {"CURSOR",   "POLARITY",    "VALTYPE",  "AMPVEC",  "FGCOLOR",
                                     "EXTVEC1",  "EXTVEC2",     "TAPENAME", "TAPENAMELEN", "PROGZERO"};

} // namespace

TEST(RomSymbolsTest, FixedEntriesAndVariablesAreInPlace)
{
    const auto symbols = read_symbols();
    ASSERT_FALSE(symbols.empty()) << "no symbols in " << TALLIX_ROM_SYMBOLS_FILE;
    auto at = [&](const char* name) {
        const auto it = symbols.find(name);
        EXPECT_NE(it, symbols.end()) << name;
        return it == symbols.end() ? ~0u : it->second;
    };
    for (const Entry& e : FIXED_CODE) {
        SCOPED_TRACE(e.symbol);
        EXPECT_EQ(at(e.symbol), e.address);
        if (!e.target) continue;
        EXPECT_EQ(tested_rom()[e.address], 0xC3) << "a jump";
        EXPECT_EQ(static_cast<unsigned>(tested_rom()[e.address + 1] | tested_rom()[e.address + 2] << 8), at(e.target));
    }
    for (const Fixed& f : FIXED_VARIABLES) EXPECT_EQ(at(f.symbol), f.address) << f.symbol;
    // 0x0FBD clears A (no format) and runs into 0x0FBE, a jump to the number text.
    EXPECT_EQ(tested_rom()[0x0FBD], 0xAF);
    EXPECT_EQ(tested_rom()[0x0FBE], 0xC3);
    EXPECT_EQ(static_cast<unsigned>(tested_rom()[0x0FBF] | tested_rom()[0x0FC0] << 8), at("num_format"));
}

TEST(RomSymbolsTest, OwnBookkeepingStaysOutOfTheProgramsAddresses)
{
    for (const auto& [name, value] : read_symbols()) {
        if (std::find(std::begin(ALLOWED_THERE), std::end(ALLOWED_THERE), name) != std::end(ALLOWED_THERE)) continue;
        for (const Range& r : PROGRAMS_OWN)
            EXPECT_FALSE(value >= r.first && value <= r.last) << name << " at " << std::hex << value;
    }
}

TEST(RomSymbolsTest, SaveRoutinePassesTheTrapsInOrder)
{
    // The type goes out from 0x3575 with the type in C, then the body from
    // 0x34C2, then the trailer from 0x3508: each part jumps to the next
    // fixed place, and nothing else leads there.
    const auto symbols = read_symbols();
    EXPECT_EQ(tested_rom()[symbols.at("save_type")], 0x79) << "ld a,c: the type byte comes from C";
    auto jumps_to = [&](const char* from, const char* to, unsigned target) {
        for (unsigned a = symbols.at(from); a < symbols.at(to); ++a)
            if (tested_rom()[a] == 0xC3 && static_cast<unsigned>(tested_rom()[a + 1] | tested_rom()[a + 2] << 8) == target) return true;
        return false;
    };
    EXPECT_TRUE(jumps_to("save_type", "save_body", 0x34C2));
    EXPECT_TRUE(jumps_to("save_body", "save_trailer", 0x3508));
}

TEST(RomSymbolsTest, EmbeddedImageIsTheAssembledOne)
{
    std::ifstream in(TALLIX_ROM_IMAGE_FILE, std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(image.size(), sizeof tallix_rom_2_1);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), tallix_rom_2_1));
    std::ifstream fast_in(TALLIX_ROM_FAST_IMAGE_FILE, std::ios::binary);
    const std::vector<uint8_t> fast{std::istreambuf_iterator<char>(fast_in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(fast.size(), sizeof tallix_rom_2_1_fast);
    EXPECT_TRUE(std::equal(fast.begin(), fast.end(), tallix_rom_2_1_fast));
    // Reset disables interrupts; the interrupt entry goes straight to the
    // ROM's handler, not through RAM (games overwrite the RAM vectors).
    EXPECT_EQ(tallix_rom_2_1[0x0000], 0xF3);
    EXPECT_EQ(tallix_rom_2_1[0x0038], 0xC3);
    EXPECT_EQ(tallix_rom_2_1[0x0039] | tallix_rom_2_1[0x003A] << 8, read_symbols_file(TALLIX_ROM_SYMBOLS_FILE).at("irq"));
}
