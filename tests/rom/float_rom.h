// The number routines of our BASIC ROM called one at a time on the
// processor: the machine's 4-byte single as one word, the host's reference
// rounding of a single, how a call ended, and the fixture that powers the
// machine on with the ROM under test, puts operands into the accumulator and
// registers and calls a routine by its name in the symbol table.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../common/test_machine.h"
#include "display.h"
#include "machine.h"
#include "rom_symbols.h"
#include "rom_build.h"
#include "tallix_rom.h"
#include "z80emu.h"

// The machine's 4-byte single as one word: exponent in the top byte, then
// the mantissa's high byte with the sign in its bit 7, middle, low.
using Single = uint32_t;

constexpr uint16_t fac_addr = 0x7921;
constexpr uint16_t valtype_addr = 0x78AF;
constexpr uint16_t numbuf_addr = 0x7930;
constexpr uint16_t sentinel = 0xFFF0; // return address the calls come back to
constexpr uint16_t stack_top = 0xF000;

inline double value_of(Single s)
{
    const int exponent = static_cast<int>(s >> 24);
    if (exponent == 0) return 0.0;
    const uint32_t mantissa = (s & 0x7FFFFF) | 0x800000;
    const double v = std::ldexp(static_cast<double>(mantissa), exponent - 128 - 24);
    return (s & 0x800000) ? -v : v;
}

struct Rounded {
    Single bits;
    bool overflow;
};

// x rounded to 24 bits, ties to even, as the machine's format holds it;
// below the smallest number it is 0. Double precision carries enough bits
// that rounding its correctly rounded +, -, *, / and square roots once more
// to 24 bits gives the correctly rounded single.
inline Rounded round_single(double x)
{
    if (x == 0) return {0, false};
    int e = 0;
    const double m = std::frexp(std::fabs(x), &e);
    double mi = std::nearbyint(std::ldexp(m, 24));
    if (mi >= 16777216.0) {
        mi /= 2;
        ++e;
    }
    const int biased = e + 128;
    if (biased <= 0) return {0, false};
    if (biased > 255) return {0, true};
    const auto m24 = static_cast<uint32_t>(mi);
    return {static_cast<uint32_t>(biased) << 24 | (x < 0 ? 0x800000u : 0u) | (m24 & 0x7FFFFF), false};
}

inline Single single(double x)
{
    const Rounded r = round_single(x);
    EXPECT_FALSE(r.overflow) << x;
    return r.bits;
}

inline std::string hex(Single s)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", s);
    return text;
}

enum class Exit { returned, overflow, division_by_zero, function_code, runaway };

inline const char* exit_name(Exit e)
{
    switch (e) {
    case Exit::returned: return "returned";
    case Exit::overflow: return "?OVERFLOW ERROR";
    case Exit::division_by_zero: return "?DIVISION BY ZERO ERROR";
    case Exit::function_code: return "?FUNCTION CODE ERROR";
    case Exit::runaway: return "ran away";
    }
    return "";
}

class FloatRom : public ::testing::Test {
protected:
    static void SetUpTestSuite() { symbols = read_symbols(); }

    void SetUp() override
    {
        ASSERT_FALSE(symbols.empty()) << "no symbols in " << TALLIX_ROM_SYMBOLS_FILE;
        test_power_on(machine, tested_rom());
    }

    static unsigned sym(const char* name)
    {
        const auto it = symbols.find(name);
        EXPECT_NE(it, symbols.end()) << name;
        return it == symbols.end() ? 0 : it->second;
    }

    // Calls the routine and runs until it returns to the sentinel or reaches
    // one of the error entries; the limit is far above any routine's needs.
    Exit call(const char* routine)
    {
        Z80State& cpu = board.cpu;
        const unsigned overflow = sym("overr"), divzero = sym("dzerr"), fcode = sym("fcerr");
        cpu.regs.word[6] = stack_top - 2;
        vz_poke_word(board, stack_top - 2, sentinel);
        cpu.pc = static_cast<uint16_t>(sym(routine));
        for (long steps = 0; steps < 2'000'000; ++steps) {
            const unsigned pc = cpu.pc;
            if (pc == sentinel) return Exit::returned;
            if (pc == overflow) return Exit::overflow;
            if (pc == divzero) return Exit::division_by_zero;
            if (pc == fcode) return Exit::function_code;
            cycles += static_cast<unsigned long>(z80emulate(&cpu, 0, &machine));
        }
        return Exit::runaway;
    }

    void set_fac(Single s)
    {
        for (int i = 0; i < 4; ++i) board.memory[fac_addr + i] = static_cast<uint8_t>(s >> (8 * i));
    }
    Single fac() const
    {
        Single s = 0;
        for (int i = 0; i < 4; ++i) s |= static_cast<Single>(board.memory[fac_addr + i]) << (8 * i);
        return s;
    }
    // B = exponent, C = high byte with sign, D = middle, E = low.
    void set_bcde(Single s)
    {
        Z80State& cpu = board.cpu;
        cpu.regs.word[0] = static_cast<uint16_t>(s >> 16); // B C
        cpu.regs.word[1] = static_cast<uint16_t>(s);       // D E
    }
    Single bcde() const
    {
        const Z80State& cpu = board.cpu;
        return static_cast<Single>(cpu.regs.word[0]) << 16 | cpu.regs.word[1];
    }
    uint16_t hl() const { return board.cpu.regs.word[2]; }
    uint8_t a() const { return board.cpu.regs.byte[7]; }
    uint8_t flags() const { return board.cpu.regs.byte[6]; }
    void set_hl(uint16_t v) { board.cpu.regs.word[2] = v; }
    uint8_t valtype() const { return board.memory[valtype_addr]; }
    void set_valtype(uint8_t t) { board.memory[valtype_addr] = t; }
    void set_int(int16_t v)
    {
        vz_poke_word(board, fac_addr, static_cast<uint16_t>(v));
        set_valtype(2);
    }
    int16_t fac_int() const { return static_cast<int16_t>(vz_peek_word(board, fac_addr)); }

    // x op y through a two-operand routine: BCDE = x, FAC = y.
    Exit binary(const char* routine, Single x, Single y)
    {
        set_bcde(x);
        set_fac(y);
        set_valtype(4);
        return call(routine);
    }
    Exit unary(const char* routine, Single x)
    {
        set_fac(x);
        set_valtype(4);
        return call(routine);
    }

    // Text as num_format leaves it at NUMBUF (a double's at DBUF, but for
    // 0), checking that HL points there.
    std::string formatted()
    {
        const bool dbl = valtype() == 8;
        EXPECT_EQ(call("num_format"), Exit::returned);
        if (hl() != numbuf_addr || !dbl) {
            EXPECT_EQ(hl(), dbl ? sym("DBUF") : numbuf_addr);
        }
        std::string s;
        for (uint16_t p = hl(); p < hl() + 30 && board.memory[p]; ++p) s += static_cast<char>(board.memory[p]);
        return s;
    }
    std::string format_single(Single s)
    {
        set_fac(s);
        set_valtype(4);
        return formatted();
    }

    // Puts text (zero-terminated) into RAM and reads it with num_parse.
    static constexpr uint16_t text_addr = 0x8000;
    Exit parse(const std::string& text)
    {
        for (size_t i = 0; i <= text.size(); ++i) board.memory[text_addr + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
        set_hl(text_addr);
        set_valtype(0);
        return call("num_parse");
    }

    static inline std::map<std::string, unsigned> symbols;
    unsigned long cycles = 0;
    std::unique_ptr<VzMachine> owned = test_machine();
    VzMachine& machine = *owned;
    VzContext& board = machine.board;
};
