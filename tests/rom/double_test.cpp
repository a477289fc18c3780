// The double-precision number routines of our BASIC ROM, each called on its
// own on the processor with its operands in the double accumulator and
// argument: arithmetic checked bit for bit against results worked out
// exactly and rounded once, overflow and underflow, comparing and
// converting, INT, and number text read and written to sixteen digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "float_rom.h"

namespace {

// The machine's 8-byte double as one word, as it lies in memory from 0x791D:
// the mantissa's seven bytes from the lowest (the top one with the sign in
// bit 7, the leading 1 implied), then the exponent in the top byte.
using Double = uint64_t;
// A product of two 56-bit mantissas takes up to 112 bits, and the shifted dividends and sums below
// take up to 126, so the reference needs 128-bit integers to stay exact. The __extension__ mark
// keeps pedantic builds from warning about the type.
__extension__ typedef unsigned __int128 Wide;
__extension__ typedef __int128 SignedWide;

constexpr uint16_t dfac_addr = 0x791D, darg_addr = 0x7927;
// Bit 55 has two uses: it is the leading 1 in a full mantissa, and the sign in the stored word,
// where that 1 is implied.
constexpr Double top_bit = Double{1} << 55;

// The index of the highest set bit. It gives 0 for n = 0 as well as for n = 1, so round_double
// deals with zero before asking.
int top_bit_of(Wide n)
{
    int p = 0;
    while (n >>= 1) ++p;
    return p;
}

// When overflow is set, bits is only a filler 0. Underflow is not an overflow: it is a plain zero
// with the flag clear.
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
        // The bits to be cut off are weighed against half a unit. For n = 2^56 + 1 the shift is 1
        // and the rest is a tie; m = 2^55 is even and stays. For n = 2^56 + 3 it is a tie again,
        // but m is odd and goes up to 2^55 + 2.
        const Wide rest = n & ((Wide{1} << shift) - 1), half = Wide{1} << (shift - 1);
        m = n >> shift;
        if (rest > half || (rest == half && (m & 1))) ++m;
        // Rounding up a mantissa of all ones gives 2^56, one bit too long. The bit shifted out is
        // 0, so nothing is lost, but the exponent must grow by one.
        if (m >> 56) {
            m >>= 1;
            ++shift;
        }
    } else {
        m = n << -shift;
    }
    // The format takes the mantissa as a fraction from 1/2 up to 1, hence the 56, with 128 added
    // to the exponent. For n = 1, e2 = 0 the shift is -55, so 1 is stored with exponent 129, or
    // 0x81.
    const int biased = e2 + shift + 56 + 128;
    // The range is tested after rounding, since a carry can push the exponent up. Exponent byte 0
    // stands for zero, so a result too small for exponent 1 becomes 0.
    if (biased <= 0) return {0, false};
    if (biased > 255) return {0, true};
    return {static_cast<Double>(biased) << 56 | (neg ? top_bit : 0) | (static_cast<Double>(m) & (top_bit - 1)), false};
}

// Needs a long double of at least 56 mantissa bits, or values such as 1 + 2^-55 are lost before
// they get here. For 1.5, frexp gives 0.75 and e = 1, so n = 3 x 2^62 with scale -63, which ends
// as exponent 129.
Double make_double(long double x)
{
    if (x == 0) return 0;
    int e = 0;
    const long double m = std::frexp(std::fabs(x), &e);
    const auto n = static_cast<uint64_t>(std::ldexp(m, 64)); // exact for up to 64 bits
    const RoundedDouble r = round_double(x < 0, n, e - 64);
    // A value out of range fails the running test here, but the function still returns, with 0.
    EXPECT_FALSE(r.overflow);
    return r.bits;
}

// Puts the implied 1 back over the sign bit. A zero would also come out with a leading 1, so
// callers must look at the exponent first.
uint64_t mantissa_of(Double d) { return (d & (top_bit - 1)) | top_bit; }
int exponent_of(Double d) { return static_cast<int>(d >> 56); }
bool negative(Double d) { return d & top_bit; }

