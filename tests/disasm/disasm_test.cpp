// Disassembler tests: texts and lengths of representative instructions of
// every opcode page, address wrap-around, prefix runs, the machine-memory entry
// point, and whole-page checks of the templates and of the index-page rewrite.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "machine.h"
#include "z80_disasm.h"

namespace {

// A flat 64 KB address space, read through the disassembler's own reader.
struct Image {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(65536, 0);

    void put(uint16_t address, std::initializer_list<uint8_t> code)
    {
        for (uint8_t b : code)
            bytes[address++] = b;
    }
};

struct Case {
    std::initializer_list<uint8_t> code;
    int length;
    uint32_t opcode_length;
    uint32_t extra_cycles;
    const char* text;
};

const Case CASES[] = {
    // Main page: immediate bytes and words, absolute and relative targets.
    {{0x00}, 1, 1, 0, "nop"},
    {{0x3E, 0x0F}, 2, 1, 0, "ld a,0Fh"},
    {{0x21, 0xE9, 0x7A}, 3, 1, 0, "ld hl,7AE9h"},
    {{0xC3, 0x00, 0x30}, 3, 1, 0, "jp (3000h)"},
    {{0xC2, 0x34, 0x12}, 3, 1, 0, "jp nz,(1234h)"},
    {{0xCD, 0xFF, 0xFF}, 3, 1, 0, "call (FFFFh)"},
    {{0x18, 0xFE}, 2, 1, 0, "jr (pc+0h)"},
    {{0x18, 0xFD}, 2, 1, 0, "jr (pc-1h)"},
    {{0x18, 0xFF}, 2, 1, 0, "jr (pc+1h)"},
    {{0x10, 0x80}, 2, 1, 0, "djnz (pc-7Eh)"},
    {{0x20, 0x7F}, 2, 1, 0, "jr nz,(pc+81h)"},
    {{0x08}, 1, 1, 0, "ex af,af'"},
    {{0xD3, 0xFE}, 2, 1, 0, "out (FEh),a"},
    {{0xDB, 0x0F}, 2, 1, 0, "in a,(0Fh)"},
    {{0xDE, 0x01}, 2, 1, 0, "sbc a,01h"},
    {{0xE6, 0xA0}, 2, 1, 0, "and A0h"},
    {{0xE9}, 1, 1, 0, "jp (hl)"},
    {{0xFF}, 1, 1, 0, "rst 38h"},
    // CB and ED pages.
    {{0xCB, 0x7E}, 2, 2, 0, "bit 7,(hl)"},
    {{0xCB, 0x36}, 2, 2, 0, "sll (hl)"},
    {{0xCB, 0x80}, 2, 2, 0, "res 0,b"},
    {{0xED, 0x00}, 2, 2, 0, "nop"},
    {{0xED, 0x70}, 2, 2, 0, "in f,(c)"},
    {{0xED, 0x71}, 2, 2, 0, "out (c),0"},
    {{0xED, 0x43, 0x34, 0x12}, 4, 2, 0, "ld (1234h),bc"},
    {{0xED, 0xB0}, 2, 2, 0, "ldir"},
    // Index pages: HL becomes IX or IY; (HL) becomes (IX+d) and H, L stay
    // beside it; JP (HL) takes no displacement; EX DE,HL is unaffected.
    {{0xDD, 0x7E, 0x05}, 3, 2, 0, "ld a,(ix+05h)"},
    {{0xDD, 0x66, 0x05}, 3, 2, 0, "ld h,(ix+05h)"},
    {{0xDD, 0x74, 0x80}, 3, 2, 0, "ld (ix-80h),h"},
    {{0xFD, 0x36, 0xFB, 0x20}, 4, 2, 0, "ld (iy-05h),20h"},
    {{0xDD, 0x36, 0x7F, 0xFF}, 4, 2, 0, "ld (ix+7Fh),FFh"},
    {{0xDD, 0x65}, 2, 2, 0, "ld ixh,ixl"},
    {{0xFD, 0x2E, 0x7F}, 3, 2, 0, "ld iyl,7Fh"},
    {{0xDD, 0x22, 0x34, 0x12}, 4, 2, 0, "ld (1234h),ix"},
    {{0xFD, 0xE3}, 2, 2, 0, "ex (sp),iy"},
    {{0xDD, 0xE9}, 2, 2, 0, "jp (ix)"},
    {{0xDD, 0xEB}, 2, 2, 0, "ex de,hl"},
    {{0xDD, 0x00}, 2, 2, 0, "nop"},
    // A prefixed relative jump is three bytes long, so its target is one
    // byte further from its first byte: DD 18 FE lands on the 18.
    {{0xDD, 0x18, 0xFE}, 3, 2, 0, "jr (pc+1h)"},
    // Indexed CB forms: displacement before the operation byte; register
    // forms also copy the result; BIT ignores the register field.
    {{0xDD, 0xCB, 0x02, 0x06}, 4, 2, 0, "rlc (ix+02h)"},
    {{0xDD, 0xCB, 0x02, 0x00}, 4, 2, 0, "ld b,rlc (ix+02h)"},
    {{0xDD, 0xCB, 0x02, 0x41}, 4, 2, 0, "bit 0,(ix+02h)"},
    {{0xFD, 0xCB, 0xFF, 0xC7}, 4, 2, 0, "ld a,set 0,(iy-01h)"},
    // Prefix runs: the last DD or FD decides, each earlier one costs 4
    // cycles, and the displacement is read after the last prefix.
    {{0xDD, 0xDD, 0x21, 0x00, 0x40}, 5, 3, 4, "ld ix,4000h"},
    {{0xDD, 0xFD, 0x7E, 0x05}, 4, 3, 4, "ld a,(iy+05h)"},
    {{0xFD, 0xDD, 0xCB, 0x02, 0x06}, 5, 3, 4, "rlc (ix+02h)"},
    {{0xFD, 0xFD, 0xFD, 0x36, 0x01, 0x02}, 6, 4, 8, "ld (iy+01h),02h"},
    // ED after an index prefix cancels it.
    {{0xDD, 0xED, 0xB0}, 3, 3, 0, "ldir"},
    {{0xFD, 0xED, 0x4B, 0x34, 0x12}, 5, 3, 0, "ld bc,(1234h)"},
};

std::string hex(std::initializer_list<uint8_t> code)
{
    std::string s;
    char buf[4];
    for (uint8_t b : code) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        s += buf;
    }
    return s;
}

