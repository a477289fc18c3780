// Hand-written processor tests for what the shared vectors do not reach: the
// interrupt entries and NMI, the opcode argument of z80emulate, runs of
// DD/FD prefixes and ED after an index prefix, EI taking effect at once,
// block instructions repeating across calls, R around LD R,A, and HALT.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flat_bus.h"

namespace {

class Z80BehaviourTest : public ::testing::Test {
protected:
    std::unique_ptr<FlatBus> bus = std::make_unique<FlatBus>();
    Z80State cpu{};

    void SetUp() override { Z80Reset(&cpu); }
    int step(int opcode = 0) { return z80emulate(&cpu, opcode, bus.get()); }
    uint8_t& reg(Reg8 r) { return cpu.regs.byte[r]; }
    uint16_t reg(Reg16 r) const { return get(cpu, r); }
};

TEST_F(Z80BehaviourTest, ResetSetsAfSpAndControlAndKeepsTheRest)
{
    set(cpu, Reg16::BC, 0x1111), set(cpu, Reg16::HL, 0x2222), set(cpu, Reg16::IX, 0x3333);
    set(cpu, Reg16::AF, 0x1234), set(cpu, Reg16::SP, 0x4321);
    cpu.alt_regs[3] = 0x5555, cpu.reg_r = 0x99, cpu.pc = 0x1000, cpu.reg_i = 7, cpu.iff1 = cpu.iff2 = 1, cpu.im = 2;
    cpu.status = Z80_STATUS_HALTED;
    Z80Reset(&cpu);
    EXPECT_EQ(reg(Reg16::AF), 0xFFFF);
    EXPECT_EQ(reg(Reg16::SP), 0xFFFF);
    EXPECT_EQ(cpu.pc, 0);
    EXPECT_EQ(cpu.reg_i, 0);
    EXPECT_EQ(cpu.iff1 | cpu.iff2 | cpu.im, 0);
    EXPECT_EQ(cpu.status, 0);
    EXPECT_EQ(reg(Reg16::BC), 0x1111);
    EXPECT_EQ(reg(Reg16::HL), 0x2222);
    EXPECT_EQ(reg(Reg16::IX), 0x3333);
    EXPECT_EQ(cpu.alt_regs[3], 0x5555);
    EXPECT_EQ(cpu.reg_r, 0x99);
}

// A copy of the record is a working processor: the views hold offsets.
TEST_F(Z80BehaviourTest, CopiedRecordRunsOnItsOwnRegisters)
{
    bus->load(0, {0xDD, 0x21, 0x34, 0x12}); // LD IX,1234h
    Z80State copy = cpu;
    EXPECT_EQ(z80emulate(&copy, 0, bus.get()), 14);
    EXPECT_EQ(get(copy, Reg16::IX), 0x1234);
    EXPECT_EQ(reg(Reg16::IX), 0);
}

// ---- interrupts ------------------------------------------------------------------

struct InterruptCase {
    const char* name;
    uint8_t im, iff1, iff2;
    bool nmi;
    int data;
    int cycles;
    uint16_t pc_after;
    bool pushed; // PC 0x1234 pushed at 0x7FFE
    uint8_t iff1_after, iff2_after, r_after;
};

TEST_F(Z80BehaviourTest, InterruptEntries)
{
    const InterruptCase cases[] = {
        // R starts at 0xFF: the entry advances the low seven bits and keeps bit 7.
        {"IM 1", 1, 1, 1, false, 0, 13, 0x0038, true, 0, 0, 0x80},
        {"IM 1 ignores the data byte", 1, 1, 1, false, 0xC7, 13, 0x0038, true, 0, 0, 0x80},
        {"IM 2 reads the vector at I*256+data", 2, 1, 1, false, 0x40, 19, 0xBEEF, true, 0, 0, 0x80},
        {"IM 0 executes RST 38h from the bus", 0, 1, 1, false, 0xFF, 11, 0x0038, true, 0, 0, 0x81},
        {"IM 0 executes RST 10h from the bus", 0, 1, 1, false, 0xD7, 11, 0x0010, true, 0, 0, 0x81},
        // Data 0 means no opcode on the bus: the NOP at PC runs, interrupts now off.
        {"IM 0 with data 0 runs the instruction at PC", 0, 1, 1, false, 0, 4, 0x1235, false, 0, 0, 0x81},
        {"refused while iff1 is 0", 1, 0, 1, false, 0, 0, 0x1234, false, 0, 1, 0xFF},
        {"NMI keeps iff1 in iff2", 1, 1, 1, true, 0, 11, 0x0066, true, 0, 1, 0x80},
        {"NMI with interrupts off", 2, 0, 0, true, 0, 11, 0x0066, true, 0, 0, 0x80},
    };
    for (const InterruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        bus = std::make_unique<FlatBus>();
        Z80Reset(&cpu);
        cpu.pc = 0x1234, cpu.im = c.im, cpu.iff1 = c.iff1, cpu.iff2 = c.iff2, cpu.reg_r = 0xFF, cpu.reg_i = 0x12;
        set(cpu, Reg16::SP, 0x8000);
        bus->load(0x1240, {0xEF, 0xBE}); // IM 2 vector at 0x1200 + 0x40
        const int cycles = c.nmi ? Z80NonMaskableInterrupt(&cpu, bus.get()) : Z80Interrupt(&cpu, c.data, bus.get());
        EXPECT_EQ(cycles, c.cycles);
        EXPECT_EQ(cpu.pc, c.pc_after);
        EXPECT_EQ(cpu.iff1, c.iff1_after);
        EXPECT_EQ(cpu.iff2, c.iff2_after);
        EXPECT_EQ(cpu.reg_r, c.r_after);
        if (c.pushed) {
            EXPECT_EQ(reg(Reg16::SP), 0x7FFE);
            EXPECT_EQ(bus->memory[0x7FFE], 0x34);
            EXPECT_EQ(bus->memory[0x7FFF], 0x12);
        } else {
            EXPECT_EQ(reg(Reg16::SP), 0x8000);
            EXPECT_EQ(bus->writes, 0);
        }
    }
}

TEST_F(Z80BehaviourTest, NmiPushWrapsBelowZeroAndRetnRestoresIff1)
{
    bus->load(0x0066, {0xED, 0x45}); // RETN
    cpu.pc = 0x4000, cpu.iff1 = cpu.iff2 = 1;
    set(cpu, Reg16::SP, 0x0000);
    EXPECT_EQ(Z80NonMaskableInterrupt(&cpu, bus.get()), 11);
    EXPECT_EQ(reg(Reg16::SP), 0xFFFE);
    EXPECT_EQ(bus->word(0xFFFE), 0x4000);
    EXPECT_EQ(cpu.iff1, 0);
    EXPECT_EQ(step(), 14);
    EXPECT_EQ(cpu.pc, 0x4000);
    EXPECT_EQ(cpu.iff1, 1);
    EXPECT_EQ(reg(Reg16::SP), 0x0000);
}

// EI has no one-instruction delay here: a request right after it is taken.
TEST_F(Z80BehaviourTest, EiTakesEffectAtOnceAndDiBlocks)
{
    bus->load(0, {0xED, 0x56, 0xFB, 0xF3}); // IM 1; EI; DI
    set(cpu, Reg16::SP, 0x8000);
    step();
    EXPECT_EQ(Z80Interrupt(&cpu, 0, bus.get()), 0);
    EXPECT_EQ(step(), 4); // EI
    EXPECT_EQ(cpu.iff1 & cpu.iff2, 1);
    EXPECT_EQ(Z80Interrupt(&cpu, 0, bus.get()), 13);
    EXPECT_EQ(bus->word(0x7FFE), 0x0003);
    cpu.pc = 3;
    cpu.iff1 = cpu.iff2 = 1;
    step(); // DI
    EXPECT_EQ(cpu.iff1 | cpu.iff2, 0);
    EXPECT_EQ(Z80Interrupt(&cpu, 0, bus.get()), 0);
}

// ---- the opcode argument ----------------------------------------------------------

TEST_F(Z80BehaviourTest, SuppliedOpcodeIsExecutedWithoutFetchingIt)
{
    // At PC: NOP, then the operand bytes of a supplied LD IX,nn or CALL nn.
    bus->load(0x1234, {0x00, 0x34, 0x12});
    set(cpu, Reg16::SP, 0x8000);
    cpu.pc = 0x1234;
    EXPECT_EQ(step(0xFF), 11); // RST 38h pushes the unadvanced PC
    EXPECT_EQ(cpu.pc, 0x0038);
    EXPECT_EQ(bus->word(0x7FFE), 0x1234);

    cpu.pc = 0x1234;
    EXPECT_EQ(step(0x100), 4); // only the low byte counts: 0 fetches the NOP
    EXPECT_EQ(cpu.pc, 0x1235);

    cpu.pc = 0x1235; // a supplied CALL takes its address from memory at PC
    EXPECT_EQ(step(0xCD), 17);
    EXPECT_EQ(cpu.pc, 0x1234);
    EXPECT_EQ(bus->word(reg(Reg16::SP)), 0x1237);

    bus->load(0x2000, {0x21, 0xCD, 0xAB});
    cpu.pc = 0x2000; // a supplied prefix: the rest of the instruction comes from PC
    EXPECT_EQ(step(0xDD), 14);
    EXPECT_EQ(reg(Reg16::IX), 0xABCD);
    EXPECT_EQ(cpu.pc, 0x2003);
}

// ---- prefixes --------------------------------------------------------------------------

struct PrefixCase {
    const char* name;
    std::vector<uint8_t> bytes; // at 0x0100
    int cycles;
    int r_steps;
    std::function<void(Z80State&, FlatBus&)> check;
};

TEST_F(Z80BehaviourTest, PrefixRuns)
{
    const PrefixCase cases[] = {
        {"DD DD 21: two prefixes, LD IX,nn", {0xDD, 0xDD, 0x21, 0x34, 0x12}, 18, 3,
         [](Z80State& s, FlatBus&) { EXPECT_EQ(get(s, Reg16::IX), 0x1234); }},
        {"FD DD 21: the last prefix decides", {0xFD, 0xDD, 0x21, 0x34, 0x12}, 18, 3,
         [](Z80State& s, FlatBus&) {
             EXPECT_EQ(get(s, Reg16::IX), 0x1234);
             EXPECT_EQ(get(s, Reg16::IY), 0x7000);
         }},
        {"DD FD 21: IY", {0xDD, 0xFD, 0x21, 0x34, 0x12}, 18, 3,
         [](Z80State& s, FlatBus&) { EXPECT_EQ(get(s, Reg16::IY), 0x1234); }},
        {"DD ED 4B: ED cancels the index, LD BC,(nn)", {0xDD, 0xED, 0x4B, 0x00, 0x90}, 24, 3,
         [](Z80State& s, FlatBus&) { EXPECT_EQ(get(s, Reg16::BC), 0x5AA5); }},
        {"FD ED 6B: LD HL,(nn) loads HL, not IY", {0xFD, 0xED, 0x6B, 0x00, 0x90}, 24, 3,
         [](Z80State& s, FlatBus&) {
             EXPECT_EQ(get(s, Reg16::HL), 0x5AA5);
             EXPECT_EQ(get(s, Reg16::IY), 0x7000);
         }},
        {"DD 00: an 8-cycle NOP", {0xDD, 0x00}, 8, 2, [](Z80State&, FlatBus&) {}},
        {"DD EB: still EX DE,HL", {0xDD, 0xEB}, 8, 2,
         [](Z80State& s, FlatBus&) {
             EXPECT_EQ(get(s, Reg16::DE), 0x8000);
             EXPECT_EQ(get(s, Reg16::HL), 0x0DE0);
             EXPECT_EQ(get(s, Reg16::IX), 0x7000);
         }},
        {"DD 66 05: LD H,(IX+5) names H", {0xDD, 0x66, 0x05}, 19, 2,
         [](Z80State& s, FlatBus&) {
             EXPECT_EQ(s.regs.byte[REG_H], 0x76);
             EXPECT_EQ(get(s, Reg16::IX), 0x7000);
         }},
        {"DD 65: LD IXH,IXL", {0xDD, 0x65}, 8, 2,
         [](Z80State& s, FlatBus&) { EXPECT_EQ(get(s, Reg16::IX), 0x0000); }},
        {"DD 35 FF: DEC (IX-1)", {0xDD, 0x35, 0xFF}, 23, 2,
         [](Z80State&, FlatBus& b) { EXPECT_EQ(b.memory[0x6FFF], 0x10); }},
        {"DD CB 05 C4: SET 0,(IX+5) also loads H", {0xDD, 0xCB, 0x05, 0xC4}, 23, 2,
         [](Z80State& s, FlatBus& b) {
             EXPECT_EQ(b.memory[0x7005], 0x77);
             EXPECT_EQ(s.regs.byte[REG_H], 0x77);
             EXPECT_EQ(get(s, Reg16::IX), 0x7000);
         }},
        {"FD CB FE 46: BIT 0,(IY-2)", {0xFD, 0xCB, 0xFE, 0x46}, 20, 2,
         [](Z80State& s, FlatBus&) { EXPECT_EQ(s.regs.byte[REG_F] & 0x40, 0x40); }},
    };
    for (const PrefixCase& c : cases) {
        SCOPED_TRACE(c.name);
        bus = std::make_unique<FlatBus>();
        Z80Reset(&cpu);
        set(cpu, Reg16::IX, 0x7000), set(cpu, Reg16::IY, 0x7000);
        set(cpu, Reg16::HL, 0x8000), set(cpu, Reg16::DE, 0x0DE0);
        bus->memory[0x7005] = 0x76;
        bus->memory[0x6FFE] = 0x76;
        bus->memory[0x6FFF] = 0x11;
        bus->load(0x9000, {0xA5, 0x5A});
        for (size_t i = 0; i < c.bytes.size(); ++i) bus->memory[0x100 + i] = c.bytes[i];
        cpu.pc = 0x100;
        cpu.reg_r = 0x7F;
        // A DD/FD prefix followed by another prefix takes a call of its own.
        int cycles = 0;
        for (int calls = 0; calls < 3 && cpu.pc != 0x100 + c.bytes.size(); ++calls) cycles += step();
        EXPECT_EQ(cycles, c.cycles);
        EXPECT_EQ(cpu.pc, 0x100 + c.bytes.size());
        EXPECT_EQ(cpu.reg_r, (0x7F + c.r_steps) & 0x7F);
        c.check(cpu, *bus);
    }
}

TEST_F(Z80BehaviourTest, DroppedPrefixEndsTheCall)
{
    // Memory full of DD bytes: every call is one 4-cycle prefix, so a frame
    // can always end and an interrupt can always be taken.
    std::fill(std::begin(bus->memory), std::end(bus->memory), uint8_t{0xDD});
    Z80Reset(&cpu);
    cpu.pc = 0xFFFE;
    for (uint16_t expect : {0xFFFF, 0x0000, 0x0001}) {
        EXPECT_EQ(step(), 4);
        EXPECT_EQ(cpu.pc, expect);
    }

    bus->load(0x0200, {0xFD, 0xDD, 0x21, 0x34, 0x12});
    cpu.pc = 0x0200;
    set(cpu, Reg16::IY, 0x5555);
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(cpu.pc, 0x0201) << "stops on the second prefix";
    EXPECT_EQ(get(cpu, Reg16::IY), 0x5555);
    EXPECT_EQ(step(), 14);
    EXPECT_EQ(get(cpu, Reg16::IX), 0x1234);

    // ED after an index prefix: the prefix is dropped the same way, and the
    // ED instruction runs unindexed in the next call.
    bus->load(0x0300, {0xDD, 0xED, 0x6B, 0x00, 0x90, 0x00});
    bus->load(0x9000, {0x11, 0x22});
    cpu.pc = 0x0300;
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(cpu.pc, 0x0301);
    EXPECT_EQ(step(), 20);
    EXPECT_EQ(get(cpu, Reg16::HL), 0x2211);
    EXPECT_EQ(get(cpu, Reg16::IX), 0x1234);
}

// ---- block instructions ----------------------------------------------------------------

TEST_F(Z80BehaviourTest, BlockInstructionsRepeatOneIterationPerCall)
{
    // LDIR with BC = 3: 21, 21, 16 cycles; PC on the ED byte until the last.
    bus->load(0x0100, {0xED, 0xB0});
    bus->load(0x4000, {1, 2, 3, 4});
    set(cpu, Reg16::HL, 0x4000), set(cpu, Reg16::DE, 0x5000), set(cpu, Reg16::BC, 3);
    cpu.pc = 0x100;
    const int want[] = {21, 21, 16};
    for (int w : want) EXPECT_EQ(step(), w);
    EXPECT_EQ(cpu.pc, 0x102);
    EXPECT_EQ(bus->memory[0x5002], 3);
    EXPECT_EQ(bus->memory[0x5003], 0);
    EXPECT_EQ(reg(REG_F) & 0x04, 0); // P/V: BC ran out

    // An interrupt between iterations returns to the ED byte.
    bus->load(0x0200, {0xED, 0xB3}); // OTIR
    set(cpu, Reg16::HL, 0x4000), set(cpu, Reg16::BC, 0x0210), set(cpu, Reg16::SP, 0x8000);
    cpu.pc = 0x200, cpu.im = 1, cpu.iff1 = cpu.iff2 = 1;
    EXPECT_EQ(step(), 21);
    EXPECT_EQ(Z80Interrupt(&cpu, 0, bus.get()), 13);
    EXPECT_EQ(bus->word(0x7FFE), 0x0200);
    cpu.pc = 0x200;
    EXPECT_EQ(step(), 16);
    EXPECT_EQ(reg(REG_F) & 0x40, 0x40); // Z: B reached 0
    const std::vector<PortAccess> out = {{0x10, 1, 'w'}, {0x10, 2, 'w'}};
    EXPECT_EQ(bus->ports, out);

    // CPIR finding its byte at the second position stops there.
    bus->load(0x0300, {0xED, 0xB1});
    set(cpu, Reg16::HL, 0x4000), set(cpu, Reg16::BC, 4);
    reg(REG_A) = 2;
    cpu.pc = 0x300;
    EXPECT_EQ(step(), 21);
    EXPECT_EQ(step(), 16);
    EXPECT_EQ(cpu.pc, 0x302);
    EXPECT_EQ(reg(REG_F) & 0x44, 0x44); // Z found, P/V: BC = 2 left
    EXPECT_EQ(reg(Reg16::BC), 2);

    // INIR with B = 0 runs 256 iterations; the first leaves B = 0xFF.
    bus->load(0x0400, {0xED, 0xB2});
    set(cpu, Reg16::HL, 0x6000), set(cpu, Reg16::BC, 0x0020);
    bus->inputs = {0x42};
    cpu.pc = 0x400;
    EXPECT_EQ(step(), 21);
    EXPECT_EQ(reg(REG_B), 0xFF);
    EXPECT_EQ(reg(REG_F) & 0xA8, 0xA8);
    EXPECT_EQ(bus->memory[0x6000], 0x42);
    int calls = 1;
    while (cpu.pc == 0x400 && calls < 1000) step(), ++calls;
    EXPECT_EQ(calls, 256);
}

// ---- R --------------------------------------------------------------------------------

TEST_F(Z80BehaviourTest, RCountsFetchesAndKeepsBit7)
{
    // LD A,R right after R = 7Fh sees the wrap of its own two fetches.
    bus->load(0, {0xED, 0x5F});
    cpu.reg_r = 0x7F;
    step();
    EXPECT_EQ(reg(REG_A), 0x01);
    // LD R,A with A = 80h, then LD A,R reads 82h: bit 7 stays, low bits count on.
    bus->load(0x10, {0x3E, 0x80, 0xED, 0x4F, 0xED, 0x5F});
    cpu.pc = 0x10;
    step(), step(), step();
    EXPECT_EQ(reg(REG_A), 0x82);
    EXPECT_EQ(cpu.reg_r, 0x82);
    // The low seven bits wrap without touching bit 7.
    cpu.reg_r = 0xFF;
    cpu.pc = 0x20; // NOP
    step();
    EXPECT_EQ(cpu.reg_r, 0x80);
}

// ---- HALT --------------------------------------------------------------------------------

TEST_F(Z80BehaviourTest, HaltWaitsForAnInterrupt)
{
    bus->load(0x0100, {0x76, 0x3C}); // HALT; INC A
    set(cpu, Reg16::SP, 0x8000);
    cpu.pc = 0x100, cpu.reg_r = 0x80, cpu.im = 1;
    reg(REG_A) = 0;
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(cpu.pc, 0x101);
    EXPECT_NE(cpu.status & Z80_STATUS_HALTED, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(step(), 4);
    EXPECT_EQ(cpu.pc, 0x101); // nothing fetched or executed
    EXPECT_EQ(reg(REG_A), 0);
    EXPECT_EQ(cpu.reg_r, 0x84); // one refresh step per call, bit 7 kept

    // With interrupts disabled a request is refused and the halt goes on.
    EXPECT_EQ(Z80Interrupt(&cpu, 0, bus.get()), 0);
    EXPECT_NE(cpu.status & Z80_STATUS_HALTED, 0);
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(reg(REG_A), 0);
}

struct HaltExit {
    const char* name;
    uint8_t im;
    bool nmi;
    int data;
    uint16_t pc_after;
};

TEST_F(Z80BehaviourTest, AnAcceptedInterruptEndsTheHaltAndReturnsPastIt)
{
    const HaltExit cases[] = {
        {"IM 1", 1, false, 0, 0x0038},
        {"IM 2", 2, false, 0x40, 0xBEEF},
        {"IM 0 RST 28h", 0, false, 0xEF, 0x0028},
        {"NMI, even with interrupts off", 1, true, 0, 0x0066},
    };
    for (const HaltExit& c : cases) {
        SCOPED_TRACE(c.name);
        bus = std::make_unique<FlatBus>();
        Z80Reset(&cpu);
        bus->load(0x0100, {0xFB, 0x76, 0x3C}); // EI; HALT; INC A
        if (c.nmi) bus->memory[0x100] = 0xF3; // DI
        bus->load(0x1240, {0xEF, 0xBE});
        set(cpu, Reg16::SP, 0x8000);
        cpu.pc = 0x100, cpu.im = c.im, cpu.reg_i = 0x12;
        reg(REG_A) = 0;
        step(), step(), step();
        const int cycles = c.nmi ? Z80NonMaskableInterrupt(&cpu, bus.get()) : Z80Interrupt(&cpu, c.data, bus.get());
        EXPECT_GT(cycles, 0);
        EXPECT_EQ(cpu.status & Z80_STATUS_HALTED, 0);
        EXPECT_EQ(cpu.pc, c.pc_after);
        EXPECT_EQ(bus->word(0x7FFE), 0x0102);
        // The handler returns to the instruction after the HALT.
        bus->memory[c.pc_after] = 0xC9; // RET
        step();
        EXPECT_EQ(step(), 4);
        EXPECT_EQ(reg(REG_A), 1);
        EXPECT_EQ(cpu.pc, 0x0103);
    }
}

} // namespace
