// A flat 64 KB bus for running the processor core without the machine: the
// eight bus callbacks over one memory array, with a log of port accesses,
// scripted input values, counts of the word fetches and writes, and the
// addresses written.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "z80emu.h"

struct PortAccess {
    uint8_t port;
    uint8_t value;
    char direction; // 'r' input, 'w' output
    bool operator==(const PortAccess&) const = default;
};

struct FlatBus {
    uint8_t memory[65536] = {};
    std::vector<PortAccess> ports;       // every access, in order
    std::vector<uint8_t> inputs;         // answers to successive inputs
    size_t next_input = 0;
    uint8_t default_input = 0xFF;        // once `inputs` is used up
    int word_fetches = 0;                // calls of emu_fetch_word
    int writes = 0;                      // calls of emu_write_byte and emu_write_word
    std::vector<uint16_t> written;       // every address written, in order

    void load(uint16_t address, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes) memory[address++] = b;
    }
    uint16_t word(uint16_t address) const
    {
        return static_cast<uint16_t>(memory[address] | memory[static_cast<uint16_t>(address + 1)] << 8);
    }
};

// Register access by name for tests; the block is little-endian.
enum class Reg16 { BC = 0, DE = 2, HL = 4, AF = 6, IX = 8, IY = 10, SP = 12 };
inline uint16_t get(const Z80State& s, Reg16 r)
{
    uint16_t v;
    std::memcpy(&v, s.regs.byte + static_cast<int>(r), 2);
    return v;
}
inline void set(Z80State& s, Reg16 r, uint16_t v) { std::memcpy(s.regs.byte + static_cast<int>(r), &v, 2); }
// Byte offsets: C B E D L H F A IXL IXH IYL IYH.
enum Reg8 { REG_C, REG_B, REG_E, REG_D, REG_L, REG_H, REG_F, REG_A, REG_IXL, REG_IXH, REG_IYL, REG_IYH };