TEST(DisasmTest, DecodesAndFormatsInstructionsOfEveryPage)
{
    Image image;
    for (const Case& c : CASES) {
        SCOPED_TRACE(hex(c.code));
        image.put(0x8000, c.code);
        DecodedInstruction d {};
        EXPECT_EQ(IF_ID(d, 0x8000, read_byte_NoAct, image.bytes.data()), c.length);
        EXPECT_EQ(d.opcode_length, c.opcode_length);
        EXPECT_EQ(d.extra_cycles, c.extra_cycles);
        char text[DISASM_TEXT_SIZE];
        DisassembleInstruction(d, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(DisasmTest, ReadsPastTheTopOfMemoryFromAddressZero)
{
    Image image;
    char text[DISASM_TEXT_SIZE];

    image.put(0xFFFF, {0x21});
    image.put(0x0000, {0x34, 0x12});
    EXPECT_EQ(Z80_Disassemble(0xFFFF, text, image.bytes.data()), 3);
    EXPECT_STREQ(text, "ld hl,1234h");

    // Prefixes at the top, displacement and operation byte at the bottom.
    image.put(0xFFFE, {0xFD, 0xCB});
    image.put(0x0000, {0x05, 0x46});
    EXPECT_EQ(Z80_Disassemble(0xFFFE, text, image.bytes.data()), 4);
    EXPECT_STREQ(text, "bit 0,(iy+05h)");
}

TEST(DisasmTest, MachineEntryReadsTheMemoryImageAndTakesNoBuffer)
{
    static VzContext machine {};
    // Inside the video window the image is what the disassembler sees.
    std::memcpy(&machine.memory[0x7000], "\xDD\x36\x10\x41", 4);
    EXPECT_EQ(Z80_Disassemble(0x7000, nullptr, machine), 4);

    char text[DISASM_TEXT_SIZE];
    EXPECT_EQ(Z80_Disassemble(0x7000, text, machine), 4);
    EXPECT_STREQ(text, "ld (ix+10h),41h");
    EXPECT_EQ(read_byte_NoAct(0x7003, machine.memory), 0x41);
}

// Memory that holds nothing but prefixes has no instruction end. The decoder
// stops after one sweep of the address space and calls the run a no-op.
TEST(DisasmTest, EndlessPrefixRunEndsAfterOneSweepOfMemory)
{
    Image image;
    std::memset(image.bytes.data(), 0xFD, image.bytes.size());
    image.bytes[0x4000] = 0xDD;
    DecodedInstruction d {};
    EXPECT_EQ(IF_ID(d, 0x1234, read_byte_NoAct, image.bytes.data()), 65536);
    EXPECT_EQ(d.opcode_length, 65536u);
    EXPECT_EQ(d.extra_cycles, 4u * 65534);
    char text[DISASM_TEXT_SIZE];
    DisassembleInstruction(d, text);
    EXPECT_STREQ(text, "nop");
}

// A row of unknown operand type, or an instruction never decoded, leaves the
// buffer as it was rather than formatting with the wrong arguments.
TEST(DisasmTest, WhatItCannotFormatLeavesTheBufferAlone)
{
    const InstructionInfo odd {9, "xx %s"};
    char text[DISASM_TEXT_SIZE] = "before";
    DisassembleInstruction(DecodedInstruction {&odd, 0, 0, 1, 0}, text);
    EXPECT_STREQ(text, "before");
    DisassembleInstruction(DecodedInstruction {}, text);
    EXPECT_STREQ(text, "before");
}

struct Page {
    const char* name;
    const InstructionTable& table;
};
const Page PAGES[] = {
    {"main", Unprefixed}, {"CB", CB_Prefixed},   {"ED", ED_Prefixed},     {"DD", DD_Prefixed},
    {"FD", FD_Prefixed},  {"DDCB", DDCB_Prefixed}, {"FDCB", FDCB_Prefixed},
};

// The conversions a template must hold, in order, for each operand type;
// every numeric conversion is followed by the h suffix.
const std::vector<std::string> CONVERSIONS[6] = {
    {}, {"%02hhXh"}, {"%04hXh"}, {"%c", "%02Xh"}, {"%c", "%Xh"}, {"%c", "%02Xh", "%02hhXh"},
};

std::vector<std::string> conversions_of(std::string_view text)
{
    std::vector<std::string> found;
    for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 1)) {
        const std::size_t end = text.find_first_of("cX", i);
        std::size_t stop = end + 1;
        if (text[end] == 'X' && stop < text.size() && text[stop] == 'h')
            ++stop;
        found.emplace_back(text.substr(i, stop - i));
    }
    return found;
}

// Every row of every page: the template's conversions match its operand
// type, so the formatter passes the right arguments, and the widest values
// still fit the text buffer.
TEST(DisasmTest, TemplatesMatchTheirOperandTypesAndFitTheBuffer)
{
    for (const Page& page : PAGES) {
        for (unsigned b = 0; b < 256; ++b) {
            const InstructionInfo& row = page.table[b];
            SCOPED_TRACE(std::string(page.name) + " row " + std::to_string(b) + ": " + row.text);
            ASSERT_LE(row.operand_type, 5);
            EXPECT_EQ(conversions_of(row.text), CONVERSIONS[row.operand_type]);

            for (int32_t displacement : {-128, 127}) {
                const DecodedInstruction d {&row, 0xFFFF, 0, 4, displacement};
                char text[64];
                std::memset(text, '#', sizeof text);
                DisassembleInstruction(d, text);
                const std::size_t n = std::strlen(text);
                EXPECT_LT(n, DISASM_TEXT_SIZE);
                EXPECT_EQ(std::string_view(text, n).find('%'), std::string_view::npos);
                EXPECT_EQ(text[DISASM_TEXT_SIZE], '#'); // nothing written past the buffer
            }
        }
    }
}

// Which main-page opcodes an index prefix changes, worked out from the opcode
// fields rather than from the texts: those naming H, L, HL or (HL).
bool names_hl(unsigned b)
{
    const unsigned x = b >> 6, y = (b >> 3) & 7, z = b & 7, p = y >> 1;
    const auto r = [](unsigned f) { return f == 4 || f == 5 || f == 6; };
    switch (x) {
    case 0:
        return (z == 1 && (p == 2 || (y & 1))) || (z == 2 && p == 2) || (z == 3 && p == 2)
               || ((z == 4 || z == 5 || z == 6) && r(y));
    case 1:
        return b != 0x76 && (r(y) || r(z));
    case 2:
        return r(z);
    default:
        return b == 0xE1 || b == 0xE3 || b == 0xE5 || b == 0xE9 || b == 0xF9;
    }
}

TEST(DisasmTest, IndexPagesRewriteExactlyTheInstructionsThatNameHl)
{
    for (unsigned b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const bool changed = std::string_view(DD_Prefixed[b].text) != Unprefixed[b].text;
        EXPECT_EQ(changed, names_hl(b)) << DD_Prefixed[b].text;
        if (b != 0xEB) { // EX DE,HL always exchanges with HL
            EXPECT_EQ(std::string_view(DD_Prefixed[b].text).find("hl"), std::string_view::npos)
                << "an HL left behind: " << DD_Prefixed[b].text;
        }
    }
}

std::string ix_to_iy(std::string s)
{
    for (std::size_t i = s.find("ix"); i != std::string::npos; i = s.find("ix", i))
        s[i + 1] = 'y';
    return s;
}

TEST(DisasmTest, FdPagesAreDdPagesWithIy)
{
    for (unsigned b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(FD_Prefixed[b].operand_type, DD_Prefixed[b].operand_type);
        EXPECT_EQ(FD_Prefixed[b].text, ix_to_iy(DD_Prefixed[b].text));
        EXPECT_EQ(FDCB_Prefixed[b].operand_type, DDCB_Prefixed[b].operand_type);
        EXPECT_EQ(FDCB_Prefixed[b].text, ix_to_iy(DDCB_Prefixed[b].text));
    }
}

TEST(DisasmTest, CbPageNamesEveryOpcodeDifferently)
{
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = a + 1; b < 256; ++b)
            EXPECT_STRNE(CB_Prefixed[a].text, CB_Prefixed[b].text) << a << " " << b;
}

} // namespace