// Exponent 0 is zero whatever the mantissa bits hold.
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
    // Subtraction is addition with y's sign turned round, so one path below serves both.
    const bool xneg = negative(x), yneg = negative(y) != (op == '-');
    const int ex = exponent_of(x), ey = exponent_of(y);
    const Wide mx = mantissa_of(x), my = mantissa_of(y);
    if (op == '*') {
        if (!ex || !ey) return {0, false};
        // An operand is its whole mantissa times 2^(exponent - 184), the 184 being the bias 128
        // plus 56 fraction bits; a product therefore takes off 184 twice.
        return round_double(xneg != yneg, mx * my, ex + ey - 2 * 184);
    }
    if (op == '/') {
        if (!ex) return {0, false};
        // The shift by 70 still fits, in 126 bits, and leaves a quotient of at least 70 bits. A
        // remainder is kept as a 1 in the lowest bit, well below the rounding place, so a quotient
        // just above a tie is not taken for one. The two 184s cancel. Here y must not be zero; the
        // tests of division by zero look at the exit alone.
        const Wide n = mx << 70;
        return round_double(xneg != yneg, n / my | (n % my ? 1 : 0), ex - ey - 70);
    }
    if (!ey) return {x, false};
    if (!ex) return {ey ? (y & ~top_bit) | (yneg ? top_bit : 0) : 0, false};
    // + and -: both with 64 bits below the larger one's lowest, what the
    // smaller loses below that kept as a sticky 1.
    const int e = std::max(ex, ey);
    // Up to 64 places apart nothing is lost and the sum is exact. Beyond that, cancelling can cost
    // the larger operand one leading bit at most, so the sticky 1 stays far below the rounding
    // place.
    auto aligned = [e](Wide m, int ei) -> SignedWide {
        const int d = e - ei;
        const Wide full = m << 64;
        // All 120 bits of the shifted mantissa would be gone by now, leaving only the sticky 1.
        // Leaving early also avoids shifting by 128 or more, which C++ does not define.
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
    // Within the stated limits the product stays below 10^37, under 2^123, so it is exact.
    Wide p = 1;
    for (int i = 0; i < std::abs(k); ++i) p *= 10;
    if (k >= 0) return round_double(neg, Wide{n} * p, 0).bits;
    // Moving n's top bit to 126 leaves at least 59 quotient bits even after dividing by 10^20,
    // enough to round 56 with a sticky remainder. For 15 x 10^-1 the shift is 123, and 15 x 2^123
    // / 10 is exactly 1.5 x 2^123.
    const int shift = 126 - top_bit_of(n);
    const Wide big = Wide{n} << shift;
    return round_double(neg, big / p | (big % p ? 1 : 0), -shift).bits;
}

// Operands are written straight into the board's memory, a ROM routine is called by its symbol
// name, and the result is read back from the same bytes. The host's exact arithmetic above judges
// it.
class DoubleTest : public FloatRom {
protected:
    // Lowest byte first, as the machine keeps it. The value type is set to 8 as well, the mark of
    // a double; the argument has no type of its own.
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
    // x goes to the accumulator and y to the argument, so the routines give x - y and x / y. Both
    // are set afresh, so a call does not depend on what an earlier one left.
    Exit dbinary(char op, Double x, Double y)
    {
        set_dfac(x);
        set_darg(y);
        return call(op == '+' ? "dadd" : op == '-' ? "dsub" : op == '*' ? "dmul" : "ddiv");
    }
    // Whether the routine's result is the exactly rounded one.
    ::testing::AssertionResult matches(char op, Double x, Double y)
    {
        // For an expected overflow only the exit counts, as the accumulator is not compared.
        // Otherwise the call must return normally, with the exact bits and the type still double.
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
    // The 56 random bits fill the mantissa and, in bit 55, the sign. With lo at 1 or more a zero
    // cannot come up.
    std::uniform_int_distribution<int> exponent(lo, hi);
    return static_cast<Double>(exponent(rng)) << 56 | (rng() & ((Double{1} << 56) - 1));
}

} // namespace

