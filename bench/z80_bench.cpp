// Processor benchmark: runs a Z80 workload (z80_workload.asm) on our core
// over a flat 64 KB memory and prints the instructions, cycles and emulated
// clock rate.
//   z80_bench [passes]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "z80emu.h"

namespace {

// One byte for each value a uint16_t can hold, so an index cast to 16 bits stays inside the array.
struct Memory {
    uint8_t bytes[65536];
};

// ---- our core's bus: plain array accesses, inlined at link time ----------------------
Memory& mem(void* context) { return *static_cast<Memory*>(context); }

} // namespace

// The context is the Memory that run_ours hands to z80emulate; mem casts it back unchecked, so a
// pointer to any other type would be misread.
uint8_t emu_fetch_byte(void* context, uint16_t address) { return mem(context).bytes[address]; }
uint16_t emu_fetch_word(void* context, uint16_t address)
{
    const uint8_t* m = mem(context).bytes;
    // Low byte first. The sum is computed as int, so the cast wraps it: a word at 0xFFFF takes its
    // high byte from 0x0000 instead of reading past the array.
    return static_cast<uint16_t>(m[address] | m[static_cast<uint16_t>(address + 1)] << 8);
}
uint8_t emu_read_byte(void* context, uint16_t address) { return mem(context).bytes[address]; }
uint16_t emu_read_word(void* context, uint16_t address) { return emu_fetch_word(context, address); }
void emu_write_byte(void* context, uint16_t address, uint8_t value) { mem(context).bytes[address] = value; }
void emu_write_word(void* context, uint16_t address, uint16_t value)
{
    uint8_t* m = mem(context).bytes;
    m[address] = static_cast<uint8_t>(value);
    m[static_cast<uint16_t>(address + 1)] = static_cast<uint8_t>(value >> 8);
}
// No devices here: an input port reads 0xFF and output is dropped.
uint8_t emu_sysio_input(void*, uint8_t) { return 0xFF; }
void emu_sysio_output(void*, uint8_t, uint8_t) {}

namespace {

struct Result {
    uint64_t instructions = 0, cycles = 0;
    double seconds = 0;
    // For example, 7,098,000 cycles in 2 s give 3.549 MHz, which print shows as 1 x.
    double mhz() const { return static_cast<double>(cycles) / seconds / 1e6; }
};

using Clock = std::chrono::steady_clock;

Result run_ours(Memory& m)
{
    static Z80State cpu; // static like the machine's record: zero before the first reset
    Z80Reset(&cpu);
    Result r;
    const auto start = Clock::now();
    uint64_t cycles = 0, instructions = 0;
    // HALT is the only way out, so the workload has to end in one. With a budget of 0 cycles a
    // call returns after one instruction, which is why calls can be counted as instructions.
    while (!(cpu.status & Z80_STATUS_HALTED)) {
        cycles += static_cast<unsigned>(z80emulate(&cpu, 0, &m));
        ++instructions;
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.cycles = cycles;
    r.instructions = instructions;
    return r;
}

void print(const char* name, const Result& r)
{
    std::printf("%-10s %12llu instructions %13llu cycles %7.3f s  %8.1f MHz emulated (%5.0f x a 3.549 MHz Z80)\n",
                name, static_cast<unsigned long long>(r.instructions), static_cast<unsigned long long>(r.cycles),
                r.seconds, r.mhz(), r.mhz() / 3.549);
}

} // namespace

int main(int argc, char** argv)
{
    std::ifstream file(Z80_WORKLOAD, std::ios::binary);
    const std::vector<char> program{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A file that cannot be opened also gives an empty vector and ends here. The upper limit keeps
    // the program in the lower 32 KB.
    if (program.empty() || program.size() > 0x8000) {
        std::fprintf(stderr, "z80_bench: cannot read the workload %s\n", Z80_WORKLOAD);
        return 1;
    }
    // About 85,000 instructions a pass: 4000 passes is some 340 million.
    const unsigned passes = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 4000;

    // Static storage starts as zeros, so memory beyond the program is zero, and it keeps 64 KB off
    // the stack.
    static Memory ours;
    std::memcpy(ours.bytes, program.data(), program.size());
    // The workload's pass count sits at addresses 3 and 4, low byte first: 4000 (0x0FA0) stores
    // 0xA0, then 0x0F. This must follow the memcpy, which would overwrite it.
    ours.bytes[3] = static_cast<uint8_t>(passes);
    ours.bytes[4] = static_cast<uint8_t>(passes >> 8);

    std::printf("Z80 workload: %u passes of sieve, CRC-16, block copies, search, multiply and calls\n", passes);
    const Result a = run_ours(ours);
    print("z80emu", a);
    return 0;
}
