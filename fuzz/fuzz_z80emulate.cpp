// Fuzz target: the processor on arbitrary memory and registers. The input
// gives the register file, the interrupt state and the bytes at PC (the rest
// of memory repeats the input, so jumps land on arbitrary code too); then up
// to 64 instructions run on a flat 64 KB bus. Every call must return between
// 4 and 23 cycles: the longest Z80 instructions (indexed bit operations,
// EX (SP),IX) take 23, and a DD/FD prefix followed by another prefix (DD, FD
// or ED) ends the call after that one prefix, so no call can run long. The
// register views that Z80Reset fills must never change.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz_check.h"
#include "z80emu.h"

namespace {

struct Bus {
    uint8_t memory[65536];
    const uint8_t* input; // port answers cycle through the input bytes
    size_t input_size;
    size_t next;
};

Bus bus;

Bus& b(void* context) { return *static_cast<Bus*>(context); }

} // namespace

uint8_t emu_fetch_byte(void* c, uint16_t a) { return b(c).memory[a]; }
uint16_t emu_fetch_word(void* c, uint16_t a)
{
    return static_cast<uint16_t>(b(c).memory[a] | b(c).memory[static_cast<uint16_t>(a + 1)] << 8);
}
uint8_t emu_read_byte(void* c, uint16_t a) { return b(c).memory[a]; }
uint16_t emu_read_word(void* c, uint16_t a) { return emu_fetch_word(c, a); }
void emu_write_byte(void* c, uint16_t a, uint8_t v) { b(c).memory[a] = v; }
void emu_write_word(void* c, uint16_t a, uint16_t v)
{
    b(c).memory[a] = static_cast<uint8_t>(v);
    b(c).memory[static_cast<uint16_t>(a + 1)] = static_cast<uint8_t>(v >> 8);
}
uint8_t emu_sysio_input(void* c, uint8_t)
{
    Bus& bus_ = b(c);
    if (bus_.input_size == 0) return 0xFF;
    return bus_.input[bus_.next++ % bus_.input_size];
}
void emu_sysio_output(void*, uint8_t, uint8_t) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Register file (14 bytes), alternates (8), PC (2), R, I, IFF1, IFF2, IM,
    // halted: 30 bytes of state, then the code.
    constexpr size_t state_bytes = 30;
    if (size < state_bytes) return 0;
    Z80State s;
    Z80Reset(&s);
    Z80State views = s;
    std::memcpy(s.regs.byte, data, 14);
    std::memcpy(s.alt_regs, data + 14, 8);
    s.pc = static_cast<uint16_t>(data[22] | data[23] << 8);
    s.reg_r = data[24];
    s.reg_i = data[25];
    s.iff1 = data[26] & 1;
    s.iff2 = data[27] & 1;
    s.im = data[28] % 3;
    s.status = (data[29] & 1) ? Z80_STATUS_HALTED : 0;

    const uint8_t* code = data + state_bytes;
    const size_t code_size = size - state_bytes;
    if (code_size == 0) {
        std::memset(bus.memory, 0, sizeof bus.memory);
    } else {
        for (size_t i = 0; i < sizeof bus.memory; ++i)
            bus.memory[static_cast<uint16_t>(s.pc + i)] = code[i % code_size];
    }
    bus.input = data;
    bus.input_size = size;
    bus.next = 0;

    for (int i = 0; i < 64; ++i) {
        const bool halted = s.status & Z80_STATUS_HALTED;
        const uint16_t pc = s.pc;
        const int most = 23;
        const uint8_t seen[4] = {bus.memory[pc], bus.memory[uint16_t(pc + 1)], bus.memory[uint16_t(pc + 2)],
                                 bus.memory[uint16_t(pc + 3)]};
        const int cycles = z80emulate(&s, 0, &bus);
        if (cycles < 4 || cycles > most)
            std::fprintf(stderr, "%d cycles at %04X: %02X %02X %02X %02X\n", cycles, pc, seen[0], seen[1], seen[2],
                         seen[3]);
        FUZZ_CHECK(cycles >= 4 && cycles <= most);
        if (halted) FUZZ_CHECK(cycles == 4 && (s.status & Z80_STATUS_HALTED));
        FUZZ_CHECK(std::memcmp(s.view_hl, views.view_hl, sizeof s.view_hl) == 0);
        FUZZ_CHECK(std::memcmp(s.view_ix, views.view_ix, sizeof s.view_ix) == 0);
        FUZZ_CHECK(std::memcmp(s.view_iy, views.view_iy, sizeof s.view_iy) == 0);
        FUZZ_CHECK(s.iff1 <= 1 && s.iff2 <= 1 && s.im <= 2);
        FUZZ_CHECK((s.status & ~Z80_STATUS_HALTED) == 0);
    }
    return 0;
}
