// The number routines of our BASIC ROM, each called on its own on the
// processor with its operands put into the accumulator and registers:
// arithmetic and square root checked bit for bit against the host's
// correctly rounded results, number text read and written, the functions to
// six printed digits, and the errors landing on the interpreter's error
// entries.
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

namespace {

// The machine's 4-byte single as one word: exponent in the top byte, then
// the mantissa's high byte with the sign in its bit 7, middle, low.
using Single = uint32_t;

constexpr uint16_t fac_addr = 0x7921;
constexpr uint16_t valtype_addr = 0x78AF;
constexpr uint16_t numbuf_addr = 0x7930;
constexpr uint16_t sentinel = 0xFFF0; // return address the calls come back to
constexpr uint16_t stack_top = 0xF000;

double value_of(Single s)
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
Rounded round_single(double x)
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

Single single(double x)
{
    const Rounded r = round_single(x);
    EXPECT_FALSE(r.overflow) << x;
    return r.bits;
}

std::string hex(Single s)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", s);
    return text;
}

// Units in the last place between two nonzero singles of the same sign.
long ulps_apart(Single a, Single b)
{
    auto ordinal = [](Single s) { return static_cast<long>(s >> 24) << 23 | (s & 0x7FFFFF); };
    if ((a ^ b) & 0x800000) return 1L << 40;
    return std::labs(ordinal(a) - ordinal(b));
}

enum class Exit { returned, overflow, division_by_zero, function_code, runaway };

const char* exit_name(Exit e)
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

    static std::map<std::string, unsigned> symbols;
    unsigned long cycles = 0;
    std::unique_ptr<VzMachine> owned = test_machine();
    VzMachine& machine = *owned;
    VzContext& board = machine.board;
};

std::map<std::string, unsigned> FloatRom::symbols;

// Random singles with exponents in [lo, hi] and either sign.
class Operands {
public:
    Operands(int lo, int hi) : exponent_(lo, hi) {}
    Single next()
    {
        const uint32_t mantissa = bits_(rng_) & 0xFFFFFF;
        return static_cast<uint32_t>(exponent_(rng_)) << 24 | mantissa;
    }
    std::mt19937& rng() { return rng_; }

private:
    std::mt19937 rng_{20240611};
    std::uniform_int_distribution<uint32_t> bits_;
    std::uniform_int_distribution<int> exponent_;
};

struct BinaryCase {
    const char* name;
    const char* routine;
    double x, y;
};

// The reference result of x op y, rounded once to a single.
Rounded expected_of(const char* routine, double x, double y)
{
    const std::string r = routine;
    if (r == "fp_add") return round_single(x + y);
    if (r == "fp_sub") return round_single(x - y);
    if (r == "fp_mul") return round_single(x * y);
    return round_single(x / y);
}

} // namespace

// Hand-picked operands where rounding, cancellation and alignment go wrong
// first: ties to even, carries out of the top, a subtraction that loses all
// leading bits, the smaller operand just inside and just outside reach.
TEST_F(FloatRom, ArithmeticRoundsTheHardCasesToNearest)
{
    const double u = std::ldexp(1.0, -24); // half a unit in the last place of 1
    const BinaryCase cases[] = {
        {"1+1", "fp_add", 1, 1},
        {"tie rounds to even (down)", "fp_add", 1, u},
        {"tie rounds to even (up)", "fp_add", 1 + 2 * u, u},
        {"just above a tie", "fp_add", 1, u + u / 1024},
        {"carry out of the top", "fp_add", 1 - 2 * u, 1 - 2 * u},
        {"all bits cancel", "fp_sub", 1.5, 1.5},
        {"most bits cancel", "fp_sub", 1 + 2 * u, 1},
        {"smaller larger in the FAC", "fp_add", 0.5, -0.75},
        {"borrow below a power of two", "fp_sub", 1, u / 2 + u / 8},
        {"far too small to matter", "fp_add", 1e10, 1e-10},
        {"25 places apart", "fp_add", 1, std::ldexp(1.5, -25)},
        {"x + 0", "fp_add", 3.25, 0},
        {"0 + x", "fp_add", 0, -3.25},
        {"0.1 + 0.2", "fp_add", 0.1, 0.2},
        {"product tie", "fp_mul", 1 + 2 * u, 1 + 2 * u},
        {"product needs a shift", "fp_mul", 0.5, 0.5},
        {"product with zero bytes", "fp_mul", 12345.678, 3},
        {"x * 0", "fp_mul", 7, 0},
        {"negative product", "fp_mul", -2.5, 4},
        {"1/3", "fp_div", 1, 3},
        {"2/3", "fp_div", 2, 3},
        {"10/4", "fp_div", 10, 4},
        {"-7/2", "fp_div", -7, 2},
        {"quotient just below 1", "fp_div", 1 - 2 * u, 1},
        {"0 / x", "fp_div", 0, 5},
        {"largest / smallest mantissa", "fp_div", 2 - 4 * u, 1},
    };
    for (const BinaryCase& c : cases) {
        const Single x = single(c.x), y = single(c.y);
        const Rounded want = expected_of(c.routine, value_of(x), value_of(y));
        ASSERT_EQ(binary(c.routine, x, y), Exit::returned) << c.name;
        EXPECT_EQ(hex(fac()), hex(want.bits)) << c.name;
    }
    // The result is a single whatever type the accumulator was marked before.
    for (const char* routine : {"fp_add", "fp_sub", "fp_mul", "fp_div", "fp_pow"}) {
        set_bcde(single(3));
        set_fac(single(2));
        set_valtype(2);
        ASSERT_EQ(call(routine), Exit::returned);
        EXPECT_EQ(valtype(), 4) << routine;
    }
}

TEST_F(FloatRom, ArithmeticIsCorrectlyRoundedOnRandomOperands)
{
    // Exponents close together (alignment, cancellation) and far apart.
    struct Run {
        const char* routine;
        int lo, hi;
        int count;
    } runs[] = {
        {"fp_add", 120, 136, 700}, {"fp_add", 60, 200, 300}, {"fp_sub", 126, 130, 700},
        {"fp_mul", 80, 176, 800},  {"fp_div", 80, 176, 800},
    };
    for (const Run& run : runs) {
        Operands ops(run.lo, run.hi);
        int failures = 0;
        for (int i = 0; i < run.count && failures < 5; ++i) {
            const Single x = ops.next(), y = ops.next();
            const Rounded want = expected_of(run.routine, value_of(x), value_of(y));
            ASSERT_EQ(binary(run.routine, x, y), Exit::returned);
            if (fac() != want.bits) {
                ++failures;
                ADD_FAILURE() << run.routine << " " << hex(x) << " " << hex(y) << ": got " << hex(fac())
                              << ", want " << hex(want.bits);
            }
        }
    }
}

