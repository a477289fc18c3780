// The whole emulated VZ computer in one plain record. Copying it is a snapshot:
// it holds no host pointers.
#pragma once
#include <cstdint>

#include "z80emu.h"

struct VzContext {
    Z80State cpu;               // first member: the record's address is also the processor's
    uint8_t memory[65536];      // address space image: ROM 0000-3FFF, fill 4000-67FF, RAM 7800-FFFF
};

// Addresses in the machine's RAM that BASIC and the tape routines share.
namespace vzaddr {
constexpr uint16_t basic_start = 0x78A4; // start of the BASIC program
constexpr uint16_t basic_end = 0x78F9;   // end of the program (address after its last byte)
constexpr uint16_t arrays_start = 0x78FB;
constexpr uint16_t free_start = 0x78FD;
constexpr uint16_t usr_address = 0x788E; // start of a machine-code program, also USR's address
constexpr uint16_t tape_name = 0x7A9D;   // file name given to CSAVE, up to 17 bytes
constexpr uint16_t tape_name_len = 0x7AD6;
} // namespace vzaddr

// Little-endian word access to the memory image, bypassing the bus.
inline uint16_t vz_peek_word(const VzContext& m, uint16_t a)
{
    return static_cast<uint16_t>(m.memory[a] | m.memory[static_cast<uint16_t>(a + 1)] << 8);
}
inline void vz_poke_word(VzContext& m, uint16_t a, uint16_t v)
{
    m.memory[a] = static_cast<uint8_t>(v);
    m.memory[static_cast<uint16_t>(a + 1)] = static_cast<uint8_t>(v >> 8);
}
