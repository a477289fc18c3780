// Cross-check of the disassembler against the processor core. The two decode
// instructions independently (they share no tables), so for every form that
// runs straight on (no jump, call, return, restart or block repeat) the
// length the disassembler reports must equal how far the processor moves PC,
// and the opcode bytes it counts must equal how far R advances (R counts one
// per opcode byte fetched). A fault in either side shows up as a mismatch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "z80_disasm.h"
#include "z80emu.h"

namespace {

// The test's bus: a flat 64 KB of RAM and idle ports.
uint8_t ram[65536];

} // namespace

uint8_t emu_fetch_byte(void* context, uint16_t address)
{
    return static_cast<uint8_t*>(context)[address];
}
uint16_t emu_fetch_word(void* context, uint16_t address)
{
    const uint8_t* m = static_cast<uint8_t*>(context);
    return static_cast<uint16_t>(m[address] | m[static_cast<uint16_t>(address + 1)] << 8);
}
uint8_t emu_read_byte(void* context, uint16_t address)
{
    return emu_fetch_byte(context, address);
}
uint16_t emu_read_word(void* context, uint16_t address)
{
    return emu_fetch_word(context, address);
}
void emu_write_byte(void* context, uint16_t address, uint8_t value)
{
    static_cast<uint8_t*>(context)[address] = value;
}
void emu_write_word(void* context, uint16_t address, uint16_t value)
{
    uint8_t* m = static_cast<uint8_t*>(context);
    m[address] = static_cast<uint8_t>(value);
    m[static_cast<uint16_t>(address + 1)] = static_cast<uint8_t>(value >> 8);
}
uint8_t emu_sysio_input(void*, uint8_t)
{
    return 0xFF;
}
void emu_sysio_output(void*, uint8_t, uint8_t) {}

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t ORIGIN = 0x8000;

struct Run {
    int pc_moved;
    int r_moved;
    int cycles;
};

void load(const Bytes& code)
{
    std::memset(ram, 0, sizeof ram);
    std::memcpy(&ram[ORIGIN], code.data(), code.size());
}

// Executes one instruction at ORIGIN with the given bytes, zeros after them.
Run execute(const Bytes& code)
{
    load(code);
    Z80State cpu {};
    Z80Reset(&cpu);
    cpu.regs.word[2] = 0x9000; // HL
    cpu.regs.word[4] = 0x9100; // IX
    cpu.regs.word[5] = 0x9200; // IY
    cpu.regs.word[6] = 0xC000; // SP
    cpu.pc = ORIGIN;
    cpu.reg_r = 0;
    // A DD/FD prefix followed by another prefix (DD, FD or ED) is dropped in
    // a call of its own; the instruction is done once a call ends past it.
    int cycles = 0;
    uint16_t at;
    do {
        at = cpu.pc;
        cycles += z80emulate(&cpu, 0, ram);
    } while (cpu.pc == static_cast<uint16_t>(at + 1) && (ram[at] == 0xDD || ram[at] == 0xFD)
             && (ram[cpu.pc] == 0xDD || ram[cpu.pc] == 0xFD || ram[cpu.pc] == 0xED));
    return {static_cast<uint16_t>(cpu.pc - ORIGIN), cpu.reg_r & 0x7F, cycles};
}

std::string hex(const Bytes& code)
{
    std::string s;
    char buf[4];
    for (uint8_t b : code) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        s += buf;
    }
    return s;
}

// Decodes and executes every form; returns one line per disagreement.
std::string mismatches(const std::vector<Bytes>& forms)
{
    std::string report;
    for (const Bytes& code : forms) {
        load(code);
        DecodedInstruction d {};
        const int length = IF_ID(d, ORIGIN, read_byte_NoAct, ram);
        char text[DISASM_TEXT_SIZE];
        DisassembleInstruction(d, text);
        const Run run = execute(code);
        // LD R,A (ED 4F) overwrites the count it would be checked against.
        const bool loads_r = code.size() >= 2 && code[code.size() - 2] == 0xED && code.back() == 0x4F;
        const bool r_agrees = loads_r || run.r_moved == static_cast<int>(d.opcode_length);
        if (run.pc_moved != length || !r_agrees) {
            report += hex(code) + "(" + text + "): disassembler length " + std::to_string(length)
                      + ", opcode bytes " + std::to_string(d.opcode_length) + "; processor PC +"
                      + std::to_string(run.pc_moved) + ", R +" + std::to_string(run.r_moved)
                      + "\n";
        }
    }
    return report;
}