TEST_F(FloatRom, OverflowUnderflowAndDivisionByZero)
{
    const struct {
        const char* routine;
        double x, y;
        Exit exit;
        double result; // when it returns
    } cases[] = {
        {"fp_mul", 1e38, 10, Exit::overflow, 0},
        {"fp_add", 1.7e38, 1.7e38, Exit::overflow, 0},
        {"fp_div", 1e38, 1e-10, Exit::overflow, 0},
        {"fp_div", 1, 0, Exit::division_by_zero, 0},
        {"fp_div", 0, 0, Exit::division_by_zero, 0},
        {"fp_mul", 1e-20, 1e-20, Exit::returned, 0},
        {"fp_div", 1e-30, 1e30, Exit::returned, 0},
        {"fp_sub", 3e-39, 2.99e-39, Exit::returned, 0},
    };
    for (const auto& c : cases) {
        const Exit e = binary(c.routine, single(c.x), single(c.y));
        EXPECT_EQ(e, c.exit) << c.routine << " " << c.x << " " << c.y << ": " << exit_name(e);
        if (c.exit == Exit::returned) {
            EXPECT_EQ(fac() >> 24, 0u) << "underflow gives 0";
        }
    }
}

TEST_F(FloatRom, CompareAndSign)
{
    const double values[] = {0, 1, -1, 0.5, -0.5, 2, 1e30, -1e30, 1e-30, 1.0000001, 0.99999994, -2};
    for (double x : values) {
        for (double y : values) {
            set_bcde(single(y));
            set_fac(single(x));
            ASSERT_EQ(call("fp_cmp"), Exit::returned);
            const uint8_t want = x == y ? 0 : x > y ? 1 : 0xFF;
            EXPECT_EQ(a(), want) << x << " against " << y;
            EXPECT_EQ((flags() & 0x40) != 0, want == 0) << "Z flag, " << x << " against " << y;
            EXPECT_EQ((flags() & 0x80) != 0, want == 0xFF) << "S flag, " << x << " against " << y;
            EXPECT_EQ(bcde(), single(y)) << "BCDE kept";
        }
        set_fac(single(x));
        ASSERT_EQ(call("fp_sign"), Exit::returned);
        EXPECT_EQ(a(), x == 0 ? 0 : x > 0 ? 1 : 0xFF) << x;
    }
    // A zero with its sign bit set is still zero.
    set_fac(0x00800000);
    ASSERT_EQ(call("fp_sign"), Exit::returned);
    EXPECT_EQ(a(), 0);
}

TEST_F(FloatRom, MovesBetweenAccumulatorRegistersAndMemory)
{
    const Single x = single(-1234.5), y = single(0.125);
    set_fac(x);
    set_bcde(y);
    set_hl(0x8000);
    ASSERT_EQ(call("fp_st_fac_hl"), Exit::returned);
    EXPECT_EQ(hl(), 0x8004);
    EXPECT_EQ(bcde(), y) << "BCDE kept";
    EXPECT_EQ(board.memory[0x8000], x & 0xFF);
    EXPECT_EQ(board.memory[0x8003], x >> 24);
    set_fac(0);
    set_hl(0x8000);
    ASSERT_EQ(call("fp_ld_fac_hl"), Exit::returned);
    EXPECT_EQ(fac(), x);
    set_hl(0x8000);
    ASSERT_EQ(call("fp_ld_bcde_hl"), Exit::returned);
    EXPECT_EQ(bcde(), x);
    set_fac(y);
    ASSERT_EQ(call("fp_ld_bcde_fac"), Exit::returned);
    EXPECT_EQ(bcde(), y);
    set_bcde(x);
    ASSERT_EQ(call("fp_ld_fac_bcde"), Exit::returned);
    EXPECT_EQ(fac(), x);
    ASSERT_EQ(unary("fp_neg", x), Exit::returned);
    EXPECT_EQ(fac(), single(1234.5));
    ASSERT_EQ(unary("fp_neg", 0), Exit::returned);
    EXPECT_EQ(fac(), 0u) << "-0 stays 0";
}

// A double is the single's 4 bytes with 4 more mantissa bytes below them at
// 0x791D-0x7920. Going down it rounds to nearest on all of them.
TEST_F(FloatRom, DoublesToSinglesAndBack)
{
    const Single one = single(1), next = single(1 + std::ldexp(1.0, -23));
    const struct {
        Single high;
        uint32_t low; // 0x7920 (top byte) ... 0x791D
        Single want;
    } cases[] = {
        {one, 0x00000000, one},  {one, 0x7FFFFFFF, one},  {one, 0x80000000, one},
        {one, 0x80000001, next}, {next, 0x80000000, single(1 + std::ldexp(1.0, -22))},
        {single(-2.5), 0xC0000000, single(-2.5 - std::ldexp(1.0, -22))},
        {0, 0x12345678, 0},
    };
    for (const auto& c : cases) {
        vz_poke_word(board, 0x791D, static_cast<uint16_t>(c.low));
        vz_poke_word(board, 0x791F, static_cast<uint16_t>(c.low >> 16));
        set_fac(c.high);
        set_valtype(8);
        ASSERT_EQ(call("fp_dbl_to_sgl"), Exit::returned);
        EXPECT_EQ(hex(fac()), hex(c.want)) << hex(c.high) << " " << std::hex << c.low;
        EXPECT_EQ(valtype(), 4);
    }
    set_fac(single(3.75));
    set_valtype(4);
    vz_poke_word(board, 0x791D, 0xFFFF);
    ASSERT_EQ(call("fp_sgl_to_dbl"), Exit::returned);
    EXPECT_EQ(valtype(), 8);
    EXPECT_EQ(vz_peek_word(board, 0x791D) | vz_peek_word(board, 0x791F), 0);
    EXPECT_EQ(formatted(), " 3.75") << "a widened single prints as it was";
}

TEST_F(FloatRom, IntegersToSinglesAndBack)
{
    std::vector<int> values = {0, 1, -1, 2, 7, -7, 255, 256, 1000, 32767, -32767, -32768, 12345, -4096};
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) values.push_back(static_cast<int>(rng() % 65536) - 32768);
    for (int v : values) {
        set_hl(static_cast<uint16_t>(v));
        set_valtype(2);
        ASSERT_EQ(call("fp_from_int"), Exit::returned);
        EXPECT_EQ(hex(fac()), hex(single(v))) << v;
        EXPECT_EQ(valtype(), 4) << v;
        ASSERT_EQ(call("fp_to_int"), Exit::returned) << v;
        EXPECT_EQ(static_cast<int16_t>(hl()), v);
        EXPECT_EQ(hex(fac()), hex(single(v))) << "FAC kept, " << v;
    }
}

