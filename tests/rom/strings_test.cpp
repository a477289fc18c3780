// The string engine of our BASIC ROM, each routine called on its own on the
// processor with a small BASIC memory laid out by hand (program text,
// variables in the machine's layout, string space under the top of memory):
// string space and temporaries, literals, assignment, + and the comparisons,
// the string functions with their edge cases and errors, and the garbage
// collector moving live strings and leaving everything else alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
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

// System variables, at the places programs know them.
constexpr uint16_t rstvec = 0x7800, strbot = 0x78A0, txttab = 0x78A4, valtype = 0x78AF, memtop = 0x78B1;
constexpr uint16_t vartab = 0x78F9, arytab = 0x78FB, fretop = 0x78FD, faclo = 0x7921;
constexpr uint16_t inbuf = 0x79E8;
constexpr int ntemp = 8;

// The memory every test starts from: a program line holding literals, two
// empty variable areas, 100 bytes of string space under 0x9000.
constexpr uint16_t program = 0x7AE9, variables = 0x7B40, top = 0x9000, space = 100;
constexpr uint16_t scratch = 0xA000; // text the tests hand in, outside string space
constexpr uint16_t sentinel = 0xFFF0;

class StringsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { symbols = read_symbols(); }

    void SetUp() override
    {
        ASSERT_FALSE(symbols.empty()) << "no symbols in " << TALLIX_ROM_SYMBOLS_FILE;
        test_power_on(machine, tested_rom());
        // The RST vectors the ROM copies to RAM when it starts.
        for (unsigned i = 0; i < sym("ramvec_end") - sym("ramvec"); ++i)
            board.memory[rstvec + i] = tested_rom()[sym("ramvec") + i];
        poke_word(memtop, top);
        poke_word(strbot, top - space);
        poke_word(txttab, program);
        poke_word(vartab, variables);
        poke_word(arytab, variables);
        poke_word(fretop, variables);
        ASSERT_EQ(call("str_init"), "");
    }

    static unsigned sym(const char* name)
    {
        const auto it = symbols.find(name);
        EXPECT_NE(it, symbols.end()) << name;
        return it == symbols.end() ? 0 : it->second;
    }

    // Calls the routine with the stack under string space, as the machine
    // has it, and runs until it returns or reaches an error entry: "" for a
    // return, otherwise the entry's name.
    std::string call(const char* routine)
    {
        static const char* const errors[] = {"tmerr", "fcerr", "lserr", "oserr", "sterr", "omerr", "overr", "snerr"};
        Z80State& cpu = board.cpu;
        const uint16_t sp = static_cast<uint16_t>(peek_word(strbot) - 2);
        cpu.regs.word[6] = sp;
        poke_word(sp, sentinel);
        cpu.pc = static_cast<uint16_t>(sym(routine));
        for (long steps = 0; steps < 2'000'000; ++steps) {
            if (cpu.pc == sentinel) {
                EXPECT_EQ(cpu.regs.word[6], sp + 2) << routine << " left the stack unbalanced";
                return "";
            }
            for (const char* e : errors)
                if (cpu.pc == sym(e)) return e;
            z80emulate(&cpu, 0, &machine);
        }
        return "ran away";
    }

    uint16_t peek_word(uint16_t a) const { return vz_peek_word(board, a); }
    void poke_word(uint16_t a, uint16_t v) { vz_poke_word(board, a, v); }
    uint8_t& mem(uint16_t a) { return board.memory[a]; }
    uint16_t& reg(int i) { return board.cpu.regs.word[i]; } // 0 BC, 1 DE, 2 HL
    uint8_t a() const { return board.cpu.regs.byte[7]; }
    void set_a(uint8_t v) { board.cpu.regs.byte[7] = v; }

    void put_text(uint16_t at, const std::string& text, bool zero = true)
    {
        for (size_t i = 0; i < text.size(); ++i) mem(static_cast<uint16_t>(at + i)) = static_cast<uint8_t>(text[i]);
        if (zero) mem(static_cast<uint16_t>(at + text.size())) = 0;
    }
    std::string text_at(uint16_t at, size_t length) const
    {
        std::string s;
        for (size_t i = 0; i < length; ++i) s += static_cast<char>(board.memory[static_cast<uint16_t>(at + i)]);
        return s;
    }
    std::string string_of(uint16_t descriptor) const
    {
        return text_at(peek_word(static_cast<uint16_t>(descriptor + 1)), board.memory[descriptor]);
    }
    uint16_t fac_descriptor() const { return peek_word(faclo); }
    std::string fac_string()
    {
        EXPECT_EQ(mem(valtype), 3);
        return string_of(fac_descriptor());
    }
    // The FAC's number, an integer or a single.
    double fac_number()
    {
        if (mem(valtype) == 2) return static_cast<int16_t>(peek_word(faclo));
        EXPECT_EQ(mem(valtype), 4);
        const int exponent = mem(faclo + 3);
        if (exponent == 0) return 0;
        const uint32_t mantissa = mem(faclo) | mem(faclo + 1) << 8 | (mem(faclo + 2) | 0x80) << 16;
        const double v = std::ldexp(static_cast<double>(mantissa), exponent - 128 - 24);
        return (mem(faclo + 2) & 0x80) ? -v : v;
    }
    int fac_int()
    {
        EXPECT_EQ(mem(valtype), 2);
        return static_cast<int16_t>(peek_word(faclo));
    }
    void set_int(int v)
    {
        poke_word(faclo, static_cast<uint16_t>(v));
        mem(valtype) = 2;
    }
    // The string engine's own bookkeeping, wherever the ROM keeps it.
    int temporaries() const
    {
        return (vz_peek_word(board, static_cast<uint16_t>(sym("TMPPTR"))) - static_cast<int>(sym("TMPDESC"))) / 3;
    }
    uint16_t free_pointer() const { return vz_peek_word(board, static_cast<uint16_t>(sym("STRFRE"))); }

    // A new string in string space, as a temporary in the FAC (str_new).
    void make(const std::string& text)
    {
        put_text(scratch, text);
        reg(2) = scratch;
        set_a(static_cast<uint8_t>(text.size()));
        ASSERT_EQ(call("str_new"), "") << text;
        ASSERT_EQ(fac_string(), text);
    }
    // A temporary pointing at text outside string space (str_scan).
    void outside(uint16_t at, const std::string& text)
    {
        put_text(at, text);
        reg(2) = at;
        reg(0) = 0;
        ASSERT_EQ(call("str_scan"), "");
    }
    // The FAC's string stored into the descriptor at `descriptor`.
    void assign(uint16_t descriptor)
    {
        reg(1) = descriptor;
        ASSERT_EQ(call("str_assign"), "");
    }

    // Variables in the machine's layout; each returns its value's address.
    uint16_t add_simple(uint8_t type, char first, char second = 0)
    {
        const uint16_t at = peek_word(arytab);
        mem(at) = type;
        mem(at + 1) = static_cast<uint8_t>(second);
        mem(at + 2) = static_cast<uint8_t>(first);
        for (int i = 0; i < type; ++i) mem(static_cast<uint16_t>(at + 3 + i)) = 0;
        poke_word(arytab, static_cast<uint16_t>(at + 3 + type));
        poke_word(fretop, static_cast<uint16_t>(at + 3 + type));
        return static_cast<uint16_t>(at + 3);
    }
    // A one-dimensional array of n elements; returns the first element's address.
    uint16_t add_array(uint8_t type, char first, int n)
    {
        const uint16_t at = peek_word(fretop);
        const int size = 1 + 2 + n * type;
        mem(at) = type;
        mem(at + 1) = 0;
        mem(at + 2) = static_cast<uint8_t>(first);
        poke_word(static_cast<uint16_t>(at + 3), static_cast<uint16_t>(size));
        mem(at + 5) = 1;
        poke_word(static_cast<uint16_t>(at + 6), static_cast<uint16_t>(n));
        for (int i = 0; i < n * type; ++i) mem(static_cast<uint16_t>(at + 8 + i)) = 0;
        poke_word(fretop, static_cast<uint16_t>(at + 5 + size));
        return static_cast<uint16_t>(at + 8);
    }

    static std::map<std::string, unsigned> symbols;
    std::unique_ptr<VzMachine> owned = test_machine();
    VzMachine& machine = *owned;
    VzContext& board = machine.board;
};