// Main-page opcodes that move PC elsewhere: relative and absolute jumps,
// DJNZ, calls, returns and restarts (with or without a condition).
bool main_page_transfers(uint8_t b)
{
    const unsigned z = b & 7;
    if (b < 0x40)
        return b == 0x10 || b == 0x18 || b == 0x20 || b == 0x28 || b == 0x30 || b == 0x38;
    if (b < 0xC0)
        return false;
    return z == 0 || z == 2 || z == 4 || z == 7 || b == 0xC3 || b == 0xC9 || b == 0xCD
           || b == 0xE9;
}

// ED-page opcodes that move PC elsewhere: RETN and RETI (z = 5 of 40-7F),
// and the repeating block instructions, which step PC back onto themselves.
bool ed_page_transfers(uint8_t b)
{
    if (b >= 0x40 && b < 0x80)
        return (b & 7) == 5;
    return (b >= 0xB0 && b <= 0xB3) || (b >= 0xB8 && b <= 0xBB);
}

std::vector<Bytes> forms(const Bytes& prefix, bool (*transfers)(uint8_t))
{
    std::vector<Bytes> out;
    for (unsigned b = 0; b < 256; ++b) {
        if (transfers && transfers(static_cast<uint8_t>(b)))
            continue;
        Bytes code = prefix;
        code.push_back(static_cast<uint8_t>(b));
        out.push_back(code);
    }
    return out;
}

TEST(DisasmCrosscheckTest, MainPage)
{
    EXPECT_EQ(mismatches(forms({}, main_page_transfers)), "");
}

TEST(DisasmCrosscheckTest, CbPage)
{
    EXPECT_EQ(mismatches(forms({0xCB}, nullptr)), "");
}

TEST(DisasmCrosscheckTest, EdPage)
{
    EXPECT_EQ(mismatches(forms({0xED}, ed_page_transfers)), "");
}

TEST(DisasmCrosscheckTest, IndexPages)
{
    EXPECT_EQ(mismatches(forms({0xDD}, main_page_transfers)), "");
    EXPECT_EQ(mismatches(forms({0xFD}, main_page_transfers)), "");
}

// DD CB d b: the operation byte follows the displacement.
TEST(DisasmCrosscheckTest, IndexedCbPages)
{
    EXPECT_EQ(mismatches(forms({0xDD, 0xCB, 0x05}, nullptr)), "");
    EXPECT_EQ(mismatches(forms({0xFD, 0xCB, 0xFB}, nullptr)), "");
}

// Runs of index prefixes and an ED after an index prefix. Each prefix beyond
// the first costs the processor 4 cycles, which the disassembler reports as
// extra cycles: dropping the first prefix saves exactly the difference.
TEST(DisasmCrosscheckTest, PrefixRuns)
{
    for (uint8_t first : {0xDD, 0xFD}) {
        for (uint8_t last : {0xDD, 0xFD}) {
            SCOPED_TRACE(hex({first, last}));
            EXPECT_EQ(mismatches(forms({first, last}, main_page_transfers)), "");
            EXPECT_EQ(mismatches(forms({first, last, 0xCB, 0x7F}, nullptr)), "");

            for (const Bytes& code : forms({first, last}, main_page_transfers)) {
                const Bytes shorter(code.begin() + 1, code.end());
                DecodedInstruction with_run {}, without {};
                load(code);
                IF_ID(with_run, ORIGIN, read_byte_NoAct, ram);
                load(shorter);
                IF_ID(without, ORIGIN, read_byte_NoAct, ram);
                EXPECT_EQ(execute(code).cycles - execute(shorter).cycles,
                          static_cast<int>(with_run.extra_cycles - without.extra_cycles))
                    << hex(code);
            }
        }
        EXPECT_EQ(mismatches(forms({first, 0xED}, ed_page_transfers)), "");
    }
}

} // namespace