TEST_F(FloatRom, TruncationToIntegersAndAddresses)
{
    const struct {
        double x;
        Exit to_int;
        int int_value;
        Exit to_addr;
        unsigned addr;
    } cases[] = {
        {1.9, Exit::returned, 1, Exit::returned, 1},
        {-1.9, Exit::returned, -1, Exit::returned, 0xFFFF},
        {-0.5, Exit::returned, 0, Exit::returned, 0},
        {32767.9, Exit::returned, 32767, Exit::returned, 32767},
        {32768, Exit::overflow, 0, Exit::returned, 32768},
        {-32768.9, Exit::returned, -32768, Exit::returned, 0x8000},
        {-32769, Exit::overflow, 0, Exit::function_code, 0},
        {65535, Exit::overflow, 0, Exit::returned, 0xFFFF},
        {65535.9, Exit::overflow, 0, Exit::returned, 0xFFFF},
        {65536, Exit::overflow, 0, Exit::function_code, 0},
        {-1, Exit::returned, -1, Exit::returned, 0xFFFF},
        {1e10, Exit::overflow, 0, Exit::function_code, 0},
        {0, Exit::returned, 0, Exit::returned, 0},
    };
    for (const auto& c : cases) {
        Exit e = unary("fp_to_int", single(c.x));
        EXPECT_EQ(e, c.to_int) << c.x << ": " << exit_name(e);
        if (e == Exit::returned && c.to_int == Exit::returned) {
            EXPECT_EQ(static_cast<int16_t>(hl()), c.int_value) << c.x;
        }
        e = unary("fp_to_addr", single(c.x));
        EXPECT_EQ(e, c.to_addr) << c.x << ": " << exit_name(e);
        if (e == Exit::returned && c.to_addr == Exit::returned) {
            EXPECT_EQ(hl(), c.addr) << c.x;
        }
    }
    // An integer in the FAC is taken as it is.
    set_int(-2);
    ASSERT_EQ(call("fp_to_addr"), Exit::returned);
    EXPECT_EQ(hl(), 0xFFFE);
}

TEST_F(FloatRom, IntAbsSgn)
{
    const struct {
        double x, int_of, abs_of, sgn_of;
    } cases[] = {
        {1.5, 1, 1.5, 1},         {-1.5, -2, 1.5, -1},       {-1, -1, 1, -1},
        {0.3, 0, 0.3, 1},         {-0.3, -1, 0.3, -1},       {0, 0, 0, 0},
        {1e10, 1e10, 1e10, 1},    {8388607.5, 8388607, 8388607.5, 1},
        {-8388607.5, -8388608, 8388607.5, -1},               {-1e-30, -1, 1e-30, -1},
        {123456.75, 123456, 123456.75, 1},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(unary("fn_int", single(c.x)), Exit::returned);
        EXPECT_EQ(value_of(fac()), c.int_of) << "INT(" << c.x << ")";
        ASSERT_EQ(unary("fn_abs", single(c.x)), Exit::returned);
        EXPECT_EQ(value_of(fac()), value_of(single(c.abs_of))) << "ABS(" << c.x << ")";
        ASSERT_EQ(unary("fn_sgn", single(c.x)), Exit::returned);
        EXPECT_EQ(value_of(fac()), c.sgn_of) << "SGN(" << c.x << ")";
    }
}