std::map<std::string, unsigned> StringsTest::symbols;

} // namespace

TEST_F(StringsTest, SpaceIsGivenOutFromTheTopAndTemporariesStack)
{
    EXPECT_EQ(free_pointer(), top);
    EXPECT_EQ(temporaries(), 0);

    set_a(5);
    reg(0) = 0x1234;
    reg(2) = 0x5678;
    ASSERT_EQ(call("str_alloc"), "");
    EXPECT_EQ(reg(1), top - 5);
    EXPECT_EQ(free_pointer(), top - 5);
    EXPECT_EQ(a(), 5);
    EXPECT_EQ(reg(0), 0x1234) << "BC kept";
    EXPECT_EQ(reg(2), 0x5678) << "HL kept";

    // Freeing the top temporary whose text was the last given out gives
    // the room back; one below the top is only emptied.
    make("ABC");
    const uint16_t first = fac_descriptor();
    make("DEFG");
    const uint16_t second = fac_descriptor();
    EXPECT_EQ(temporaries(), 2);
    EXPECT_EQ(free_pointer(), top - 12);
    reg(2) = first;
    ASSERT_EQ(call("str_free"), "");
    EXPECT_EQ(a(), 3);
    EXPECT_EQ(text_at(reg(1), 3), "ABC") << "the text is still readable";
    EXPECT_EQ(mem(first), 0) << "emptied in place";
    EXPECT_EQ(temporaries(), 2);
    EXPECT_EQ(free_pointer(), top - 12);
    reg(2) = second;
    ASSERT_EQ(call("str_free"), "");
    EXPECT_EQ(temporaries(), 1);
    EXPECT_EQ(free_pointer(), top - 8);

    ASSERT_EQ(call("str_free_temps"), "");
    EXPECT_EQ(temporaries(), 0);

    // Eight temporaries at once, and the ninth is one too many.
    for (int i = 0; i < ntemp; ++i) outside(scratch, "X");
    EXPECT_EQ(temporaries(), ntemp);
    put_text(scratch, "X");
    reg(2) = scratch;
    reg(0) = 0;
    EXPECT_EQ(call("str_scan"), "sterr");
}

