// The .VZ file format: parsing, direct loading and saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vz.h"

namespace {

// Builds .VZ files and a machine's memory by hand, runs them through vz_parse, vz_save and
// vz_load, and checks the results byte by byte. The layout under test is a 24-byte header followed
// by the data: magic at 0, up to 17 name bytes at 4, type at 21, and the start address at 22, low
// byte first. Parsing tests go through make_file and parse, saving tests through
// machine_with_program, and the round trip feeds a saved file back to the parser. Output buffers
// are often filled with 0xEE beforehand, so that bytes left unwritten or written by mistake show
// up.
std::vector<uint8_t> make_file(const char magic[4], const std::string& name, uint8_t type,
                               uint16_t start, size_t data_len)
{
    std::vector<uint8_t> f(vz_header_size + data_len, 0);
    std::memcpy(f.data(), magic, 4);
    std::memcpy(f.data() + 4, name.data(), std::min<size_t>(name.size(), 17));
    f[21] = type;
    f[22] = static_cast<uint8_t>(start);
    f[23] = static_cast<uint8_t>(start >> 8);
    for (size_t i = 0; i < data_len; ++i) f[vz_header_size + i] = static_cast<uint8_t>(i * 7 + 1);
    return f;
}

// name has room for 17 characters and a terminator. data holds 65536 bytes, one more than the
// largest accepted program, so the byte after the program can be inspected even at length 0xFFFF.
struct Parsed {
    unsigned result;
    char name[18];
    uint8_t type;
    uint16_t start, len;
    std::vector<uint8_t> data = std::vector<uint8_t>(65536, 0xEE);
};

Parsed parse(const std::vector<uint8_t>& f)
{
    Parsed p{};
    p.result = vz_parse(f.data(), f.size(), p.name, p.type, p.start, p.len, p.data.data());
    return p;
}

TEST(VzTest, ParseAcceptsAndRefusesByHeader)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        unsigned result;
    };
    // An array rather than a string literal, because the magic itself contains zero bytes;
    // make_file copies exactly four bytes.
    const char zero_magic[4] = {0x20, 0x20, 0x00, 0x00};
    // Start plus length must fit in 16 bits: 0xFF00 + 255 = 0xFFFF is accepted, 0xFF00 + 256 =
    // 0x10000 is refused. The 0x10005-byte case would look like a 5-byte program if its length
    // were cut to 16 bits before the check.
    const Case cases[] = {
        {"24-byte file has no data", make_file("VZF0", "X", 0xF0, 0x7AE9, 0), 0},
        {"25-byte file has one byte", make_file("VZF0", "X", 0xF0, 0x7AE9, 1), 1},
        {"letter O magic", make_file("VZFO", "X", 0xF0, 0x7AE9, 5), 5},
        {"blank magic", make_file(zero_magic, "X", 0xF0, 0x7AE9, 5), 5},
        {"near miss VZF1", make_file("VZF1", "X", 0xF0, 0x7AE9, 5), 0},
        {"ends at 0xFFFF", make_file("VZF0", "X", 0xF1, 0xFF00, 256), 0},
        {"ends at 0xFFFE", make_file("VZF0", "X", 0xF1, 0xFF00, 255), 255},
        {"odd type carried", make_file("VZF0", "X", 0x41, 0x8000, 3), 3},
        {"largest program", make_file("VZF0", "X", 0xF1, 0x0000, 0xFFFF), 0xFFFF},
        {"data longer than 16 bits", make_file("VZF0", "X", 0xF1, 0x0000, 0x10005), 0},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.file);
        EXPECT_EQ(p.result, c.result) << c.what;
        // A refused file is checked for its result alone here; what it leaves in the other outputs
        // has its own test below.
        if (c.result) {
            EXPECT_EQ(p.len, c.result) << c.what;
            EXPECT_EQ(p.type, c.file[21]) << c.what;
            EXPECT_EQ(0, std::memcmp(p.data.data(), c.file.data() + 24, p.len)) << c.what;
            EXPECT_EQ(p.data[p.len], 0xEE) << c.what << ": wrote past the data";
        }
    }
}

