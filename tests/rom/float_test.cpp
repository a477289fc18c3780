// The single-precision number routines of our BASIC ROM, each called on its
// own on the processor with its operands put into the accumulator and
// registers: arithmetic and square root checked bit for bit against the
// host's correctly rounded results, number text read and written, the
// functions to six printed digits, and the errors landing on the
// interpreter's error entries. The doubles: double_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "float_rom.h"

using FloatTest = FloatRom;

namespace {

// Units in the last place between two nonzero singles of the same sign.
long ulps_apart(Single a, Single b)
{
    // Drops the sign bit and joins exponent and mantissa into one count, so neighbouring singles
    // differ by 1 even where the exponent steps: 0x807FFFFF becomes 0x407FFFFF and 0x81000000
    // becomes 0x40800000.
    auto ordinal = [](Single s) { return static_cast<long>(s >> 24) << 23 | (s & 0x7FFFFF); };
    if ((a ^ b) & 0x800000) return 1L << 40;
    return std::labs(ordinal(a) - ordinal(b));
}

// Random singles with exponents in [lo, hi] and either sign.
class Operands {
public:
    // Both bounds are raw exponent bytes and inclusive. Keep lo at 1 or above, since exponent 0
    // means the number zero whatever its mantissa, and hi at 255 or below so that it fits the top
    // byte.
    Operands(int lo, int hi) : exponent_(lo, hi) {}
    Single next()
    {
        // Bits 0-22 are the mantissa and bit 23 is the sign, so one draw settles both. It has its
        // own statement, which fixes the order in which the two distributions use the shared
        // engine.
        const uint32_t mantissa = bits_(rng_) & 0xFFFFFF;
        return static_cast<uint32_t>(exponent_(rng_)) << 24 | mantissa;
    }
    std::mt19937& rng() { return rng_; }

private:
    // The fixed seed makes a failure repeatable. It also means that two generators with the same
    // bounds hand out the same numbers, so the multiply and divide runs below, both 80 to 176,
    // work on the same pairs.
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
    // Copied into a string so that == compares the text and not the pointers. A name that matches
    // none of the three tests is taken as division, so a further routine needs its own branch
    // here.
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
TEST_F(FloatTest, ArithmeticRoundsTheHardCasesToNearest)
{
    // Singles from 1 up to 2 are 2^-23 apart, so 2 * u is one whole step there and 1 + u is
    // exactly a tie. Below 1 the step is u itself.
    const double u = std::ldexp(1.0, -24); // half a unit in the last place of 1
    // Traced: 1 + u lies between mantissas 0x800000 and 0x800001 and goes to the even one,
    // 0x81000000; 1 + 2u + u lies between 0x800001 and 0x800002 and goes up to 0x81000002. In the
    // borrow case 1 - 0.625u is nearer to 1 - u than to 1, giving 0x807FFFFF. 1.5 * 2^-25 is
    // 0.75u, less than half a step, so the sum stays 1.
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
        // The reference starts from the singles the routine really gets, not from c.x and c.y.
        // Otherwise the rounding of operands like 0.1 would show up as an error of the routine.
        const Rounded want = expected_of(c.routine, value_of(x), value_of(y));
        ASSERT_EQ(binary(c.routine, x, y), Exit::returned) << c.name;
        // The whole word is compared, so a zero result must have clear mantissa bytes and no sign
        // bit as well as exponent 0.
        EXPECT_EQ(hex(fac()), hex(want.bits)) << c.name;
    }
    // The result is a single whatever type the accumulator was marked before.
    for (const char* routine : {"fp_add", "fp_sub", "fp_mul", "fp_div", "fp_pow"}) {
        // The operands are loaded by hand because binary() would set the type to 4 itself, and the
        // check below would then pass even if the routine left the type alone.
        set_bcde(single(3));
        set_fac(single(2));
        set_valtype(2);
        ASSERT_EQ(call(routine), Exit::returned);
        EXPECT_EQ(valtype(), 4) << routine;
    }
}

TEST_F(FloatTest, ArithmeticIsCorrectlyRoundedOnRandomOperands)
{
    // Exponents close together (alignment, cancellation) and far apart.
    struct Run {
        // The bounds are exponent bytes, where 129 covers values from 1 up to 2. For products and
        // quotients 80 to 176 keeps the result's exponent between 31 and 225, so neither overflow
        // nor underflow can occur. The loop relies on that: it asserts a normal return and does
        // not look at want.overflow.
        const char* routine;
        int lo, hi;
        int count;
    } runs[] = {
        {"fp_add", 120, 136, 700}, {"fp_add", 60, 200, 300}, {"fp_sub", 126, 130, 700},
        {"fp_mul", 80, 176, 800},  {"fp_div", 80, 176, 800},
    };
    for (const Run& run : runs) {
        // A new generator for each run restarts the sequence, so changing the count of one run
        // does not shift the operands of the next.
        Operands ops(run.lo, run.hi);
        int failures = 0;
        // Five mismatches end a run, which keeps a broken routine from flooding the log while
        // still showing enough operands to spot a pattern.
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

TEST_F(FloatTest, OverflowUnderflowAndDivisionByZero)
{
    // The largest single is just under 2^127, about 1.70141E38, and the smallest is 2^-128, about
    // 2.93874E-39. So 1.7e38 doubled overflows, while 3e-39 - 2.99e-39 has two valid operands and
    // a difference too small to hold. 0 / 0 checks that a zero divisor is reported even when the
    // dividend is zero.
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
            // Only the exponent byte is checked, because exponent 0 makes the number zero whatever
            // the mantissa bytes hold.
            EXPECT_EQ(fac() >> 24, 0u) << "underflow gives 0";
        }
    }
}

TEST_F(FloatTest, CompareAndSign)
{
    // 1.0000001 and 0.99999994 become the singles directly above and below 1, so they test a
    // difference in the last bit. The values stay distinct as singles, which is why comparing the
    // doubles gives the right expected order.
    const double values[] = {0, 1, -1, 0.5, -0.5, 2, 1e30, -1e30, 1e-30, 1.0000001, 0.99999994, -2};
    for (double x : values) {
        for (double y : values) {
            // The operands sit the other way round from binary(): x is in the FAC and y in BCDE,
            // and the answer tells how the FAC stands to BCDE.
            set_bcde(single(y));
            set_fac(single(x));
            ASSERT_EQ(call("fp_cmp"), Exit::returned);
            // The routine answers in A with 0, 1 or 0xFF, which is -1 as a signed byte. The Z and
            // S flags have to agree with it, so a caller can branch without testing A again.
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

TEST_F(FloatTest, MovesBetweenAccumulatorRegistersAndMemory)
{
    const Single x = single(-1234.5), y = single(0.125);
    set_fac(x);
    // BCDE holds a different number from the FAC, so a store that took the wrong source would be
    // caught, and the check that BCDE is kept means something.
    set_bcde(y);
    set_hl(0x8000);
    ASSERT_EQ(call("fp_st_fac_hl"), Exit::returned);
    // HL must end just past the four bytes. They are stored low byte first, with the exponent at
    // the highest address.
    EXPECT_EQ(hl(), 0x8004);
    EXPECT_EQ(bcde(), y) << "BCDE kept";
    EXPECT_EQ(board.memory[0x8000], x & 0xFF);
    EXPECT_EQ(board.memory[0x8003], x >> 24);
    // The FAC is cleared first, since otherwise it would still hold x and a load that did nothing
    // would pass.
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
    // Flipping the sign bit without a test for zero would give 0x00800000; the whole word has to
    // stay 0.
    ASSERT_EQ(unary("fp_neg", 0), Exit::returned);
    EXPECT_EQ(fac(), 0u) << "-0 stays 0";
}

// A double is the single's 4 bytes with 4 more mantissa bytes below them at
// 0x791D-0x7920. Going down it rounds to nearest on all of them.
TEST_F(FloatTest, DoublesToSinglesAndBack)
{
    const Single one = single(1), next = single(1 + std::ldexp(1.0, -23));
    // The low half is the part of a step that rounding must settle, with 0x80000000 exactly one
    // half. After the even mantissa of 1 a tie goes down; after the odd one of next it goes up to
    // 1 + 2^-22. 0xC0000000 is three quarters, so -2.5 moves one step of 2^-22 away from zero. A
    // zero exponent byte gives 0 even with low bytes set.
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
        // The two words fill 0x791D to 0x7920 directly below the FAC at 0x7921, so together with
        // set_fac() the eight bytes form one double.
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
    // Leaves stale bits in the lowest mantissa bytes, which widening has to clear; otherwise the
    // double would differ slightly from 3.75.
    vz_poke_word(board, 0x791D, 0xFFFF);
    ASSERT_EQ(call("fp_sgl_to_dbl"), Exit::returned);
    EXPECT_EQ(valtype(), 8);
    EXPECT_EQ(vz_peek_word(board, 0x791D) | vz_peek_word(board, 0x791F), 0);
    EXPECT_EQ(formatted(), " 3.75") << "a widened single prints as it was";
}

TEST_F(FloatTest, IntegersToSinglesAndBack)
{
    // The 24-bit mantissa holds each 16-bit integer exactly, so the round trip is checked without
    // a tolerance. -32768 matters because its magnitude does not fit a signed 16-bit word.
    std::vector<int> values = {0, 1, -1, 2, 7, -7, 255, 256, 1000, 32767, -32767, -32768, 12345, -4096};
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) values.push_back(static_cast<int>(rng() % 65536) - 32768);
    for (int v : values) {
        // fp_from_int takes its operand in HL, not in the FAC, and fp_to_int then works on the
        // single it left there.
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

TEST_F(FloatTest, TruncationToIntegersAndAddresses)
{
    // The fraction is cut off towards zero before the range is judged, so 32767.9 and -32768.9
    // still fit an integer and 65535.9 still fits an address. Addresses run from -32768 to 65535,
    // with negative ones taken modulo 65536: -1.9 becomes -1 and then 0xFFFF. Out of range, the
    // two routines end on different errors.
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
        // HL is compared only after a normal return that was also expected; after an error it
        // holds no result.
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

TEST_F(FloatTest, IntAbsSgn)
{
    // INT rounds down, not towards zero: -1.5 gives -2 and even -1e-30 gives -1. 8388607.5 uses
    // all 24 mantissa bits, with the last one worth a half, and its negative must carry into the
    // next exponent to reach -8388608.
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
        // The expected value goes through single() because 0.3 and 1e-30 have no exact single. The
        // INT and SGN results in the table are whole numbers a single holds exactly, so they are
        // compared directly.
        EXPECT_EQ(value_of(fac()), value_of(single(c.abs_of))) << "ABS(" << c.x << ")";
        ASSERT_EQ(unary("fn_sgn", single(c.x)), Exit::returned);
        EXPECT_EQ(value_of(fac()), c.sgn_of) << "SGN(" << c.x << ")";
    }
}

TEST_F(FloatTest, ReadsNumbersAsTyped)
{
    // A number is an integer only if it has no point, exponent or "!" and fits 16 bits with its
    // sign, so "-32768" is type 2 but "32768" is type 4. An E without digits after it is left
    // unread, hence length 3 for "2.5E+". Bytes 0xCD and 0xCE act as plus and minus in an
    // exponent; their literals are split because a hex escape would swallow the digit 3 that
    // follows.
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
        // Carry, bit 0 of the flags, set on return means that no number was found. HL must then
        // still point at the start of the text.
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
    // Too large a number ends on the overflow error, whereas too small a one, 1E-45 in the table,
    // quietly reads as 0.
    EXPECT_EQ(parse("1E39"), Exit::overflow);
}

TEST_F(FloatTest, ReadsLongAndScaledNumbersToTheNearestSingle)
{
    // Up to nine digits scaled by a power of ten within 10^10 (exact as a
    // single) take one rounding: the nearest single. Beyond, the power
    // itself is rounded: within two units.
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    // With a leading part from 1 to 10, these exponents keep the values between 1E-37 and 1E38,
    // inside the range of a single, so no text should overflow or vanish to 0.
    std::uniform_int_distribution<int> exponent(-37, 37);
    for (int i = 0; i < 400; ++i) {
        const int digits = i % 2 ? 7 : 9;
        // Adding digits - 1 cancels the decimals printed after the point. With 9 digits and a
        // remainder of -2, e is 6, and d.ddddddddE6 is the nine-digit whole number times 10^-2.
        const int e = i < 200 ? exponent(rng) % 3 + digits - 1 : exponent(rng);
        char text[40];
        std::snprintf(text, sizeof text, "%.*fE%d", digits - 1, mantissa(rng), e);
        ASSERT_EQ(parse(text), Exit::returned) << text;
        ASSERT_EQ(valtype(), 4) << text;
        // The reference is read back from the text, since printing has already rounded the random
        // number to 7 or 9 digits.
        const Single want = single(std::strtod(text, nullptr));
        if (i < 200) { // the digits as a whole number times 10^-2..10^2
            EXPECT_EQ(hex(fac()), hex(want)) << text;
        } else {
            EXPECT_LE(ulps_apart(fac(), want), 2) << text << ": " << hex(fac()) << " want " << hex(want);
        }
    }
}

TEST_F(FloatTest, WritesNumbersAsPrintShowsThem)
{
    // The first character is the sign place, a space for positive numbers, and no 0 stands before
    // the point. Rounding to six digits comes before the choice of layout: 999999.4 prints as
    // 999999, but 999999.5 rounds up to a seventh place and so prints as 1E+06.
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
    // Rounding happens here, so the exponent read below already includes a carry such as 999999.5
    // becoming 1.00000e+06. The exponent's sign stands at index 8, from where atoi reads it.
    std::snprintf(digits, sizeof digits, "%.5e", std::fabs(x)); // d.ddddde+xx
    const std::string mantissa = std::string(1, digits[0]) + std::string(digits + 2, 5);
    const int k = std::atoi(digits + 8);
    // The first digit of a nonzero number is not 0, so the search finds a place to cut. Both
    // strings are needed: sig has no trailing zeros, while mantissa keeps those that belong to the
    // whole part.
    std::string sig = mantissa.substr(0, mantissa.find_last_not_of('0') + 1);
    std::string out = x < 0 ? "-" : " ";
    // For 150, k is 2: mantissa "150000" gives "150", and sig "15" is too short to add a fraction.
    // For 0.05, k is -2, so one zero goes between the point and the 5. For 1234567, k is 6 and the
    // result is 1.23457E+06.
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

TEST_F(FloatTest, WritesRandomNumbersLikeTheHost)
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
        // Takes the five digits after the sixth as a fraction of one unit of the sixth digit, so
        // 0.5 is exactly the rounding boundary.
        const double beyond = std::atof(std::string(wide + 7, 5).c_str()) / 1e5; // digits 7-11
        const bool near_boundary = std::fabs(beyond - 0.5) < 0.2;
        const std::string got = format_single(s);
        // Skips only the text comparison, for fractions between 0.3 and 0.7. The number has been
        // formatted by then, so the checks inside formatted() still cover it.
        if (near_boundary) continue;
        ++checked;
        EXPECT_EQ(got, reference_format(x)) << hex(s) << " " << wide;
    }
    // About 60 percent of 600 numbers, some 360, should pass the filter. This keeps the test from
    // succeeding with hardly anything compared.
    EXPECT_GT(checked, 300);
}

TEST_F(FloatTest, SquareRootIsCorrectlyRounded)
{
    // The root of 0.99999994, which is 1 - 2^-24 as a single, falls just below the midpoint
    // between that number and 1, so it must round down to the operand itself.
    const double table[] = {1, 2, 3, 4, 0.25, 0.5, 16, 1e10, 1e-10, 2.0000002, 0.99999994, 1.7e38, 3e-39};
    for (double v : table) {
        const Single x = single(v);
        ASSERT_EQ(unary("fn_sqr", x), Exit::returned) << v;
        EXPECT_EQ(hex(fac()), hex(single(std::sqrt(value_of(x))))) << "SQR(" << v << ")";
    }
    Operands ops(1, 255);
    for (int i = 0; i < 500; ++i) {
        // Clears bit 23, the sign, as a negative operand would end on the function code error.
        const Single x = ops.next() & 0xFF7FFFFF; // positive
        ASSERT_EQ(unary("fn_sqr", x), Exit::returned);
        ASSERT_EQ(hex(fac()), hex(single(std::sqrt(value_of(x))))) << "SQR of " << hex(x);
    }
    ASSERT_EQ(unary("fn_sqr", 0), Exit::returned);
    EXPECT_EQ(fac() >> 24, 0u);
}

TEST_F(FloatTest, FunctionsPrintSixCorrectDigits)
{
    // The texts belong to the argument after rounding to a single. The nearest single to pi is
    // about 8.74228E-08 too large, so its sine is that small negative number and not 0.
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
        // formatted() uses the type byte to decide where the text should be, so it is set here
        // instead of relying on what the function left.
        set_valtype(4);
        EXPECT_EQ(formatted(), c.text) << c.routine << "(" << c.x << ")";
    }
}

TEST_F(FloatTest, FunctionsStayCloseToTheHostAcrossTheirRange)
{
    // Relative error in units of 2^-24 (absolute for sine and cosine near
    // their zeros, where the reduced argument sets the scale).
    const struct {
        // The ranges stay clear of the error entries and poles: e^88 still fits while e^89 does
        // not, and 1.4 stops short of the tangent's pole near 1.5708.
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
        // Picks evenly in the logarithm when the range spans more than a factor of 100, here only
        // 1e-30 to 1e30. Even picks from that range itself would almost all lie near the top and
        // leave small arguments untried.
        const bool logarithmic = run.lo > 0 && run.hi / run.lo > 100;
        std::uniform_real_distribution<double> pick(logarithmic ? std::log(run.lo) : run.lo,
                                                    logarithmic ? std::log(run.hi) : run.hi);
        for (int i = 0; i < 60; ++i) {
            const double p = pick(rng);
            const Single x = single(logarithmic ? std::exp(p) : p);
            const double want = run.host(value_of(x));
            ASSERT_EQ(unary(run.routine, x), Exit::returned) << run.routine << "(" << value_of(x) << ")";
            // The floor of 0.5 turns the sine and cosine tolerance into an absolute one near their
            // zeros: 4 * 0.5 * 2^-24, about 1.2E-7.
            const double scale = std::string(run.routine) == "fn_sin" || std::string(run.routine) == "fn_cos"
                                     ? std::max(std::fabs(want), 0.5)
                                     : std::fabs(want);
            EXPECT_LE(std::fabs(value_of(fac()) - want), run.tolerance * scale * std::ldexp(1.0, -24))
                << run.routine << "(" << value_of(x) << ") = " << value_of(fac()) << ", host " << want;
        }
    }
}

TEST_F(FloatTest, PowersWholeAndFractional)
{
    // A negative base is accepted when the exponent is whole, and its parity gives the sign. 40001
    // is beyond a 16-bit signed integer, so -1 ^ 40001 also checks parity for large exponents. 0 ^
    // 0 counts as 1.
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
            // Relative 4e-7 is about 6.7 units of 2^-24, room for the error that builds up where
            // the case does not demand an exact result.
            EXPECT_NEAR(value_of(fac()), c.want, std::fabs(c.want) * 4e-7) << c.x << "^" << c.y;
        }
    }
}

TEST_F(FloatTest, FunctionErrorsLandOnTheErrorEntries)
{
    // Some cases sit just past a limit: e^89 is about 4.5E38, above the largest single, whereas
    // e^88 still prints in an earlier test. -8 ^ (1/3) fails because the exponent is not whole,
    // although a real cube root exists.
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

TEST_F(FloatTest, RandomNumbers)
{
    double sum = 0;
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(unary("fn_rnd", 0), Exit::returned);
        const double r = value_of(fac());
        ASSERT_GT(r, 0.0);
        ASSERT_LT(r, 1.0);
        sum += r;
    }
    // The mean of 400 even draws has a standard deviation of about 0.0144, so 0.06 allows roughly
    // four of them.
    EXPECT_NEAR(sum / 400, 0.5, 0.06);

    // Indexed directly by the number drawn, with slot 0 left empty. The assertions for a whole
    // number from 1 to 6 must come before the increment, as they keep the index inside the array.
    int seen[7] = {};
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(unary("fn_rnd", single(6)), Exit::returned);
        const double r = value_of(fac());
        ASSERT_EQ(r, std::floor(r));
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 6);
        ++seen[static_cast<int>(r)];
    }
    // Each face is expected 50 times in 300 draws with a deviation of about 6.5, so a count of 20
    // or less points to a skewed generator and not to chance.
    for (int face = 1; face <= 6; ++face) EXPECT_GT(seen[face], 20) << face;
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(unary("fn_rnd", single(1)), Exit::returned);
        ASSERT_EQ(value_of(fac()), 1.0);
        // 16777215 is 2^24 - 1, which fills the whole mantissa. Scaling a fraction close to 1 by
        // it must not round up past the limit.
        ASSERT_EQ(unary("fn_rnd", single(16777215)), Exit::returned);
        ASSERT_LE(value_of(fac()), 16777215.0);
    }
}