TEST_F(FloatRom, ReadsNumbersAsTyped)
{
    const struct {
        std::string text;
        int type;       // 2 integer, 4 single, 0 no number
        double value;
        size_t length;  // characters read
        long ulps;      // from the nearest single: 10^38 and 10^-38 are two roundings
    } cases[] = {
        {"0", 2, 0, 1, 0},
        {"12", 2, 12, 2, 0},
        {"00012", 2, 12, 5, 0},
        {"32767", 2, 32767, 5, 0},
        {"32768", 4, 32768, 5, 0},
        {"-32768", 2, -32768, 6, 0},
        {"-32769", 4, -32769, 6, 0},
        {"+5", 2, 5, 2, 0},
        {"-7", 2, -7, 2, 0},
        {"65535", 4, 65535, 5, 0},
        {"123456789!", 4, 123456789, 10, 0},
        {"12AB", 2, 12, 2, 0},
        {"7:PRINT", 2, 7, 1, 0},
        {".5", 4, 0.5, 2, 0},
        {"-.5", 4, -0.5, 3, 0},
        {"1.", 4, 1, 2, 0},
        {"1.5E-3", 4, 1.5e-3, 6, 0},
        {"1E3", 4, 1000, 3, 0},
        {"1E+3", 4, 1000, 4, 0},
        {"1E\xCD" "3", 4, 1000, 4, 0},
        {"1E\xCE" "3", 4, 0.001, 4, 0},
        {"2.5E", 4, 2.5, 3, 0},
        {"2.5E+", 4, 2.5, 3, 0},
        {"1.2.3", 4, 1.2, 3, 0},
        {"3.14159", 4, 3.14159, 7, 0},
        {"0.1", 4, 0.1, 3, 0},
        {"1E38", 4, 1e38, 4, 1},
        {"1E-38", 4, 1e-38, 5, 1},
        {"1E-45", 4, 0, 5, 0},
        {"0.0000001", 4, 1e-7, 9, 0},
        {"123.456E2", 4, 12345.6, 9, 0},
        {"100000", 4, 100000, 6, 0},
        {".", 0, 0, 0, 0},
        {"-", 0, 0, 0, 0},
        {"+.", 0, 0, 0, 0},
        {"A1", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {" 12", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(parse(c.text), Exit::returned) << c.text;
        const bool carry = flags() & 1;
        if (c.type == 0) {
            EXPECT_TRUE(carry) << "no number in \"" << c.text << "\"";
            EXPECT_EQ(hl(), text_addr) << c.text;
            continue;
        }
        EXPECT_FALSE(carry) << c.text;
        EXPECT_EQ(hl(), text_addr + c.length) << c.text;
        EXPECT_EQ(valtype(), c.type) << c.text;
        if (c.type == 2) {
            EXPECT_EQ(fac_int(), c.value) << c.text;
        } else {
            EXPECT_LE(ulps_apart(fac(), single(c.value)), c.ulps) << c.text << ": " << hex(fac());
        }
    }
    EXPECT_EQ(parse("1E39"), Exit::overflow);
}

TEST_F(FloatRom, ReadsLongAndScaledNumbersToTheNearestSingle)
{
    // Up to nine digits scaled by a power of ten within 10^10 (exact as a
    // single) take one rounding: the nearest single. Beyond, the power
    // itself is rounded: within two units.
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-37, 37);
    for (int i = 0; i < 400; ++i) {
        const int digits = i % 2 ? 7 : 9;
        const int e = i < 200 ? exponent(rng) % 3 + digits - 1 : exponent(rng);
        char text[40];
        std::snprintf(text, sizeof text, "%.*fE%d", digits - 1, mantissa(rng), e);
        ASSERT_EQ(parse(text), Exit::returned) << text;
        ASSERT_EQ(valtype(), 4) << text;
        const Single want = single(std::strtod(text, nullptr));
        if (i < 200) { // the digits as a whole number times 10^-2..10^2
            EXPECT_EQ(hex(fac()), hex(want)) << text;
        } else {
            EXPECT_LE(ulps_apart(fac(), want), 2) << text << ": " << hex(fac()) << " want " << hex(want);
        }
    }
}

TEST_F(FloatRom, WritesNumbersAsPrintShowsThem)
{
    const struct {
        double x;
        const char* text;
    } singles[] = {
        {1.0 / 3, " .333333"},   {2.0 / 3, " .666667"},  {2.5, " 2.5"},
        {-3.5, "-3.5"},          {1e6, " 1E+06"},        {123456789, " 1.23457E+08"},
        {0.001, " 1E-03"},       {150, " 150"},          {0.01, " .01"},
        {0.0099999, " 9.9999E-03"}, {999999, " 999999"}, {999999.5, " 1E+06"},
        {999999.4, " 999999"},   {0.1, " .1"},           {100000, " 100000"},
        {1234567, " 1.23457E+06"}, {0, " 0"},            {-0.25, "-.25"},
        {1.5, " 1.5"},           {10, " 10"},            {123.456, " 123.456"},
        {12345.6, " 12345.6"},   {0.000123, " 1.23E-04"}, {1e-10, " 1E-10"},
        {std::ldexp(1.0, -128), " 2.93874E-39"},          {1.7e38, " 1.7E+38"},
        {-1e-20, "-1E-20"},      {0.05, " .05"},         {0.015625, " .015625"},
        {3.14159265, " 3.14159"}, {-1, "-1"},            {7, " 7"},
    };
    for (const auto& c : singles) EXPECT_EQ(format_single(single(c.x)), c.text) << c.x;

    // A zero with its sign bit set prints as 0.
    EXPECT_EQ(format_single(0x00800000), " 0");

    const struct {
        int16_t v;
        const char* text;
    } integers[] = {{0, " 0"}, {150, " 150"}, {-5, "-5"}, {32767, " 32767"}, {-32768, "-32768"}, {10, " 10"}};
    for (const auto& c : integers) {
        set_int(c.v);
        EXPECT_EQ(formatted(), c.text) << c.v;
    }
}

// The host's six significant digits laid out by the same rules: the text a
// correct PRINT shows for x.
std::string reference_format(double x)
{
    if (x == 0) return " 0";
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.5e", std::fabs(x)); // d.ddddde+xx
    const std::string mantissa = std::string(1, digits[0]) + std::string(digits + 2, 5);
    const int k = std::atoi(digits + 8);
    std::string sig = mantissa.substr(0, mantissa.find_last_not_of('0') + 1);
    std::string out = x < 0 ? "-" : " ";
    if (k >= -2 && k <= 5) {
        if (k >= 0) {
            out += mantissa.substr(0, static_cast<size_t>(k) + 1);
            if (sig.size() > static_cast<size_t>(k) + 1) out += "." + sig.substr(static_cast<size_t>(k) + 1);
        } else {
            out += "." + std::string(static_cast<size_t>(-k - 1), '0') + sig;
        }
    } else {
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", k < 0 ? '-' : '+', std::abs(k));
        out += sig.substr(0, 1) + (sig.size() > 1 ? "." + sig.substr(1) : "") + exp;
    }
    return out;
}

TEST_F(FloatRom, WritesRandomNumbersLikeTheHost)
{
    // Scaling by powers of ten costs up to a few units in the last place, so
    // a number within a fifth of a digit of a rounding boundary may round
    // the other way; everything else must match exactly.
    Operands ops(1, 255);
    int checked = 0;
    for (int i = 0; i < 600; ++i) {
        const Single s = ops.next();
        const double x = value_of(s);
        char wide[40];
        std::snprintf(wide, sizeof wide, "%.10e", std::fabs(x));
        const double beyond = std::atof(std::string(wide + 7, 5).c_str()) / 1e5; // digits 7-11
        const bool near_boundary = std::fabs(beyond - 0.5) < 0.2;
        const std::string got = format_single(s);
        if (near_boundary) continue;
        ++checked;
        EXPECT_EQ(got, reference_format(x)) << hex(s) << " " << wide;
    }
    EXPECT_GT(checked, 300);
}

TEST_F(FloatRom, SquareRootIsCorrectlyRounded)
{
    const double table[] = {1, 2, 3, 4, 0.25, 0.5, 16, 1e10, 1e-10, 2.0000002, 0.99999994, 1.7e38, 3e-39};
    for (double v : table) {
        const Single x = single(v);
        ASSERT_EQ(unary("fn_sqr", x), Exit::returned) << v;
        EXPECT_EQ(hex(fac()), hex(single(std::sqrt(value_of(x))))) << "SQR(" << v << ")";
    }
    Operands ops(1, 255);
    for (int i = 0; i < 500; ++i) {
        const Single x = ops.next() & 0xFF7FFFFF; // positive
        ASSERT_EQ(unary("fn_sqr", x), Exit::returned);
        ASSERT_EQ(hex(fac()), hex(single(std::sqrt(value_of(x))))) << "SQR of " << hex(x);
    }
    ASSERT_EQ(unary("fn_sqr", 0), Exit::returned);
    EXPECT_EQ(fac() >> 24, 0u);
}

TEST_F(FloatRom, FunctionsPrintSixCorrectDigits)
{
    const struct {
        const char* routine;
        double x;
        const char* text;
    } cases[] = {
        // Values whose seventh digit is well away from a rounding boundary.
        {"fn_sqr", 2, " 1.41421"},     {"fn_sqr", 16, " 4"},          {"fn_log", 3, " 1.09861"},
        {"fn_log", 1, " 0"},           {"fn_log", 0.5, "-.693147"},   {"fn_exp", 1, " 2.71828"},
        {"fn_exp", 0, " 1"},           {"fn_exp", 0.5, " 1.64872"},   {"fn_exp", 10, " 22026.5"},
        {"fn_exp", 88, " 1.65164E+38"}, {"fn_exp", -80, " 1.80485E-35"}, {"fn_sin", 1, " .841471"},
        {"fn_sin", 0, " 0"},           {"fn_sin", 100, "-.506366"},   {"fn_sin", 3.14159265, "-8.74228E-08"},
        {"fn_cos", 1, " .540302"},     {"fn_cos", 0, " 1"},           {"fn_cos", 2, "-.416147"},
        {"fn_cos", -4, "-.653644"},    {"fn_tan", 1, " 1.55741"},     {"fn_tan", -0.4, "-.422793"},
        {"fn_tan", 2, "-2.18504"},     {"fn_atn", 1, " .785398"},     {"fn_atn", -10, "-1.47113"},
        {"fn_atn", 0.5, " .463648"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(unary(c.routine, single(c.x)), Exit::returned) << c.routine << "(" << c.x << ")";
        set_valtype(4);
        EXPECT_EQ(formatted(), c.text) << c.routine << "(" << c.x << ")";
    }
}

TEST_F(FloatRom, FunctionsStayCloseToTheHostAcrossTheirRange)
{
    // Relative error in units of 2^-24 (absolute for sine and cosine near
    // their zeros, where the reduced argument sets the scale).
    const struct {
        const char* routine;
        double (*host)(double);
        double lo, hi;
        double tolerance;
    } runs[] = {
        {"fn_log", [](double x) { return std::log(x); }, 1e-30, 1e30, 4},
        {"fn_log", [](double x) { return std::log(x); }, 0.5, 2, 4},
        {"fn_exp", [](double x) { return std::exp(x); }, -87, 88, 6},
        {"fn_sin", [](double x) { return std::sin(x); }, -1000, 1000, 4},
        {"fn_cos", [](double x) { return std::cos(x); }, -1000, 1000, 4},
        {"fn_tan", [](double x) { return std::tan(x); }, -1.4, 1.4, 6},
        {"fn_atn", [](double x) { return std::atan(x); }, -100, 100, 4},
    };
    std::mt19937 rng(31);
    for (const auto& run : runs) {
        const bool logarithmic = run.lo > 0 && run.hi / run.lo > 100;
        std::uniform_real_distribution<double> pick(logarithmic ? std::log(run.lo) : run.lo,
                                                    logarithmic ? std::log(run.hi) : run.hi);
        for (int i = 0; i < 60; ++i) {
            const double p = pick(rng);
            const Single x = single(logarithmic ? std::exp(p) : p);
            const double want = run.host(value_of(x));
            ASSERT_EQ(unary(run.routine, x), Exit::returned) << run.routine << "(" << value_of(x) << ")";
            const double scale = std::string(run.routine) == "fn_sin" || std::string(run.routine) == "fn_cos"
                                     ? std::max(std::fabs(want), 0.5)
                                     : std::fabs(want);
            EXPECT_LE(std::fabs(value_of(fac()) - want), run.tolerance * scale * std::ldexp(1.0, -24))
                << run.routine << "(" << value_of(x) << ") = " << value_of(fac()) << ", host " << want;
        }
    }
}

TEST_F(FloatRom, PowersWholeAndFractional)
{
    const struct {
        double x, y;
        double want;
        bool exact;
    } cases[] = {
        {2, 10, 1024, true},    {10, 6, 1e6, true},     {3, 2, 9, true},       {1000, 2, 1e6, true},
        {-2, 3, -8, true},      {-2, 2, 4, true},       {2, -1, 0.5, true},    {2, -10, 1.0 / 1024, true},
        {7, 0, 1, true},        {0, 0, 1, true},        {0, 2, 0, true},       {1.5, 1, 1.5, true},
        {2, 0.5, std::sqrt(2.0), false}, {10, -2, 0.01, false}, {-2, 31, -2147483648.0, true},
        {2.5, 3.5, std::pow(2.5, 3.5), false}, {-1, 40001, -1, true}, {10, -38, 1e-38, false},
        {0.5, 100, std::pow(0.5, 100), true}, {0.5, -3, 8, true}, {4, -0.5, 0.5, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(binary("fp_pow", single(c.x), single(c.y)), Exit::returned) << c.x << "^" << c.y;
        if (c.exact) {
            EXPECT_EQ(value_of(fac()), c.want) << c.x << "^" << c.y;
        } else {
            EXPECT_NEAR(value_of(fac()), c.want, std::fabs(c.want) * 4e-7) << c.x << "^" << c.y;
        }
    }
}

TEST_F(FloatRom, FunctionErrorsLandOnTheErrorEntries)
{
    const struct {
        const char* routine;
        double x, y; // y only for fp_pow (x ^ y)
        Exit exit;
    } cases[] = {
        {"fn_sqr", -1, 0, Exit::function_code},  {"fn_log", 0, 0, Exit::function_code},
        {"fn_log", -2, 0, Exit::function_code},  {"fn_exp", 89, 0, Exit::overflow},
        {"fn_exp", 1000, 0, Exit::overflow},     {"fn_rnd", -1, 0, Exit::function_code},
        {"fp_pow", 0, -1, Exit::division_by_zero}, {"fp_pow", -8, 1.0 / 3, Exit::function_code},
        {"fp_pow", 10, 39, Exit::overflow},
    };
    for (const auto& c : cases) {
        const Exit e = std::string(c.routine) == "fp_pow" ? binary(c.routine, single(c.x), single(c.y))
                                                        : unary(c.routine, single(c.x));
        EXPECT_EQ(e, c.exit) << c.routine << "(" << c.x << ", " << c.y << "): " << exit_name(e);
    }
    // Far below the range, e^x is 0 rather than an error.
    ASSERT_EQ(unary("fn_exp", single(-1000)), Exit::returned);
    EXPECT_EQ(fac() >> 24, 0u);
}

TEST_F(FloatRom, RandomNumbers)
{
    double sum = 0;
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(unary("fn_rnd", 0), Exit::returned);
        const double r = value_of(fac());
        ASSERT_GT(r, 0.0);
        ASSERT_LT(r, 1.0);
        sum += r;
    }
    EXPECT_NEAR(sum / 400, 0.5, 0.06);

    int seen[7] = {};
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(unary("fn_rnd", single(6)), Exit::returned);
        const double r = value_of(fac());
        ASSERT_EQ(r, std::floor(r));
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 6);
        ++seen[static_cast<int>(r)];
    }
    for (int face = 1; face <= 6; ++face) EXPECT_GT(seen[face], 20) << face;
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(unary("fn_rnd", single(1)), Exit::returned);
        ASSERT_EQ(value_of(fac()), 1.0);
        ASSERT_EQ(unary("fn_rnd", single(16777215)), Exit::returned);
        ASSERT_LE(value_of(fac()), 16777215.0);
    }
}