TEST(VzTest, ParseRefusedProgramLeavesDataUntouchedButReportsHeader)
{
    // The header fields are filled in even when the result is 0, so a caller must go by the result
    // and not by a nonzero length.
    const Parsed p = parse(make_file("VZF0", "BIG", 0xF1, 0xFF00, 256));
    EXPECT_EQ(p.result, 0u);
    EXPECT_STREQ(p.name, "BIG");
    EXPECT_EQ(p.start, 0xFF00);
    EXPECT_EQ(p.len, 256);
    EXPECT_EQ(p.data[0], 0xEE);
}

TEST(VzTest, ParseNames)
{
    // A 17-character name fills its field and leaves no terminator in the file, so the parser has
    // to add one itself.
    EXPECT_STREQ(parse(make_file("VZF0", "", 0xF0, 0x7AE9, 2)).name, "");
    EXPECT_STREQ(parse(make_file("VZF0", "SEVENTEEN CHARS!!", 0xF0, 0x7AE9, 2)).name,
                 "SEVENTEEN CHARS!!");
    // Bytes after the terminator are ignored.
    auto f = make_file("VZF0", "AB", 0xF0, 0x7AE9, 2);
    // The name starts at byte 4, so "AB" ends with the zero at byte 6 and this 'Z' lies behind it.
    f[7] = 'Z';
    EXPECT_STREQ(parse(f).name, "AB");
}

// A machine with a BASIC program and a tape name set up as the ROM leaves them.
std::unique_ptr<VzContext> machine_with_program(const std::string& tape_name, uint16_t start,
                                                const std::vector<uint8_t>& program)
{
    auto m = std::make_unique<VzContext>();
    std::memset(m.get(), 0, sizeof *m);
    // An empty vector's data() may be null, which memcpy must not be given.
    if (!program.empty()) std::memcpy(m->memory + start, program.data(), program.size());
    vz_poke_word(*m, vzaddr::basic_start, start);
    // The end pointer is one past the last byte: three bytes at 0x7AE9 give 0x7AEC.
    vz_poke_word(*m, vzaddr::basic_end, static_cast<uint16_t>(start + program.size()));
    std::memcpy(m->memory + vzaddr::tape_name, tape_name.data(), tape_name.size());
    m->memory[vzaddr::tape_name_len] = static_cast<uint8_t>(tape_name.size());
    return m;
}

// The header keeps the name exactly as the machine has it; the file name it
// becomes on the host is the host's (tests/host/program_save_test.cpp).
TEST(VzTest, SaveHeaderKeepsTheMachinesName)
{
    const std::string cases[] = {"HELLO.BAS", "hello", "", "A*B+C,D/E:F", "GAME 2 (V1)!", "\x80\xFF[\\]"};
    std::vector<uint8_t> file(65536);
    for (const std::string& tape_name : cases) {
        auto m = machine_with_program(tape_name, 0x7AE9, {1, 2, 3});
        // Refilled for each name, so the zero padding checked below must come from this save and
        // not from an earlier one.
        std::fill(file.begin(), file.end(), 0xEE);
        // The return value is the whole file's size, 24 header bytes plus 3 of program.
        EXPECT_EQ(vz_save(*m, 0xF0, file.data()), 27) << tape_name;
        EXPECT_EQ(0, std::memcmp(file.data(), "VZF0", 4));
        // The header keeps the machine's own bytes, zero-padded.
        EXPECT_EQ(0, std::memcmp(file.data() + 4, tape_name.data(), tape_name.size()));
        for (size_t i = 4 + tape_name.size(); i < 21; ++i) EXPECT_EQ(file[i], 0);
        EXPECT_EQ(file[21], 0xF0);
        EXPECT_EQ(file[22] | file[23] << 8, 0x7AE9);
        EXPECT_EQ(file[24], 1);
        EXPECT_EQ(file[26], 3);
    }
}

TEST(VzTest, SaveNameLengthIsCappedAt17)
{
    auto m = machine_with_program("ABCDEFGHIJKLMNOPQRSTU", 0x7AE9, {9});
    // The length byte claims far more than the field holds; the save must take 17 of the 21
    // letters in memory and still write its one data byte at 24, 25 bytes in all.
    m->memory[vzaddr::tape_name_len] = 200;
    std::vector<uint8_t> file(65536);
    ASSERT_EQ(vz_save(*m, 0xF0, file.data()), 25);
    EXPECT_EQ(0, std::memcmp(file.data() + 4, "ABCDEFGHIJKLMNOPQ", 17));
    EXPECT_EQ(file[21], 0xF0); // the 18th name byte did not overrun the type
}

