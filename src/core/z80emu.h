// Z80 processor core: the processor state record and the entry points that
// reset it, raise interrupts and execute one instruction. The core reaches
// memory and ports only through the eight bus callbacks declared below, which
// whoever links the core defines (the VZ machine, or a flat 64 KB test bus).
#pragma once
#include <cstdint>

// The Z80 register file as the core keeps it. The main registers are one block
// of seven little-endian words so that byte and word views share storage.
struct Z80State {
    int32_t status;        // Z80_STATUS_HALTED while halted; 0 after reset and an accepted interrupt
    union {
        uint16_t word[7];  // BC, DE, HL, AF, IX, IY, SP
        uint8_t byte[14];  // C, B, E, D, L, H, F, A, IXL, IXH, IYL, IYH, SPL, SPH
    } regs;
    uint16_t alt_regs[4];  // BC', DE', HL', AF'
    uint16_t pc;
    uint8_t reg_r;
    uint8_t reg_i;
    uint8_t iff1;
    uint8_t iff2;
    uint8_t im;
    // Register views: for each of the 16 operand slots an opcode field can
    // name, the byte offset of that register inside `regs`. Slots 0-5 and 7
    // are the 8-bit registers B, C, D, E, H, L, A; slot 6 the pointer pair
    // (HL); 8-11 the pairs BC, DE, HL, SP; 12-15 the pairs BC, DE, HL, AF.
    // The IX and IY views put IXH/IXL (IYH/IYL) and IX (IY) where HL's view
    // has H, L and HL, so one handler serves all three. Offsets rather than
    // pointers keep the record free of addresses: a copy is a usable snapshot.
    // Z80Reset fills them.
    uint8_t view_hl[16];
    uint8_t view_ix[16];
    uint8_t view_iy[16];
};

// Bits of Z80State::status.
// Set by HALT; while set, z80emulate executes nothing and each call costs
// 4 cycles (the processor keeps refreshing memory). An accepted maskable
// interrupt, an NMI or a reset clears it.
inline constexpr int32_t Z80_STATUS_HALTED = 1;

// Bus callbacks. `context` is the pointer handed to the entry points, passed
// back unchanged. Word accesses are little-endian.
uint8_t emu_fetch_byte(void* context, uint16_t address);
uint16_t emu_fetch_word(void* context, uint16_t address);
uint8_t emu_read_byte(void* context, uint16_t address);
uint16_t emu_read_word(void* context, uint16_t address);
void emu_write_byte(void* context, uint16_t address, uint8_t value);
void emu_write_word(void* context, uint16_t address, uint16_t value);
uint8_t emu_sysio_input(void* context, uint8_t port);
void emu_sysio_output(void* context, uint8_t port, uint8_t value);

// Entry points. Each returns the clock cycles it used.
void Z80Reset(Z80State* state);
// Maskable interrupt with `data` on the bus; 0 when not accepted (iff1 clear),
// in which case nothing changes (a halted processor stays halted).
int Z80Interrupt(Z80State* state, int data, void* context);
int Z80NonMaskableInterrupt(Z80State* state, void* context);
// Executes one instruction. `opcode` 0 fetches from PC; otherwise its low byte
// is executed as the opcode without fetching (interrupt mode 0).
int z80emulate(Z80State* state, int opcode, void* context);