// ---------------------------------------------------------------- doubles

namespace {

// The machine's 8-byte double as one word, as it lies in memory from 0x791D:
// the mantissa's seven bytes from the lowest (the top one with the sign in
// bit 7, the leading 1 implied), then the exponent in the top byte.
using Double = uint64_t;
__extension__ typedef unsigned __int128 Wide;
__extension__ typedef __int128 SignedWide;

constexpr uint16_t dfac_addr = 0x791D, darg_addr = 0x7927;
constexpr Double top_bit = Double{1} << 55;

int top_bit_of(Wide n)
{
    int p = 0;
    while (n >>= 1) ++p;
    return p;
}

struct RoundedDouble {
    Double bits;
    bool overflow;
};

// (-1)^neg x n x 2^e2 rounded to 56 bits, ties to even: the double the
// machine's routines must give for an exactly known result.
RoundedDouble round_double(bool neg, Wide n, int e2)
{
    if (n == 0) return {0, false};
    int shift = top_bit_of(n) - 55;
    Wide m;
    if (shift > 0) {
        const Wide rest = n & ((Wide{1} << shift) - 1), half = Wide{1} << (shift - 1);
        m = n >> shift;
        if (rest > half || (rest == half && (m & 1))) ++m;
        if (m >> 56) {
            m >>= 1;
            ++shift;
        }
    } else {
        m = n << -shift;
    }
    const int biased = e2 + shift + 56 + 128;
    if (biased <= 0) return {0, false};
    if (biased > 255) return {0, true};
    return {static_cast<Double>(biased) << 56 | (neg ? top_bit : 0) | (static_cast<Double>(m) & (top_bit - 1)), false};
}

Double make_double(long double x)
{
    if (x == 0) return 0;
    int e = 0;
    const long double m = std::frexp(std::fabs(x), &e);
    const auto n = static_cast<uint64_t>(std::ldexp(m, 64)); // exact for up to 64 bits
    const RoundedDouble r = round_double(x < 0, n, e - 64);
    EXPECT_FALSE(r.overflow);
    return r.bits;
}

uint64_t mantissa_of(Double d) { return (d & (top_bit - 1)) | top_bit; }
int exponent_of(Double d) { return static_cast<int>(d >> 56); }
bool negative(Double d) { return d & top_bit; }

long double dvalue_of(Double d)
{
    if (exponent_of(d) == 0) return 0;
    const long double v = std::ldexp(static_cast<long double>(mantissa_of(d)), exponent_of(d) - 128 - 56);
    return negative(d) ? -v : v;
}

std::string dhex(Double d)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(d));
    return text;
}