TEST_F(StringsTest, LiteralsPointIntoTheText)
{
    struct Case {
        const char* text;
        const char* value;
        int after; // where HL ends, from the opening quote
    } cases[] = {
        {"\"HELLO\":", "HELLO", 7},
        {"\"\"+", "", 2},
        {"\"A:B,C\"", "A:B,C", 7},
        {"\"NO END", "NO END", 7}, // HL on the line's 0
        {"\"\x80\xC1\"", "\x80\xC1", 4},
    };
    for (const Case& c : cases) {
        put_text(program, c.text);
        reg(2) = program;
        ASSERT_EQ(call("str_literal"), "") << c.text;
        EXPECT_EQ(fac_string(), c.value) << c.text;
        EXPECT_EQ(peek_word(fac_descriptor() + 1), program + 1) << c.text;
        EXPECT_EQ(reg(2), program + c.after) << c.text;
        EXPECT_EQ(free_pointer(), top) << "no string space used";
    }

    // Unquoted items end at either of two characters, or the line's end.
    put_text(inbuf, "JOHN SMITH,42:X");
    reg(2) = inbuf;
    reg(0) = ',' << 8 | ':';
    ASSERT_EQ(call("str_scan"), "");
    EXPECT_EQ(fac_string(), "JOHN SMITH");
    EXPECT_EQ(reg(2), inbuf + 10);

    // A text longer than any string.
    put_text(scratch, "\"" + std::string(256, 'A') + "\"");
    reg(2) = scratch;
    EXPECT_EQ(call("str_literal"), "lserr");
}

