// The VZ's board: the processor, the address space, video memory, the key
// matrices, the typing text, the output latch and the bank/mode register, as
// one plain record; the machine's constants and memory addresses. The whole
// machine around it (clocks, tape, typing engine, expansions) is VzMachine
// (vz_machine.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "z80emu.h"

constexpr size_t vz_rom_size = 16384;       // BASIC ROM at 0x0000-0x3FFF
constexpr size_t vz_ram_start = 0x7800;     // RAM from here to 0xFFFF
constexpr size_t vz_font_size = 3072;       // character generator: 256 glyphs of 12 rows
constexpr size_t vz_video_ram_size = 8192;  // four 2 KB banks
constexpr size_t vz_video_bank_size = 2048; // what the processor sees at 0x7000-0x77FF
constexpr size_t vz_key_rows = 10;          // matrix rows 0-7 and the host-only rows 8 and 9
constexpr size_t vz_vkey_text_size = 32768; // typing text, terminator included

// The cartridge area, where an expansion's ROM answers; what it reads where
// nothing is fitted.
constexpr uint16_t vz_cartridge_start = 0x4000;
constexpr uint16_t vz_cartridge_end = 0x6800; // the keyboard window starts here
constexpr uint8_t vz_unused_fill = 0x7F;

// What RAM and video memory hold after power-on and reset. Zero by default:
// the machines and the tools the machine's programs were made on started
// with zeroed memory, and programs built with today's compilers read
// globals they never set. For testing a program against other memory, any
// byte, or a pattern of random bytes from a seed (the same seed, the same
// pattern).
struct MemoryFill {
    bool random = false;
    uint8_t value = 0;
    uint32_t seed = 1;
};
// Fills `size` bytes at `at` as `fill` says. A random fill is a xorshift
// sequence from the seed, started afresh for each area.
void emu_fill_memory(const MemoryFill& fill, uint8_t* at, size_t size);
// Latch and bank/mode register after power-on or reset: graphics mode with
// colour set 1, bank 0, graphics mode number 2.
constexpr uint8_t vz_latch_at_reset = 0xFF;
constexpr uint8_t vz_bank_at_reset = 0x08;

// Bits of key_matrix row 8: host keys that have no place in the machine's
// matrix. ESCAPE and BACKSPACE read as two machine keys at once, the others
// are the first joystick's lines.
namespace hostkey {
constexpr uint8_t up = 0x01;
constexpr uint8_t down = 0x02;
constexpr uint8_t left = 0x04;
constexpr uint8_t right = 0x08;
constexpr uint8_t backspace = 0x10;
constexpr uint8_t tab = 0x20;
constexpr uint8_t escape = 0x40;
constexpr uint8_t nonushash = 0x80;
// In row 9, beside the second stick's lines: the host's Insert, which the
// keyboard read turns into CTRL with L (insert a blank at the cursor).
constexpr uint8_t insert = 0x40;
} // namespace hostkey

// A joystick's lines as bits of its key matrix row: row 8 for the first
// stick (the same bits as the host keys there: the arrow keys, Tab for fire
// and the key beside RETURN for the second button), row 9 for the second.
namespace stick {
constexpr uint8_t up = 0x01;
constexpr uint8_t down = 0x02;
constexpr uint8_t left = 0x04;
constexpr uint8_t right = 0x08;
constexpr uint8_t fire = 0x20;
constexpr uint8_t second = 0x80; // the stick's second button
constexpr uint8_t all = up | down | left | right | fire | second;
} // namespace stick
static_assert(stick::up == hostkey::up && stick::right == hostkey::right && stick::fire == hostkey::tab &&
              stick::second == hostkey::nonushash);
constexpr int stick1_row = 8;
constexpr int stick2_row = 9;

// Bits of the output latch that the hardware uses.
namespace latch {
constexpr uint8_t speaker_a = 0x01;
constexpr uint8_t cassette_low = 0x02;  // the cassette output's two ends,
constexpr uint8_t cassette_high = 0x04; // driven against each other
constexpr uint8_t graphics = 0x08;
constexpr uint8_t colour_set = 0x10;
constexpr uint8_t speaker_b = 0x20;
} // namespace latch

// What the cassette output sends to a tape recorder for a latch value: +1
// with only its high bit set, -1 with only its low bit, 0 (no signal) with
// both or neither, as the machine rests.
constexpr int vz_cassette_level_of(uint8_t latch_value)
{
    return ((latch_value & latch::cassette_high) ? 1 : 0) - ((latch_value & latch::cassette_low) ? 1 : 0);
}
static_assert(vz_cassette_level_of(0x04) == 1 && vz_cassette_level_of(0x02) == -1 &&
              vz_cassette_level_of(vz_latch_at_reset) == 0 && vz_cassette_level_of(0x00) == 0);

struct VzContext {
    Z80State cpu;
    uint8_t memory[65536];               // address space image: ROM 0000-3FFF, cartridge area 4000-67FF, RAM 7800-FFFF
    uint8_t video_ram[vz_video_ram_size];// bank n at 2048*n; the display reads it linearly
    uint8_t key_matrix[vz_key_rows];     // keys held on the host; 1 = down (rows 8, 9: see hostkey, stick)
    uint8_t vkey_matrix[vz_key_rows];    // keys held by the typing engine (rows 0-7 only)
    char vkey_text[vz_vkey_text_size];   // text being typed, zero-terminated
    int32_t vkey_text_len;               // 0 = nothing being typed
    int32_t vkey_text_pos;               // character being typed or next to type
    uint8_t font[vz_font_size];          // copy of the character generator
    uint8_t output_latch;                // last byte written into 0x6800-0x6FFF
    uint8_t video_bank;                  // last byte written to port 0x20/0xDE: bank (bits 0-1), mode (2-4)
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