// x op y worked out exactly and rounded once.
RoundedDouble dexpected(char op, Double x, Double y)
{
    const bool xneg = negative(x), yneg = negative(y) != (op == '-');
    const int ex = exponent_of(x), ey = exponent_of(y);
    const Wide mx = mantissa_of(x), my = mantissa_of(y);
    if (op == '*') {
        if (!ex || !ey) return {0, false};
        return round_double(xneg != yneg, mx * my, ex + ey - 2 * 184);
    }
    if (op == '/') {
        if (!ex) return {0, false};
        const Wide n = mx << 70;
        return round_double(xneg != yneg, n / my | (n % my ? 1 : 0), ex - ey - 70);
    }
    if (!ey) return {x, false};
    if (!ex) return {ey ? (y & ~top_bit) | (yneg ? top_bit : 0) : 0, false};
    // + and -: both with 64 bits below the larger one's lowest, what the
    // smaller loses below that kept as a sticky 1.
    const int e = std::max(ex, ey);
    auto aligned = [e](Wide m, int ei) -> SignedWide {
        const int d = e - ei;
        const Wide full = m << 64;
        if (d >= 120) return 1;
        const Wide kept = full >> d;
        return static_cast<SignedWide>(kept | ((kept << d) != full ? 1 : 0));
    };
    const SignedWide sum = (xneg ? -aligned(mx, ex) : aligned(mx, ex)) + (yneg ? -aligned(my, ey) : aligned(my, ey));
    return round_double(sum < 0, static_cast<Wide>(sum < 0 ? -sum : sum), e - 184 - 64);
}

// N x 10^k (N below 10^17, |k| up to 20) rounded once.
Double dscaled(bool neg, uint64_t n, int k)
{
    Wide p = 1;
    for (int i = 0; i < std::abs(k); ++i) p *= 10;
    if (k >= 0) return round_double(neg, Wide{n} * p, 0).bits;
    const int shift = 126 - top_bit_of(n);
    const Wide big = Wide{n} << shift;
    return round_double(neg, big / p | (big % p ? 1 : 0), -shift).bits;
}

class DoubleRom : public FloatRom {
protected:
    void set_dfac(Double d)
    {
        for (int i = 0; i < 8; ++i) board.memory[dfac_addr + i] = static_cast<uint8_t>(d >> (8 * i));
        set_valtype(8);
    }
    void set_darg(Double d)
    {
        for (int i = 0; i < 8; ++i) board.memory[darg_addr + i] = static_cast<uint8_t>(d >> (8 * i));
    }
    Double dfac() const
    {
        Double d = 0;
        for (int i = 0; i < 8; ++i) d |= static_cast<Double>(board.memory[dfac_addr + i]) << (8 * i);
        return d;
    }
    Exit dbinary(char op, Double x, Double y)
    {
        set_dfac(x);
        set_darg(y);
        return call(op == '+' ? "dadd" : op == '-' ? "dsub" : op == '*' ? "dmul" : "ddiv");
    }
    // Whether the routine's result is the exactly rounded one.
    ::testing::AssertionResult matches(char op, Double x, Double y)
    {
        const RoundedDouble want = dexpected(op, x, y);
        const Exit e = dbinary(op, x, y);
        if (want.overflow) {
            if (e == Exit::overflow) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << dhex(x) << " " << op << " " << dhex(y) << ": " << exit_name(e);
        }
        if (e != Exit::returned || dfac() != want.bits || valtype() != 8)
            return ::testing::AssertionFailure() << dhex(x) << " " << op << " " << dhex(y) << ": " << exit_name(e)
                                                 << " " << dhex(dfac()) << ", want " << dhex(want.bits);
        return ::testing::AssertionSuccess();
    }
};

// Random doubles with exponents in [lo, hi] and either sign.
Double random_double(std::mt19937_64& rng, int lo, int hi)
{
    std::uniform_int_distribution<int> exponent(lo, hi);
    return static_cast<Double>(exponent(rng)) << 56 | (rng() & ((Double{1} << 56) - 1));
}

} // namespace

TEST_F(DoubleRom, HostReferenceIsRight)
{
    // The reference the tables below rely on, on results known by hand.
    EXPECT_EQ(dvalue_of(make_double(1.5L)), 1.5L);
    EXPECT_EQ(dhex(make_double(2)), "8200000000000000");
    EXPECT_EQ(dhex(make_double(-0.5L)), "8080000000000000");
    EXPECT_EQ(dexpected('/', make_double(1), make_double(3)).bits, make_double(1.0L / 3));
    EXPECT_EQ(dexpected('-', make_double(1), make_double(1)).bits, 0u);
    EXPECT_EQ(dexpected('+', make_double(0.5L), make_double(-0.75L)).bits, make_double(-0.25L));
    EXPECT_EQ(dscaled(false, 15, -1), make_double(1.5L));
}