TEST_F(StringsTest, AssignmentCopiesOnlyWhatCouldChange)
{
    const uint16_t a = add_simple(3, 'A'), b = add_simple(3, 'B');

    // A literal in the program: the variable points at it.
    put_text(program, "\"PROG\"");
    reg(2) = program;
    ASSERT_EQ(call("str_literal"), "");
    assign(a);
    EXPECT_EQ(peek_word(a + 1), program + 1);
    EXPECT_EQ(string_of(a), "PROG");
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(free_pointer(), top);

    // A temporary's text in string space is handed over, not copied.
    make("BUILT");
    assign(b);
    EXPECT_EQ(peek_word(b + 1), top - 5);
    EXPECT_EQ(free_pointer(), top - 5);
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(string_of(b), "BUILT");

    // Text in the input buffer (or a typed line) is copied, and so is
    // another variable's text: no two variables share one.
    outside(inbuf, "TYPED");
    assign(a);
    EXPECT_EQ(peek_word(a + 1), top - 10);
    put_text(inbuf, "XXXXX");
    EXPECT_EQ(string_of(a), "TYPED");
    EXPECT_EQ(temporaries(), 0);
    poke_word(faclo, b);
    mem(valtype) = 3;
    assign(a);
    EXPECT_EQ(string_of(a), "BUILT");
    EXPECT_EQ(peek_word(a + 1), top - 15);
    EXPECT_EQ(string_of(b), "BUILT");

    set_int(7);
    reg(1) = a;
    EXPECT_EQ(call("str_assign"), "tmerr");
}

TEST_F(StringsTest, ConcatenationJoinsAndFreesItsOperands)
{
    poke_word(strbot, top - 600);
    const uint16_t v = add_simple(3, 'V');
    struct Case {
        std::string left, right;
    } cases[] = {
        {"AB", "CD"}, {"", "X"}, {"X", ""}, {"", ""}, {std::string(200, 'L'), std::string(55, 'R')},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(call("str_init"), "");
        // The left one a variable, the right one a temporary.
        make(c.left);
        assign(v);
        make(c.right);
        reg(1) = v;
        ASSERT_EQ(call("str_concat"), "") << c.left << "+" << c.right;
        EXPECT_EQ(fac_string(), c.left + c.right);
        EXPECT_EQ(temporaries(), 1) << "the right one freed, the result made";
        EXPECT_EQ(string_of(v), c.left) << "the left one left alone";
    }
    // Two temporaries: both freed, one left for the result.
    ASSERT_EQ(call("str_init"), "");
    make("ONE");
    const uint16_t left = fac_descriptor();
    make("TWO");
    reg(1) = left;
    ASSERT_EQ(call("str_concat"), "");
    EXPECT_EQ(fac_string(), "ONETWO");
    EXPECT_EQ(temporaries(), 1);

    ASSERT_EQ(call("str_init"), "");
    make(std::string(200, 'L'));
    assign(v);
    make(std::string(56, 'R'));
    reg(1) = v;
    EXPECT_EQ(call("str_concat"), "lserr");
    set_int(1);
    reg(1) = v;
    EXPECT_EQ(call("str_concat"), "tmerr");
}