TEST_F(DoubleTest, HostReferenceIsRight)
{
    // The reference the tables below rely on, on results known by hand.
    EXPECT_EQ(dvalue_of(make_double(1.5L)), 1.5L);
    // 2 is 1/2 x 2^2, so its exponent byte is 128 + 2 = 0x82 and the rest is 0, the leading 1
    // being implied. In -0.5 below, the exponent is 0x80 and the next 80 is the sign bit.
    EXPECT_EQ(dhex(make_double(2)), "8200000000000000");
    EXPECT_EQ(dhex(make_double(-0.5L)), "8080000000000000");
    EXPECT_EQ(dexpected('/', make_double(1), make_double(3)).bits, make_double(1.0L / 3));
    EXPECT_EQ(dexpected('-', make_double(1), make_double(1)).bits, 0u);
    EXPECT_EQ(dexpected('+', make_double(0.5L), make_double(-0.75L)).bits, make_double(-0.25L));
    EXPECT_EQ(dscaled(false, 15, -1), make_double(1.5L));
}

TEST_F(DoubleTest, ArithmeticRoundsTheHardCasesToNearest)
{
    // The doubles next above 1 are 2u apart and those just below it u apart. So 1 + u is a tie
    // that falls back to 1, while (1 + 2u) + u is a tie that goes up to 1 + 4u. In the borrow
    // case, 1 - 0.625u must give 1 - u, not 1.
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
    // The argument is loaded once for three calls: 3 x 10 x 10 / 10 gives 30 only if dmul leaves
    // it whole.
    set_darg(make_double(10));
    ASSERT_EQ(call("dmul"), Exit::returned);
    ASSERT_EQ(call("dmul"), Exit::returned);
    ASSERT_EQ(call("ddiv"), Exit::returned);
    EXPECT_EQ(dvalue_of(dfac()), 30);
}

TEST_F(DoubleTest, ArithmeticIsCorrectlyRoundedOnRandomOperands)
{
    // Close exponents bring out cancelling and carries, wide ones the alignment of a much smaller
    // operand. The ranges for * and / keep result exponents between 31 and 225, so overflow and
    // underflow stay out of this test.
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
        // Five failures end a run, so one broken routine does not flood the report.
        for (int i = 0; i < run.count && failures < 5; ++i) {
            const Double x = random_double(rng, run.lo, run.hi), y = random_double(rng, run.lo, run.hi);
            if (!matches(run.op, x, y)) {
                ++failures;
                // The operation is run a second time to get its message; matches sets both
                // operands again, so the result is the same.
                ADD_FAILURE() << matches(run.op, x, y).message();
            }
        }
    }
}

TEST_F(DoubleTest, OverflowUnderflowAndDivisionByZero)
{
    // 2^126 is 1/2 x 2^127, stored with exponent 255, the highest there is. The product by 4 would
    // need 257, and the sum of the two 1.5 x 2^126 would need 256.
    const long double big = std::ldexp(1.0L, 126), tiny = std::ldexp(1.0L, -126);
    EXPECT_EQ(dbinary('*', make_double(big), make_double(4)), Exit::overflow);
    EXPECT_EQ(dbinary('+', make_double(big * 1.5L), make_double(big * 1.5L)), Exit::overflow);
    EXPECT_EQ(dbinary('/', make_double(big), make_double(tiny)), Exit::overflow);
    EXPECT_EQ(dbinary('/', make_double(1), 0), Exit::division_by_zero);
    // 0 / 0 must be an error too, so the divisor has to be looked at before the shortcut for a
    // zero dividend.
    EXPECT_EQ(dbinary('/', 0, 0), Exit::division_by_zero);
    // Just inside the top: a product or quotient below 1/2 of exponent 256.
    EXPECT_TRUE(matches('*', make_double(std::ldexp(0.75L, 64)), make_double(std::ldexp(0.75L, 63))));
    // The quotient is 2/3 x 2^127, exponent 255. The divisor's larger mantissa makes the quotient
    // of the fractions less than 1, so a routine that judged overflow before normalising could
    // refuse it.
    EXPECT_TRUE(matches('/', make_double(std::ldexp(0.5L, 127)), make_double(0.75L)));
    for (char op : {'*', '/'}) {
        // Both operations come to 2^-252, far below the smallest double, 2^-128. Only the exponent
        // byte is checked, as it alone makes a zero.
        ASSERT_EQ(dbinary(op, make_double(tiny), make_double(op == '*' ? tiny : 1 / tiny)), Exit::returned);
        EXPECT_EQ(dfac() >> 56, 0u) << op << ": underflow gives 0";
    }
}