TEST_F(DoubleRom, ArithmeticRoundsTheHardCasesToNearest)
{
    const long double u = std::ldexp(1.0L, -56); // half a unit in the last place of 1
    const struct {
        const char* name;
        char op;
        long double x, y;
    } cases[] = {
        {"1+1", '+', 1, 1},
        {"tie rounds to even (down)", '+', 1, u},
        {"tie rounds to even (up)", '+', 1 + 2 * u, u},
        {"just above a tie", '+', 1, u + u / 1024},
        {"carry out of the top", '+', 1 - 2 * u, 1 - 2 * u},
        {"all bits cancel", '-', 1.5L, 1.5L},
        {"most bits cancel", '-', 1 + 2 * u, 1},
        {"the FAC the smaller", '+', 0.5L, -0.75L},
        {"FARG far larger", '+', 1e-10L, 1e10L},
        {"borrow below a power of two", '-', 1, u / 2 + u / 8},
        {"far too small to matter", '+', 1e10L, 1e-10L},
        {"57 places apart", '+', 1, std::ldexp(1.5L, -57)},
        {"x + 0", '+', 3.25L, 0},
        {"0 + x", '+', 0, -3.25L},
        {"0 - x", '-', 0, 3.25L},
        {"product tie", '*', 1 + 2 * u, 1 + 2 * u},
        {"product needs a shift", '*', 0.5L, 0.5L},
        {"product of whole numbers", '*', 12345678, 87654321},
        {"x * 0", '*', 7, 0},
        {"negative product", '*', -2.5L, 4},
        {"1/3", '/', 1, 3},
        {"2/3", '/', 2, 3},
        {"-1/7", '/', -1, 7},
        {"quotient just below 1", '/', 1 - 2 * u, 1},
        {"0 / x", '/', 0, 5},
        {"largest / smallest mantissa", '/', 2 - 4 * u, 1},
    };
    for (const auto& c : cases) EXPECT_TRUE(matches(c.op, make_double(c.x), make_double(c.y))) << c.name;
    // FARG is kept by * and /: a power of ten is used again and again.
    set_dfac(make_double(3));
    set_darg(make_double(10));
    ASSERT_EQ(call("dmul"), Exit::returned);
    ASSERT_EQ(call("dmul"), Exit::returned);
    ASSERT_EQ(call("ddiv"), Exit::returned);
    EXPECT_EQ(dvalue_of(dfac()), 30);
}

TEST_F(DoubleRom, ArithmeticIsCorrectlyRoundedOnRandomOperands)
{
    const struct {
        char op;
        int lo, hi;
        int count;
    } runs[] = {
        {'+', 120, 136, 400}, {'+', 60, 200, 200}, {'-', 126, 130, 400}, {'-', 100, 160, 200},
        {'*', 80, 176, 400},  {'/', 80, 176, 300},
    };
    std::mt19937_64 rng(56);
    for (const auto& run : runs) {
        int failures = 0;
        for (int i = 0; i < run.count && failures < 5; ++i) {
            const Double x = random_double(rng, run.lo, run.hi), y = random_double(rng, run.lo, run.hi);
            if (!matches(run.op, x, y)) {
                ++failures;
                ADD_FAILURE() << matches(run.op, x, y).message();
            }
        }
    }
}

TEST_F(DoubleRom, OverflowUnderflowAndDivisionByZero)
{
    const long double big = std::ldexp(1.0L, 126), tiny = std::ldexp(1.0L, -126);
    EXPECT_EQ(dbinary('*', make_double(big), make_double(4)), Exit::overflow);
    EXPECT_EQ(dbinary('+', make_double(big * 1.5L), make_double(big * 1.5L)), Exit::overflow);
    EXPECT_EQ(dbinary('/', make_double(big), make_double(tiny)), Exit::overflow);
    EXPECT_EQ(dbinary('/', make_double(1), 0), Exit::division_by_zero);
    EXPECT_EQ(dbinary('/', 0, 0), Exit::division_by_zero);
    // Just inside the top: a product or quotient below 1/2 of exponent 256.
    EXPECT_TRUE(matches('*', make_double(std::ldexp(0.75L, 64)), make_double(std::ldexp(0.75L, 63))));
    EXPECT_TRUE(matches('/', make_double(std::ldexp(0.5L, 127)), make_double(0.75L)));
    for (char op : {'*', '/'}) {
        ASSERT_EQ(dbinary(op, make_double(tiny), make_double(op == '*' ? tiny : 1 / tiny)), Exit::returned);
        EXPECT_EQ(dfac() >> 56, 0u) << op << ": underflow gives 0";
    }
}

TEST_F(DoubleRom, CompareAndConvert)
{
    const long double u = std::ldexp(1.0L, -55);
    const long double values[] = {0, 1, -1, 1 + u, 1 - u, -1 - u, 0.5L, 1e30L, -1e-30L, 1.0L / 3};
    for (long double x : values) {
        for (long double y : values) {
            set_dfac(make_double(x));
            set_darg(make_double(y));
            ASSERT_EQ(call("dcmp"), Exit::returned);
            const uint8_t want = x == y ? 0 : x > y ? 1 : 0xFF;
            EXPECT_EQ(a(), want) << static_cast<double>(x) << " against " << static_cast<double>(y);
            EXPECT_EQ((flags() & 0x40) != 0, want == 0);
            EXPECT_EQ((flags() & 0x80) != 0, want == 0xFF);
        }
    }
    // To a double from each type, and back to a single by rounding.
    set_int(-12345);
    ASSERT_EQ(call("fac_dbl"), Exit::returned);
    EXPECT_EQ(dfac(), make_double(-12345));
    EXPECT_EQ(valtype(), 8);
    set_fac(single(0.1));
    set_valtype(4);
    ASSERT_EQ(call("fac_dbl"), Exit::returned);
    EXPECT_EQ(dvalue_of(dfac()), value_of(single(0.1))) << "a single widens exactly";
    set_dfac(make_double(1.0L / 3));
    ASSERT_EQ(call("fac_sng"), Exit::returned);
    EXPECT_EQ(hex(fac()), hex(single(1.0 / 3)));
    EXPECT_EQ(valtype(), 4);
    set_dfac(make_double(-2.9L));
    ASSERT_EQ(call("fac_int"), Exit::returned);
    EXPECT_EQ(static_cast<int16_t>(hl()), -2) << "to an integer toward 0";
}

TEST_F(DoubleRom, IntTakesTheWholePartDownward)
{
    const long double u = std::ldexp(1.0L, -50);
    const long double values[] = {0, 2.5L, -2.5L, 0.5L, -0.5L, -3, 1234567890.9L, -1234567.5L, 1 - u,
                                  -(1 - u), 1e15L + 0.5L, -(1e15L + 0.5L), 3e16L, -std::ldexp(1.0L, 54) - 0.5L, 1e-30L,
                                  -1e-30L};
    for (long double x : values) {
        set_dfac(make_double(x));
        ASSERT_EQ(call("f_int"), Exit::returned);
        EXPECT_EQ(dhex(dfac()), dhex(make_double(std::floor(dvalue_of(make_double(x)))))) << static_cast<double>(x);
        EXPECT_EQ(valtype(), 8);
    }
}