TEST_F(StringsTest, ComparisonGoesByCharacterCodesShorterFirst)
{
    const uint16_t v = add_simple(3, 'V');
    struct Case {
        std::string left, right;
        int result;
    } cases[] = {
        {"A", "B", -1},  {"B", "A", 1},     {"AB", "AB", 0}, {"AB", "ABC", -1}, {"ABC", "AB", 1},
        {"", "", 0},     {"", "A", -1},     {"A", "", 1},    {"a", "Z", 1},     {"\x80", "A", 1},
        {"ABD", "ABC", 1}, {"1", "10", -1}, {" ", "", 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(call("str_init"), "");
        make(c.left);
        assign(v);
        make(c.right);
        reg(1) = v;
        ASSERT_EQ(call("str_compare"), "") << c.left << " vs " << c.right;
        EXPECT_EQ(static_cast<int8_t>(a()), c.result) << c.left << " vs " << c.right;
        const uint8_t f = board.cpu.regs.byte[6];
        EXPECT_EQ((f & 0x40) != 0, c.result == 0) << "Z flag";
        EXPECT_EQ((f & 0x80) != 0, c.result < 0) << "S flag";
        EXPECT_EQ(temporaries(), 0);
        EXPECT_EQ(free_pointer(), top - c.left.size()) << "the right one's room given back";
    }
}

TEST_F(StringsTest, SlicingFunctionsClipToTheString)
{
    struct Case {
        const char* routine;
        int a, c; // A and C as the interpreter passes them
        const char* result;
    } cases[] = {
        {"str_left", 2, 0, "HE"},    {"str_left", 0, 0, ""},    {"str_left", 5, 0, "HELLO"},  {"str_left", 255, 0, "HELLO"},
        {"str_right", 2, 0, "LO"},   {"str_right", 0, 0, ""},   {"str_right", 9, 0, "HELLO"}, {"str_mid", 2, 3, "ELL"},
        {"str_mid", 2, 255, "ELLO"}, {"str_mid", 5, 9, "O"},    {"str_mid", 6, 255, ""},      {"str_mid", 200, 1, ""},
        {"str_mid", 1, 0, ""},       {"str_mid", 1, 255, "HELLO"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(call("str_init"), "");
        make("HELLO");
        reg(1) = fac_descriptor();
        set_a(static_cast<uint8_t>(c.a));
        reg(0) = static_cast<uint16_t>(c.c);
        ASSERT_EQ(call(c.routine), "") << c.routine << " " << c.a << "," << c.c;
        EXPECT_EQ(fac_string(), c.result) << c.routine << " " << c.a << "," << c.c;
        EXPECT_EQ(temporaries(), 1) << "the argument freed";
    }
    // A string at the length limit.
    ASSERT_EQ(call("str_init"), "");
    poke_word(strbot, top - 600);
    make(std::string(254, 'Q') + "Z");
    reg(1) = fac_descriptor();
    set_a(0);
    ASSERT_EQ(call("str_right"), "");
    EXPECT_EQ(fac_string(), "");
    make(std::string(254, 'Q') + "Z");
    reg(1) = fac_descriptor();
    set_a(1);
    ASSERT_EQ(call("str_right"), "");
    EXPECT_EQ(fac_string(), "Z");

    make("HELLO");
    reg(1) = fac_descriptor();
    set_a(0);
    reg(0) = 1;
    EXPECT_EQ(call("str_mid"), "fcerr") << "MID$ counts from 1";
}

TEST_F(StringsTest, CharacterAndLengthFunctions)
{
    make("HELLO");
    ASSERT_EQ(call("str_len"), "");
    EXPECT_EQ(fac_int(), 5);
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(free_pointer(), top) << "the argument's room given back";

    make("\xC1Z");
    ASSERT_EQ(call("str_asc"), "");
    EXPECT_EQ(fac_int(), 0xC1);
    make("");
    EXPECT_EQ(call("str_asc"), "fcerr");
    make("");
    ASSERT_EQ(call("str_len"), "");
    EXPECT_EQ(fac_int(), 0);

    for (int code : {65, 0, 128, 255}) {
        set_int(code);
        ASSERT_EQ(call("str_chr"), "") << code;
        EXPECT_EQ(fac_string(), std::string(1, static_cast<char>(code)));
    }
    set_int(256);
    EXPECT_EQ(call("str_chr"), "fcerr");
    set_int(-1);
    EXPECT_EQ(call("str_chr"), "fcerr");
    make("A");
    EXPECT_EQ(call("str_chr"), "tmerr");
    set_int(3);
    EXPECT_EQ(call("str_len"), "tmerr");
}

TEST_F(StringsTest, StrAndValConvertAsPrintAndInputDo)
{
    struct Num {
        uint32_t single; // 0 = the integer below
        int integer;
        const char* text;
    } numbers[] = {
        {0, 5, " 5"}, {0, -17, "-17"}, {0, 0, " 0"}, {0x82A00000, 0, "-2.5"}, {0x7F2AAAAB, 0, " .333333"}, {0x94742400, 0, " 1E+06"},
    };
    for (const Num& n : numbers) {
        if (n.single) {
            for (int i = 0; i < 4; ++i) mem(static_cast<uint16_t>(faclo + i)) = static_cast<uint8_t>(n.single >> (8 * i));
            mem(valtype) = 4;
        } else {
            set_int(n.integer);
        }
        ASSERT_EQ(call("str_str"), "") << n.text;
        EXPECT_EQ(fac_string(), n.text);
    }
    make("X");
    EXPECT_EQ(call("str_str"), "tmerr");

    struct Val {
        const char* text;
        int value;
    } values[] = {
        {"12", 12}, {"  12", 12}, {"-7", -7}, {"+3", 3}, {"12AB", 12}, {"", 0}, {"ABC", 0}, {"1E", 1}, {"3,4", 3},
    };
    for (const Val& v : values) {
        // Each text sits right under another string, whose first byte must
        // stay as it is while the number is read.
        ASSERT_EQ(call("str_init"), "");
        const uint16_t keep = add_simple(3, 'K');
        make("9");
        assign(keep);
        make(v.text);
        ASSERT_EQ(call("str_val"), "") << v.text;
        EXPECT_EQ(fac_number(), v.value) << v.text;
        EXPECT_EQ(string_of(keep), "9");
        poke_word(arytab, variables);
        poke_word(fretop, variables);
    }
    // A fraction comes back as a single: -350 is 00 00 AF 89.
    make("-3.5E2");
    ASSERT_EQ(call("str_val"), "");
    EXPECT_EQ(mem(valtype), 4);
    EXPECT_EQ(peek_word(faclo + 2), 0x89AF);
    // Too large a number is an error, and the string and what follows it
    // are untouched.
    put_text(program, "\"1E99\"");
    reg(2) = program;
    ASSERT_EQ(call("str_literal"), "");
    EXPECT_EQ(call("str_val"), "overr");
    EXPECT_EQ(text_at(program, 7), std::string("\"1E99\"\0", 7));
}

TEST_F(StringsTest, FreeReportsMemoryAndStringSpace)
{
    // FRE(0): from the end of the arrays to the stack.
    poke_word(fretop, 0x8000);
    set_int(0);
    ASSERT_EQ(call("str_fre"), "");
    const int stack_at_call = peek_word(strbot) - 2; // under the return address
    EXPECT_EQ(fac_int(), stack_at_call - 0x8000);

    // Over 32767 it is a single: 0.1hhhhhhh llllllll x 2^16.
    poke_word(fretop, 0x0F00);
    ASSERT_EQ(call("str_fre"), "");
    ASSERT_EQ(mem(valtype), 4);
    const uint32_t f = board.memory[faclo] | board.memory[faclo + 1] << 8 | board.memory[faclo + 2] << 16 |
                       static_cast<uint32_t>(board.memory[faclo + 3]) << 24;
    const uint32_t n = static_cast<uint32_t>(stack_at_call - 0x0F00);
    EXPECT_EQ(f, 0x90000000u | (n & 0x7FFF) << 8) << std::hex << f;
    poke_word(fretop, variables);

    // FRE(""): the free string space once the garbage is gone.
    const uint16_t v = add_simple(3, 'V');
    for (const char* s : {"GARBAGE", "MORE", "KEPT"}) {
        make(s);
        assign(v);
    }
    EXPECT_EQ(free_pointer(), top - 15);
    put_text(program, "\"\"");
    reg(2) = program;
    ASSERT_EQ(call("str_literal"), "");
    ASSERT_EQ(call("str_fre"), "");
    EXPECT_EQ(fac_int(), space - 4);
    EXPECT_EQ(free_pointer(), top - 4);
    EXPECT_EQ(string_of(v), "KEPT");
    EXPECT_EQ(temporaries(), 0);
}

// Variables, an array and a temporary hold strings among garbage; an
// allocation that only fits after collecting must leave every live string
// with its contents, packed at the top, and leave texts outside string
// space where they were.
TEST_F(StringsTest, GarbageCollectionKeepsEveryLiveString)
{
    const uint16_t a = add_simple(3, 'A');
    const uint16_t n = add_simple(4, 'N'); // a number between them
    const uint16_t b = add_simple(3, 'B', '2');
    const uint16_t c = add_simple(3, 'C');
    const uint16_t arr = add_array(3, 'S', 4);
    const uint16_t nums = add_array(2, 'I', 3);
    for (int i = 0; i < 4; ++i) mem(static_cast<uint16_t>(n + i)) = static_cast<uint8_t>(0x80 + i);
    for (int i = 0; i < 6; ++i) mem(static_cast<uint16_t>(nums + i)) = static_cast<uint8_t>(0xA0 + i);

    put_text(program, "\"PROGRAM TEXT\"");
    reg(2) = program;
    ASSERT_EQ(call("str_literal"), "");
    assign(c);

    // Fill the space: live strings between dropped ones.
    make("DROP1");
    make("ALPHA");
    assign(a);
    make("DROPPED2");
    make("ELEMENT0");
    assign(arr);
    make("DROP3");
    make("BRAVO2");
    assign(b);
    make("ELEM3");
    assign(static_cast<uint16_t>(arr + 9));
    make("Z");
    assign(static_cast<uint16_t>(arr + 9)); // the old ELEM3 becomes garbage
    make("DROPPED04");
    ASSERT_EQ(call("str_free_temps"), ""); // the end of a statement
    ASSERT_EQ(temporaries(), 0);
    make("TEMPORARY"); // live when the collection runs
    const uint16_t temp = fac_descriptor();
    const int live = 5 + 8 + 6 + 1 + 9, want = 45;
    ASSERT_LT(free_pointer() - (top - space), want) << "it does not fit before collecting";

    set_a(want);
    ASSERT_EQ(call("str_alloc"), "");
    EXPECT_EQ(reg(1), top - live - want);
    EXPECT_EQ(free_pointer(), top - live - want);

    EXPECT_EQ(string_of(a), "ALPHA");
    EXPECT_EQ(string_of(b), "BRAVO2");
    EXPECT_EQ(string_of(arr), "ELEMENT0");
    EXPECT_EQ(mem(arr + 3), 0) << "empty elements stay empty";
    EXPECT_EQ(string_of(static_cast<uint16_t>(arr + 9)), "Z");
    EXPECT_EQ(string_of(temp), "TEMPORARY");
    EXPECT_EQ(string_of(c), "PROGRAM TEXT");
    EXPECT_EQ(peek_word(c + 1), program + 1) << "program text is not moved";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mem(static_cast<uint16_t>(n + i)), 0x80 + i) << "numbers untouched";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mem(static_cast<uint16_t>(nums + i)), 0xA0 + i) << "numbers untouched";
    // Packed: every live text lies in the top `live` bytes.
    for (uint16_t d : {a, b, arr, static_cast<uint16_t>(arr + 9), temp}) {
        EXPECT_GE(peek_word(d + 1), top - live);
        EXPECT_LE(peek_word(d + 1) + mem(d), top);
    }

    // Still short after collecting: the error, with the strings intact.
    set_a(static_cast<uint8_t>(space - live + 1)); // (the room above is garbage by now)
    EXPECT_EQ(call("str_alloc"), "oserr");
    EXPECT_EQ(string_of(a), "ALPHA");
    EXPECT_EQ(string_of(temp), "TEMPORARY");
}

// Two descriptors of one text both follow it when it moves: the collector
// does not count on every text having a single owner.
TEST_F(StringsTest, GarbageCollectionMovesASharedTextOnce)
{
    const uint16_t a = add_simple(3, 'A'), b = add_simple(3, 'B');
    make("LOW");
    assign(a);
    make("GONE");
    assign(b);
    make("SHARED");
    assign(b);
    // A temporary pointing at B's text.
    reg(1) = peek_word(b + 1);
    set_a(6);
    ASSERT_EQ(call("str_temp"), "");
    const uint16_t temp = fac_descriptor();
    ASSERT_EQ(call("str_gc"), "");
    EXPECT_EQ(string_of(a), "LOW");
    EXPECT_EQ(string_of(b), "SHARED");
    EXPECT_EQ(peek_word(temp + 1), peek_word(b + 1));
    EXPECT_EQ(free_pointer(), top - 9);
}