TEST(VzTest, NothingToSaveWhenPointersMeetOrCross)
{
    std::vector<uint8_t> file(65536);
    auto m = machine_with_program("X", 0x7AE9, {});
    EXPECT_EQ(vz_save(*m, 0xF0, file.data()), 0);
    // With the end below the start, a plain 16-bit subtraction would wrap: 0x7000 - 0x7AE9 gives
    // 0xF517, a length that looks valid. The save must return 0 instead.
    vz_poke_word(*m, vzaddr::basic_end, 0x7000);
    EXPECT_EQ(vz_save(*m, 0xF0, file.data()), 0);
}

TEST(VzTest, SaveRoundTripThroughParse)
{
    std::vector<uint8_t> program(3000);
    // Mixing in the high byte makes neighbouring 256-byte blocks differ, so data shifted by a
    // whole block would not compare equal.
    for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<uint8_t>(i ^ (i >> 8));
    auto m = machine_with_program("ROUND.TRIP", 0x7AE9, program);
    std::vector<uint8_t> file(65536);
    const int32_t size = vz_save(*m, 0xF1, file.data());
    ASSERT_EQ(size, 3024);
    // The parser derives the data length from the file size, so the buffer is cut to the 3024
    // bytes written; at its full 65536 the data would run past the top of memory and be refused.
    file.resize(static_cast<size_t>(size));

    const Parsed p = parse(file);
    EXPECT_EQ(p.result, 3000u);
    EXPECT_STREQ(p.name, "ROUND.TRIP");
    EXPECT_EQ(p.type, 0xF1);
    EXPECT_EQ(p.start, 0x7AE9);
    EXPECT_EQ(0, std::memcmp(p.data.data(), program.data(), program.size()));
}

TEST(VzTest, LoadBasicSetsProgramPointers)
{
    auto m = std::make_unique<VzContext>();
    std::memset(m.get(), 0, sizeof *m);
    const uint8_t data[] = {0xAA, 0xBB, 0xCC};
    ASSERT_EQ(vz_load(*m, vz_type_basic, 0x7AE9, 3, data), 1);
    EXPECT_EQ(m->memory[0x7AE9], 0xAA);
    EXPECT_EQ(m->memory[0x7AEB], 0xCC);
    EXPECT_EQ(vz_peek_word(*m, vzaddr::basic_start), 0x7AE9);
    // These three all point just past the program, 0x7AE9 + 3. A BASIC load leaves pc alone,
    // unlike a machine code load.
    for (uint16_t a : {vzaddr::basic_end, vzaddr::arrays_start, vzaddr::free_start})
        EXPECT_EQ(vz_peek_word(*m, a), 0x7AEC);
    EXPECT_EQ(m->cpu.pc, 0);
}

TEST(VzTest, LoadMachineCodeJumpsToItsStart)
{
    auto m = std::make_unique<VzContext>();
    std::memset(m.get(), 0, sizeof *m);
    const uint8_t data[] = {0xC3, 0x00, 0x90};
    ASSERT_EQ(vz_load(*m, vz_type_machine_code, 0x9000, 3, data), 1);
    EXPECT_EQ(m->memory[0x9000], 0xC3);
    // The start address goes to two places: the USR address in memory and the processor's pc.
    EXPECT_EQ(vz_peek_word(*m, vzaddr::usr_address), 0x9000);
    EXPECT_EQ(m->cpu.pc, 0x9000);
}

TEST(VzTest, LoadRefusesOtherTypesAndOverrunsWithMemoryUntouched)
{
    auto m = std::make_unique<VzContext>();
    std::memset(m.get(), 0, sizeof *m);
    // Nonzero data against zeroed memory makes even a partly copied program visible.
    std::vector<uint8_t> data(256, 0x55);
    EXPECT_EQ(vz_load(*m, 0x41, 0x8000, 3, data.data()), 0);
    EXPECT_EQ(vz_load(*m, vz_type_machine_code, 0xFF00, 256, data.data()), 0);
    // ASSERT stops at the first changed byte instead of reporting each one in memory.
    for (uint8_t b : m->memory) ASSERT_EQ(b, 0);
    EXPECT_EQ(m->cpu.pc, 0);
}

} // namespace