TEST_F(DoubleTest, CompareAndConvert)
{
    // Here u is one unit in the last place of 1, so 1 and 1 + u differ in the lowest mantissa bit
    // alone.
    const long double u = std::ldexp(1.0L, -55);
    const long double values[] = {0, 1, -1, 1 + u, 1 - u, -1 - u, 0.5L, 1e30L, -1e-30L, 1.0L / 3};
    for (long double x : values) {
        for (long double y : values) {
            set_dfac(make_double(x));
            set_darg(make_double(y));
            ASSERT_EQ(call("dcmp"), Exit::returned);
            // A holds 0, 1 or 0xFF for equal, greater or less, and the zero flag (0x40) and sign
            // flag (0x80) must agree with it, so a caller may branch on either.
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
    // The value expected is that of the single nearest 0.1, not 0.1 itself: widening cannot bring
    // back digits the single has lost.
    EXPECT_EQ(dvalue_of(dfac()), value_of(single(0.1))) << "a single widens exactly";
    set_dfac(make_double(1.0L / 3));
    ASSERT_EQ(call("fac_sng"), Exit::returned);
    EXPECT_EQ(hex(fac()), hex(single(1.0 / 3)));
    EXPECT_EQ(valtype(), 4);
    // The conversion cuts the fraction off, giving -2 in HL, where INT in the next test would give
    // -3.
    set_dfac(make_double(-2.9L));
    ASSERT_EQ(call("fac_int"), Exit::returned);
    EXPECT_EQ(static_cast<int16_t>(hl()), -2) << "to an integer toward 0";
}

TEST_F(DoubleTest, IntTakesTheWholePartDownward)
{
    // The values straddle whole numbers closely: 1 - u must give 0 and -(1 - u) must give -1.
    // -2^54 - 0.5 fills all 56 bits, with its half in the lowest one, and must go down to -2^54 -
    // 1.
    const long double u = std::ldexp(1.0L, -50);
    const long double values[] = {0, 2.5L, -2.5L, 0.5L, -0.5L, -3, 1234567890.9L, -1234567.5L, 1 - u,
                                  -(1 - u), 1e15L + 0.5L, -(1e15L + 0.5L), 3e16L, -std::ldexp(1.0L, 54) - 0.5L, 1e-30L,
                                  -1e-30L};
    for (long double x : values) {
        set_dfac(make_double(x));
        ASSERT_EQ(call("f_int"), Exit::returned);
        // The floor is taken of the value as the machine holds it, after rounding to 56 bits, not
        // of the literal.
        EXPECT_EQ(dhex(dfac()), dhex(make_double(std::floor(dvalue_of(make_double(x)))))) << static_cast<double>(x);
        EXPECT_EQ(valtype(), 8);
    }
}

TEST_F(DoubleTest, ReadsDoublesToTheNearest)
{
    // In these cases eight digits, a # or a D make a double, and a ! or an E a single. A 17th
    // digit is dropped but still counts in the scale, hence k = 1. A D without digits after it is
    // left unread, so "2D" has length 1.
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
        // HL must stop at the first character that is not part of the number.
        EXPECT_EQ(hl(), text_addr + c.length) << c.text;
        EXPECT_EQ(valtype(), c.type) << c.text;
        if (c.type == 8) {
            EXPECT_EQ(dhex(dfac()), dhex(dscaled(c.neg, c.n, c.k))) << c.text;
        } else if (c.type == 4) {
            EXPECT_EQ(hex(fac()), hex(single((c.neg ? -1.0 : 1.0) * static_cast<double>(dvalue_of(dscaled(false, c.n, c.k))))))
                << c.text;
        }
    }
    // The largest double is just under 2^127, about 1.7D+38, so 1D39 is an error. 1D-45 lies below
    // 2^-128, about 2.9D-39, and quietly becomes 0.
    EXPECT_EQ(parse("1D39"), Exit::overflow);
    ASSERT_EQ(parse("1D-45"), Exit::returned);
    EXPECT_EQ(dfac() >> 56, 0u);

    // Random numbers of 8 to 16 digits and exponents within 10^20 take one
    // rounding: the nearest double.
    std::mt19937_64 rng(16);
    for (int i = 0; i < 150; ++i) {
        const int digits = 8 + static_cast<int>(rng() % 9);
        // The first digit is not 0, so the text has at least eight real digits and is read as a
        // double even without its D. The exponent's range matches what dscaled can take.
        uint64_t n = 1 + rng() % 9;
        for (int d = 1; d < digits; ++d) n = n * 10 + rng() % 10;
        const int k = static_cast<int>(rng() % 41) - 20;
        const std::string text = std::to_string(n) + "D" + std::to_string(k);
        ASSERT_EQ(parse(text), Exit::returned) << text;
        ASSERT_EQ(valtype(), 8) << text;
        EXPECT_EQ(dhex(dfac()), dhex(dscaled(false, n, k))) << text;
    }
}

TEST_F(DoubleTest, WritesSixteenDigitsInTheMachinesStyle)
{
    // The style: a blank or a minus in the sign place, no 0 before the point, no trailing zeros.
    // Numbers from .01 up to 16 whole digits are written plainly, others with D, a sign and two
    // digits. So .01 stays plain but .0099 becomes 9.9D-03.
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
        // The absolute value keeps a minus from moving the places: the first digit is at 0, the 21
        // others start at 2, the e is at 23 and the exponent's sign at 24.
        std::snprintf(wide, sizeof wide, "%.21Le", std::fabs(x)); // d.ddd...(21)e+XX
        std::string digits(wide, 1); // without the point
        digits.append(wide + 2, 21);
        // Digits 17 to 21 read as a fraction of the 16th digit's unit; 0.5 is the rounding
        // boundary.
        const double beyond = std::atof(("0." + digits.substr(16, 5)).c_str());
        if (std::fabs(beyond - 0.5) < 0.2) continue;
        ++checked;
        // The host's digits rounded half up to 16, laid out by the rules.
        std::string sig = digits.substr(0, 16);
        int k = std::atoi(wide + 24);
        if (beyond > 0.5) {
            // Trailing nines turn to 0 and the digit before them goes up by one. If all sixteen
            // are nines, j runs out below 0 and the result is a 1 with zeros and the exponent one
            // higher, as 9.99 becomes 10.0.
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
                // Zeros are added up to the units place: for 100 the digits are "1" and k is 2,
                // giving "100". For 2.5, k is 0, so "2" is followed by ".5".
                want += (sig + std::string(16, '0')).substr(0, static_cast<size_t>(k) + 1);
                if (sig.size() > static_cast<size_t>(k) + 1) want += "." + sig.substr(static_cast<size_t>(k) + 1);
            } else {
                // With k = -1 the digits follow the point at once; with k = -2 one 0 comes
                // between, as in .01.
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
    // About two in five random numbers fall near a boundary and are skipped, leaving some 180 of
    // 300. This makes sure the skipping has not emptied the test.
    EXPECT_GT(checked, 150);
}
