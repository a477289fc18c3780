// Numbers in our BASIC through the headless runner: typed expressions and the
// exact text the machine's BASIC shows for them (formats, integer and single
// arithmetic, relations, logic, variables of each type, functions checked
// against the host's maths, errors), FOR with real steps, INPUT.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rom_session.h"

#ifdef TALLIX_PROGRAM

namespace {

struct Shown {
    const char* typed;              // a direct command, typed after CLS:
    std::vector<std::string> rows;  // what it shows from the top, up to READY
};

// Types every command after CLS in one session and compares the rows each
// leaves above READY (after `frames` frames: doubles take longer).
class RomNumbersTest : public RomSession {
protected:
    void check(const std::vector<Shown>& cases, const char* frames = "15")
    {
        std::vector<std::string> args = {"--frames", "50"};
        for (const Shown& c : cases)
            args.insert(args.end(), {"--type", std::string("CLS:") + c.typed + "\n", "--frames", frames, "--screen-text", "-"});
        run(args);
        ASSERT_EQ(screens.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(joined(after("", i)), joined(cases[i].rows)) << cases[i].typed << "\n" << joined(screens[i]);
    }
};

// A number as the machine's BASIC prints a single: a blank or a minus sign,
// six significant digits rounded, no leading zero before the point, fixed
// notation from .01 up to 999999, otherwise 1.23457E+08 form.
std::string basic_number(double x)
{
    if (x == 0) return " 0";
    char e_form[32];
    std::snprintf(e_form, sizeof e_form, "%.5e", std::fabs(x)); // d.ddddde+XX, rounded
    std::string digits = std::string(1, e_form[0]) + std::string(e_form + 2, 5);
    const int exponent = std::atoi(e_form + 8);
    std::string text = x < 0 ? "-" : " ";
    auto strip = [](std::string s) { return s.substr(0, s.find_last_not_of('0') + 1); };
    if (exponent >= -2 && exponent <= 5) {
        if (exponent >= 0) {
            const std::string fraction = strip(digits.substr(static_cast<size_t>(exponent) + 1));
            text += digits.substr(0, static_cast<size_t>(exponent) + 1);
            if (!fraction.empty()) text += "." + fraction;
        } else {
            text += "." + std::string(static_cast<size_t>(-exponent - 1), '0') + strip(digits);
        }
        return text;
    }
    const std::string fraction = strip(digits.substr(1));
    char e_part[16];
    std::snprintf(e_part, sizeof e_part, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + digits.substr(0, 1) + (fraction.empty() ? "" : "." + fraction) + e_part;
}

TEST_F(RomNumbersTest, BasicNumberFormatFollowsTheMachinesRules)
{
    // The host-side formatter the tables below rely on.
    EXPECT_EQ(basic_number(1.0 / 3), " .333333");
    EXPECT_EQ(basic_number(-3.5), "-3.5");
    EXPECT_EQ(basic_number(1e6), " 1E+06");
    EXPECT_EQ(basic_number(123456789), " 1.23457E+08");
    EXPECT_EQ(basic_number(.001), " 1E-03");
    EXPECT_EQ(basic_number(.01), " .01");
    EXPECT_EQ(basic_number(999999), " 999999");
}

} // namespace

__extension__ typedef __int128 Wide;

// The text PRINT shows for the double nearest to num/den: 16 significant
// digits rounded half up, written out from .01 to 9999999999999999 and
// otherwise as d.dddD+nn. The exact value must not lie within a twentieth
// of a unit of the 16th digit from a tie, where the double's own rounding
// could tip it.
std::string double_text(Wide num, Wide den)
{
    if (num == 0) return " 0";
    std::string text = num < 0 ? "-" : " ";
    if (num < 0) num = -num;
    int k = 0;
    while (num >= den * 10) den *= 10, ++k;
    while (num < den) num *= 10, --k;
    std::string digits;
    for (int i = 0; i < 20; ++i, num = num % den * 10) digits += static_cast<char>('0' + static_cast<int>(num / den));
    const int beyond = std::stoi(digits.substr(16));
    EXPECT_GE(std::abs(beyond - 5000), 500) << digits << ": too near a tie to test";
    digits.resize(16);
    if (beyond >= 5000) {
        int j = 15;
        while (j >= 0 && digits[static_cast<size_t>(j)] == '9') digits[static_cast<size_t>(j--)] = '0';
        if (j < 0) {
            digits = "1" + digits.substr(0, 15);
            ++k;
        } else {
            ++digits[static_cast<size_t>(j)];
        }
    }
    digits = digits.substr(0, digits.find_last_not_of('0') + 1);
    if (k > 15 || k < -2) {
        char e[16];
        std::snprintf(e, sizeof e, "D%c%02d", k < 0 ? '-' : '+', std::abs(k));
        return text + digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + e;
    }
    if (k < 0) return text + "." + std::string(static_cast<size_t>(-k - 1), '0') + digits;
    const std::string whole = (digits + std::string(16, '0')).substr(0, static_cast<size_t>(k) + 1);
    return text + whole + (digits.size() > whole.size() ? "." + digits.substr(whole.size()) : "");
}

TEST_F(RomNumbersTest, DoubleTextFormatFollowsTheMachinesRules)
{
    // The host-side formatter the double tables rely on.
    EXPECT_EQ(double_text(1, 3), " .3333333333333333");
    EXPECT_EQ(double_text(-2, 3), "-.6666666666666667");
    EXPECT_EQ(double_text(12345678, 1), " 12345678");
    EXPECT_EQ(double_text(Wide{10000000000000000}, 1), " 1D+16");
    EXPECT_EQ(double_text(1, 1000), " 1D-03");
    EXPECT_EQ(double_text(3, 2), " 1.5");
    EXPECT_EQ(double_text(Wide{10000000000000000} * 10000, 3), " 3.333333333333333D+19");
}

TEST_F(RomNumbersTest, ExpressionsShowWhatTheMachinesBasicShows)
{
    check({
        // The examples every user tries first.
        {"PRINT 1/3", {" .333333"}},
        {"PRINT 2/3", {" .666667"}},
        {"PRINT 10/4", {" 2.5"}},
        {"PRINT -7/2", {"-3.5"}},
        {"PRINT 1E6", {" 1E+06"}},
        {"PRINT 123456789E0;123456789", {" 1.23457E+08  123456789"}},
        {"PRINT .001", {" 1E-03"}},
        {"PRINT 100*1.5", {" 150"}},
        // Literals and the formatting boundaries.
        {"PRINT 12;.5;1.5E-3;1E3;-7;-0", {" 12  .5  1.5E-03  1000 -7  0"}},
        {"PRINT .01;.0099;999999;999999.4", {" .01  9.9E-03  999999  999999"}},
        {"PRINT 999999.5;1234567;-1.5E-10", {" 1E+06  1.23457E+06 -1.5E-10"}},
        {"PRINT 1E+38;-1.70141E38", {" 1E+38 -1.70141E+38"}},
        {"PRINT 32767;-32768;32768;65535", {" 32767 -32768  32768  65535"}},
        // Precedence: ^ above unary minus above * / above + -.
        {"PRINT 2+3*4;(2+3)*4;10-2-3;-2^2;2^-1;2^3^2", {" 14  20  5 -4  .5  64"}},
        {"PRINT 7/2*2;2^10;5-8;1.5+1.5;.1*3", {" 7  1024 -3  3  .3"}},
        {"PRINT TAB(5);1;TAB(3);2", {"      1  2"}},
        // Integers stay integers until they overflow, then are singles.
        {"PRINT 32767+1;-32768-1;200*200;181*181", {" 32768 -32769  40000  32761"}},
        {"PRINT -(-32768);-32767-1", {" 32768 -32768"}},
        {"A%=32767:B%=2:PRINT A%*B%;A%+B%;-A%-B%", {" 65534  32769 -32769"}},
        // Relations give -1 and 0; AND OR NOT work on 16-bit integers.
        {"PRINT 1<2;2<1;1.5=1.5;1<=1;2<>2;1.5>1;2>=3", {"-1  0 -1 -1  0 -1  0"}},
        {"PRINT 5 AND 3;5 OR 3;NOT 0;NOT -1;-1 AND 255;1.9 OR 0", {" 1  7 -1  0  255  1"}},
        {"PRINT 1>0 AND 2>1;NOT 1=2;3>2>1;-32768 OR 1", {"-1 -1  0 -32767"}},
        // Variables: single by default, % ! # marks, each type a variable of
        // its own; assignment converts.
        {"A=1/3:A%=5:A!=A*3:PRINT A;A%;A!", {" 1  5  1"}},
        {"B%=2.7:C%=-2.7:D%=32767.9:PRINT B%;C%;D%", {" 2 -2  32767"}},
        {"E#=1/3:F=E#*3:PRINT E#;F", {" .3333333432674408  1"}},
        {"LONGNAME=3:LO=LO+1:PRINT LONGNAME", {" 4"}},
        // Functions.
        {"PRINT INT(-1.5);INT(2.5);INT(-3);INT(1E10)", {"-2  2 -3  1E+10"}},
        {"PRINT ABS(-3.5);ABS(-32768);ABS(7)", {" 3.5  32768  7"}},
        {"PRINT SGN(-2.5);SGN(0);SGN(1E-20);SGN(-5)", {"-1  0  1 -1"}},
        {"PRINT SQR(2);SQR(16);SQR(1E-4)", {" 1.41421  4  .01"}},
        {"PRINT PEEK(65535)=PEEK(-1);PEEK(0);PEEK(30779.9)", {"-1  243  0"}},
        {"X=RND(0):PRINT X>0 AND X<1", {"-1"}},
        {"X=RND(6):PRINT X=INT(X) AND X>=1 AND X<=6", {"-1"}},
        // USR: the argument as an integer at 0x7921 (a RET at 0xA000 hands
        // it back); an address above 32767 may be a single or negative.
        {"POKE 40960,201:POKE 30862,0:POKE 30863,160", {}},
        {"PRINT USR(-2);USR(65535);USR(40000.7)", {"-2 -1 -25536"}},
        // The screen: a blank cell is 96, a printed letter its code.
        {"PRINT PEEK(28700);:PRINT \"A\";PEEK(28676)", {" 96 A 65"}},
        // IF with real comparisons and a comma for THEN.
        {"IF 1.5>1,PRINT \"Y\":ELSE PRINT \"N\"", {"Y"}},
        {"IF .5,PRINT \"T\" ELSE PRINT \"F\"", {"T"}},
        {"IF 1E-30<0 THEN PRINT \"T\" ELSE PRINT \"F\"", {"F"}},
        // Errors.
        {"PRINT 40000 AND 1", {"?OVERFLOW ERROR"}},
        {"PRINT 1 OR -32769", {"?OVERFLOW ERROR"}},
        {"PRINT 1/0", {"?DIVISION BY ZERO ERROR"}},
        {"PRINT 1E38*10", {"?OVERFLOW ERROR"}},
        {"PRINT SQR(-1)", {"?FUNCTION CODE ERROR"}},
        {"PRINT LOG(0)", {"?FUNCTION CODE ERROR"}},
        {"PRINT PEEK(70000)", {"?FUNCTION CODE ERROR"}},
        {"POKE 1,256", {"?FUNCTION CODE ERROR"}},
        {"A%=32768", {"?OVERFLOW ERROR"}},
        {"PRINT 1+", {"?SYNTAX ERROR"}},
        {"PRINT &H10", {"?SYNTAX ERROR"}},
        {"A$=1", {"?TYPE MISMATCH ERROR"}},
        {"A=\"X\"", {"?TYPE MISMATCH ERROR"}},
        {"PRINT 1E-30*1E-30", {" 0"}},
    });
}

TEST_F(RomNumbersTest, DoublesShowSixteenDigits)
{
    // (Rows of up to 31 characters: a number is not moved to the next row.)
    check(
        {
            // The examples: a double variable, # and D constants, and more
            // than seven digits making a constant a double.
            {"A#=1#/3:PRINT A#", {" .3333333333333333"}},
            {"PRINT 2#/3;1D16", {" .6666666666666667  1D+16"}},
            {"PRINT -1#/7;1D-3", {"-.1428571428571429  1D-03"}},
            {"PRINT 3D3;1.5D-1;-2D+2;.01#;.0099#", {" 3000  .15 -200  .01  9.9D-03"}},
            {"PRINT 12345678;1234567", {" 12345678  1.23457E+06"}},
            {"PRINT 1.2345678;1234567.1", {" 1.2345678  1234567.1"}},
            {"PRINT 9999999999999999#:PRINT 1D20/3", {" 9999999999999999", " 3.333333333333333D+19"}},
            {"PRINT .1#+.2#;1#-1D-16;1#+1D-17", {" .3  .9999999999999999  1"}},
            // The 16th digit rounds half up: x.5 exactly goes up.
            {"PRINT 2469135780246913#/2", {" 1234567890123457"}},
            // An operation with a double is done in double: an integer or a
            // single on the other side is widened first (a single's value
            // as it is), whichever side it is on.
            {"A%=7:B=.5:C#=1#/3:PRINT A%*C#:PRINT C#+B", {" 2.333333333333333", " .8333333333333333"}},
            {"PRINT B+C#;A%+B:PRINT A%-C#", {" .8333333333333333  7.5", " 6.666666666666667"}},
            {"PRINT .1#*3;.1*3#:PRINT 1D15*9.99", {" .3  .3000000044703484", " 9989999771118164"}},
            // Relations between doubles and with the other types.
            {"PRINT 1#/3=1/3;1#/3<1/3;2#=2;.1#=.1;.5#=.5;-1#<1D-30", {" 0 -1 -1  0 -1 -1"}},
            {"PRINT 1#+1D-16>1;1#+1D-16<>1;1D-20<1D-19", {"-1 -1 -1"}},
            // Assignment converts: a single widened keeps its value, a
            // double into a single rounds, into an integer truncates.
            {"A#=1/3:A=1#/3:A%=-2.9#:PRINT A#;A;A%", {" .3333333432674408  .333333 -2"}},
            {"A#=12345678:B#=A#*A#:C=B#:PRINT B#;C", {" 152415765279684  1.52416E+14"}},
            // Arrays of doubles; INT and ABS keep a double, SGN, the
            // functions and ^ work in single precision.
            {"DIM D#(2):D#(2)=-2#/3:PRINT D#(2);D#(1)", {"-.6666666666666667  0"}},
            {"PRINT ABS(D#(2));INT(D#(2))", {" .6666666666666667 -1"}},
            {"PRINT INT(1234567890.9#);INT(-3.5#)", {" 1234567890 -4"}},
            {"PRINT SGN(-2#);SQR(2#);2#^10;3# AND 5", {"-1  1.41421  1024  1"}},
            {"PRINT STR$(1#/3);LEN(STR$(-2#/3));VAL(\"1.5D2\")", {" .3333333333333333 18  150"}},
            {"PRINT 1D38*10", {"?OVERFLOW ERROR"}},
            {"PRINT 1#/0", {"?DIVISION BY ZERO ERROR"}},
            {"PRINT 1D39", {"?OVERFLOW ERROR"}},
            {"PRINT 1D-300;-1D-40", {" 0  0"}},
        },
        "150");
}

TEST_F(RomNumbersTest, DoubleProductsAndQuotientsAreExact)
{
    // Products and quotients of typed doubles against exact decimal
    // arithmetic on the host: each operand is written as num/den.
    struct Operand {
        const char* typed;
        Wide num, den;
    };
    const Operand operands[][2] = {
        {{"12345678#", 12345678, 1}, {"87654321#", 87654321, 1}},
        {{"99999999#", 99999999, 1}, {"99999999#", 99999999, 1}},
        {{"1234.5678#", 12345678, 10000}, {"8765.4321#", 87654321, 10000}},
        {{"-3.75#", -375, 100}, {"1.0625#", 10625, 10000}},
        {{"22#", 22, 1}, {"7", 7, 1}},
        {{"355#", 355, 1}, {"113#", 113, 1}},
        {{"1#", 1, 1}, {"98765.4321#", 987654321, 10000}},
        {{"2.718281828459045", Wide{2718281828459045}, Wide{1000000000000000}}, {"3", 3, 1}},
        {{"1D10", Wide{10000000000}, 1}, {"3#", 3, 1}},
        {{"4D-10", 4, Wide{10000000000}}, {"7#", 7, 1}},
    };
    std::vector<std::string> typed, expected;
    for (const auto& pair : operands) {
        const Operand &x = pair[0], &y = pair[1];
        typed.push_back(std::string("PRINT ") + x.typed + "*" + y.typed);
        expected.push_back(double_text(x.num * y.num, x.den * y.den));
        typed.push_back(std::string("PRINT ") + x.typed + "/" + y.typed);
        expected.push_back(double_text(x.num * y.den, x.den * y.num));
    }
    std::vector<Shown> cases;
    for (size_t i = 0; i < typed.size(); ++i) cases.push_back({typed[i].c_str(), {expected[i]}});
    check(cases, "60");
}

TEST_F(RomNumbersTest, TranscendentalFunctionsAgreeWithTheHostToSixDigits)
{
    struct Function {
        const char* typed;
        double value;
    };
    const Function functions[] = {
        {"SIN(1)", std::sin(1.0)},      {"SIN(-2.5)", std::sin(-2.5)},  {"COS(1)", std::cos(1.0)},
        {"COS(2.5)", std::cos(2.5)},      {"TAN(.3)", std::tan(.3)},      {"TAN(1)", std::tan(1.0)},
        {"ATN(1)", std::atan(1.0)},     {"ATN(-20)", std::atan(-20.0)}, {"EXP(1)", std::exp(1.0)},
        {"EXP(-3.2)", std::exp(-3.2)},  {"LOG(10)", std::log(10.0)},    {"LOG(.5)", std::log(.5)},
        {"2^.5", std::pow(2.0, .5)},    {"3^2.1", std::pow(3.0, 2.1)},  {"SQR(3)", std::sqrt(3.0)},
    };
    std::vector<Shown> cases;
    std::vector<std::string> expected;
    for (const Function& f : functions) expected.push_back(basic_number(f.value));
    for (size_t i = 0; i < std::size(functions); ++i)
        cases.push_back({nullptr, {expected[i]}});
    std::vector<std::string> typed;
    for (const Function& f : functions) typed.push_back(std::string("PRINT ") + f.typed);
    for (size_t i = 0; i < cases.size(); ++i) cases[i].typed = typed[i].c_str();
    check(cases);
}

TEST_F(RomNumbersTest, ForLoopsStepThroughRealsAndIntegers)
{
    check({
        {"FOR X=0 TO 1 STEP .25:PRINT X;:NEXT", {" 0  .25  .5  .75  1"}},
        {"FOR X=1 TO 0 STEP -.5:PRINT X;:NEXT X", {" 1  .5  0"}},
        {"FOR I%=1 TO 3:PRINT I%;:NEXT I%:PRINT I%", {" 1  2  3  4"}},
        {"FOR I=1 TO 2:FOR J=1 TO 2:PRINT I*10+J;:NEXT J,I", {" 11  12  21  22"}},
        {"FOR I=1 TO 2:FOR J=1 TO 2:PRINT J;:NEXT:NEXT:PRINT I", {" 1  2  1  2  3"}},
        {"FOR I=1 TO 0:PRINT \"ONCE\";:NEXT", {"ONCE"}},
        {"FOR X=0 TO 1 STEP .1:N=N+1:NEXT:PRINT N;X", {" 10  1"}},
        {"NEXT", {"?NEXT WITHOUT FOR ERROR"}},
    });
}

TEST_F(RomNumbersTest, InputReadsNumbersAndAsksAgain)
{
    run({"--frames", "50", "--type", "NEW\n10 INPUT \"N\";A,B%\n20 PRINT A;B%;A*B%\n30 INPUT C\n40 PRINT C\nCLS\nRUN\n",
         "--frames", "10", "--type", "1.5E1X\n", "--frames", "5", "--type", "1.5E1\n", "--frames", "5", "--type",
         " -3.7 \n", "--frames", "5", "--type", "\n", "--frames", "10", "--screen-text", "-"});
    EXPECT_EQ(joined(after("RUN")), joined({"N? 1.5E1X", "?REDO", "N? 1.5E1", "??  -3.7", " 15 -3 -45", "?", " 0"}));
}

TEST_F(RomNumbersTest, InputIntoADoubleKeepsEveryDigit)
{
    run({"--frames", "50", "--type", "NEW\n10 INPUT A#,B\n20 PRINT A#:PRINT B\nCLS\nRUN\n", "--frames", "10",
         "--type", "0.1,1.23456789\n", "--frames", "100", "--screen-text", "-"});
    EXPECT_EQ(joined(after("RUN")), joined({"? 0.1,1.23456789", " .1", " 1.23457"}));
}

#endif // TALLIX_PROGRAM