TEST_F(DoubleRom, ReadsDoublesToTheNearest)
{
    const struct {
        std::string text;
        int type;
        bool neg;
        uint64_t n; // the value: n x 10^k
        int k;
        size_t length;
    } cases[] = {
        {"1#", 8, false, 1, 0, 2},
        {"1.5D0", 8, false, 15, -1, 5},
        {"3D3", 8, false, 3, 3, 3},
        {"1.5D-1", 8, false, 15, -2, 6},
        {"-2D+2", 8, true, 2, 2, 5},
        {".1#", 8, false, 1, -1, 3},
        {"12345678", 8, false, 12345678, 0, 8},
        {"1234567", 4, false, 1234567, 0, 7},
        {"1.2345678", 8, false, 12345678, -7, 9},
        {"0.000012345678", 8, false, 12345678, -12, 14},
        {"12345678E0", 4, false, 12345678, 0, 10},
        {"12345678!", 4, false, 12345678, 0, 9},
        {"3.141592653589793", 8, false, 3141592653589793, -15, 17},
        {"1234567890123456", 8, false, 1234567890123456, 0, 16},
        {"12345678901234567", 8, false, 1234567890123456, 1, 17},
        {"-.3333333333333333", 8, true, 3333333333333333, -16, 18},
        {"9.999999999999999D20", 8, false, 9999999999999999, 5, 20},
        {"1.7D-18#", 8, false, 17, -19, 8},
        {"2D", 4, false, 2, 0, 1},
        {"32768#", 8, false, 32768, 0, 6},
        {"1.2.3", 4, false, 12, -1, 3},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(parse(c.text), Exit::returned) << c.text;
        EXPECT_FALSE(flags() & 1) << c.text;
        EXPECT_EQ(hl(), text_addr + c.length) << c.text;
        EXPECT_EQ(valtype(), c.type) << c.text;
        if (c.type == 8) {
            EXPECT_EQ(dhex(dfac()), dhex(dscaled(c.neg, c.n, c.k))) << c.text;
        } else if (c.type == 4) {
            EXPECT_EQ(hex(fac()), hex(single((c.neg ? -1.0 : 1.0) * static_cast<double>(dvalue_of(dscaled(false, c.n, c.k))))))
                << c.text;
        }
    }
    EXPECT_EQ(parse("1D39"), Exit::overflow);
    ASSERT_EQ(parse("1D-45"), Exit::returned);
    EXPECT_EQ(dfac() >> 56, 0u);

    // Random numbers of 8 to 16 digits and exponents within 10^20 take one
    // rounding: the nearest double.
    std::mt19937_64 rng(16);
    for (int i = 0; i < 150; ++i) {
        const int digits = 8 + static_cast<int>(rng() % 9);
        uint64_t n = 1 + rng() % 9;
        for (int d = 1; d < digits; ++d) n = n * 10 + rng() % 10;
        const int k = static_cast<int>(rng() % 41) - 20;
        const std::string text = std::to_string(n) + "D" + std::to_string(k);
        ASSERT_EQ(parse(text), Exit::returned) << text;
        ASSERT_EQ(valtype(), 8) << text;
        EXPECT_EQ(dhex(dfac()), dhex(dscaled(false, n, k))) << text;
    }
}

TEST_F(DoubleRom, WritesSixteenDigitsInTheMachinesStyle)
{
    const struct {
        long double x;
        const char* text;
    } cases[] = {
        {1.0L / 3, " .3333333333333333"},   {2.0L / 3, " .6666666666666667"}, {-1.0L / 7, "-.1428571428571429"},
        {1, " 1"},                          {0, " 0"},                      {-2.5L, "-2.5"},
        {1234567890123456, " 1234567890123456"}, {9999999999999999, " 9999999999999999"},
        {1e16L, " 1D+16"},                  {1e20L / 3, " 3.333333333333333D+19"},
        {0.01L, " .01"},                    {0.0099L, " 9.9D-03"},          {1e-20L, " 1D-20"},
        {0.1L, " .1"},                      {100, " 100"},                  {1.5e-5L, " 1.5D-05"},
        {std::ldexp(1.0L, 126), " 8.507059173023462D+37"}, {std::ldexp(1.0L, -128), " 2.938735877055719D-39"},
        {99999999999999995, " 1D+17"},      {9999999999999999.5L, " 1D+16"},
        // A tie at the 17th digit goes up (away from 0).
        {1234567890123456.5L, " 1234567890123457"}, {-1234567890123455.5L, "-1234567890123456"},
    };
    for (const auto& c : cases) {
        set_dfac(make_double(c.x));
        EXPECT_EQ(formatted(), c.text) << static_cast<double>(c.x);
    }
    // Random doubles against the host's 16 digits, but within a fifth of a
    // digit of a rounding boundary (the scaling rounds once more).
    std::mt19937_64 rng(1616);
    int checked = 0;
    for (int i = 0; i < 300; ++i) {
        const Double d = random_double(rng, 1, 255);
        const long double x = dvalue_of(d);
        char wide[64];
        std::snprintf(wide, sizeof wide, "%.21Le", std::fabs(x)); // d.ddd...(21)e+XX
        std::string digits(wide, 1); // without the point
        digits.append(wide + 2, 21);
        const double beyond = std::atof(("0." + digits.substr(16, 5)).c_str());
        if (std::fabs(beyond - 0.5) < 0.2) continue;
        ++checked;
        // The host's digits rounded half up to 16, laid out by the rules.
        std::string sig = digits.substr(0, 16);
        int k = std::atoi(wide + 24);
        if (beyond > 0.5) {
            int j = 15;
            while (j >= 0 && sig[static_cast<size_t>(j)] == '9') sig[static_cast<size_t>(j--)] = '0';
            if (j < 0) {
                sig = "1" + sig.substr(0, 15);
                ++k;
            } else {
                ++sig[static_cast<size_t>(j)];
            }
        }
        sig = sig.substr(0, sig.find_last_not_of('0') + 1);
        std::string want = negative(d) ? "-" : " ";
        if (k >= -2 && k <= 15) {
            if (k >= 0) {
                want += (sig + std::string(16, '0')).substr(0, static_cast<size_t>(k) + 1);
                if (sig.size() > static_cast<size_t>(k) + 1) want += "." + sig.substr(static_cast<size_t>(k) + 1);
            } else {
                want += "." + std::string(static_cast<size_t>(-k - 1), '0') + sig;
            }
        } else {
            char e[16];
            std::snprintf(e, sizeof e, "D%c%02d", k < 0 ? '-' : '+', std::abs(k));
            want += sig.substr(0, 1) + (sig.size() > 1 ? "." + sig.substr(1) : "") + e;
        }
        set_dfac(d);
        EXPECT_EQ(formatted(), want) << dhex(d) << " " << wide;
    }
    EXPECT_GT(checked, 150);
}
