// What the commands read from their statements (names.asm), through the
// jump table: CSI's quoted name into FNAM, padded or cut to 8, and where it
// leaves HL; HEX's four hex digits; their refusals.
#include <gtest/gtest.h>

#include <string>

#include "dos_machine.h"

// Puts statement text into the machine's RAM, calls CSI or HEX on it with HL at its start, and
// compares FNAM, HL, A, DE and carry on return. Refused names take another road: they run through
// BASIC's USR.
class DosNamesTest : public DosMachine {
protected:
    // The refusal test's machine code holds this address as bytes (21 00 91), so the two must
    // change together.
    static constexpr uint16_t text_at = 0x9100;
    // The 0 after the text ends it as a BASIC line ends: the unclosed "OPEN case stops there, with
    // HL at offset 5.
    void put(const std::string& text)
    {
        std::memcpy(board.memory + text_at, text.data(), text.size());
        board.memory[text_at + text.size()] = 0;
    }
    std::string fnam() const
    {
        std::string s;
        for (int i = 0; i < 8; ++i) s += char(field(dos_field::fnam + i));
        return s;
    }
};

TEST_F(DosNamesTest, CsiCopiesTheQuotedNameIntoFnam)
{
    struct Case {
        const char* text;
        const char* name;
        int after; // HL's offset in the text on return
    };
    // HL passes the closing quote even when the name is cut: 12 characters and 2 quotes give 14,
    // though FNAM keeps 8. A ':' inside the quotes belongs to the name.
    const Case cases[] = {
        {"\"GAME\"", "GAME    ", 6},
        {"  \"GAME\":PRINT", "GAME    ", 8},
        {"\"A.B-C/D\",7000", "A.B-C/D ", 9},
        {"\"TWELVE CHARS\"", "TWELVE C", 14},
        {"\"12345678\"", "12345678", 10},
        {"\"A:B\"", "A:B     ", 5},
        {"\"OPEN", "OPEN    ", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        put(c.text);
        const DosRegs r = call_dos(CSI, {0, 0, 0, text_at});
        EXPECT_EQ(fnam(), c.name);
        EXPECT_EQ(r.hl, text_at + c.after);
        EXPECT_EQ(r.a(), board.memory[r.hl]) << "A = the character there";
    }
}

TEST_F(DosNamesTest, CsiRefusesWhatIsNoName)
{
    for (const char* text : {"GAME", "\"\"", "\"", ""}) {
        SCOPED_TRACE(text);
        put(text);
        // ld hl,9100h: call 401Dh: ret
        const uint8_t code[] = {0x21, 0x00, 0x91, 0xCD, 0x1D, 0x40, 0xC9};
        // A refusal ends in BASIC's error message, not in a return, so call_dos would wait for a
        // HALT that never comes. USR's address is poked low byte first: 0, then 144 (0x90), for
        // 0x9000.
        std::memcpy(board.memory + 0x9000, code, sizeof code);
        command("POKE 30862,0:POKE 30863,144\nCLS\nX=USR(0)\n");
        EXPECT_EQ(after("X=USR(0)"), std::vector<std::string>{"?SYNTAX ERROR"}) << screen();
    }
}

TEST_F(DosNamesTest, HexReadsFourDigits)
{
    struct Case {
        const char* text;
        uint16_t value;
        bool bad;
    };
    // The bad digits include the neighbours of the valid ranges: ':' follows '9', '@' precedes
    // 'A', 'G' follows 'F'.
    const Case cases[] = {{"C000", 0xC000, false}, {"7AE9", 0x7AE9, false}, {"FFFF", 0xFFFF, false},
                          {"0000,", 0x0000, false}, {"12G4", 0, true},     {"7a00", 0, true},
                          {"12 4", 0, true},       {"@000", 0, true},      {"9:00", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        put(c.text);
        const DosRegs r = call_dos(HEX, {0, 0, 0, text_at});
        EXPECT_EQ(r.carry(), c.bad);
        if (!c.bad) {
            EXPECT_EQ(r.de, c.value);
        }
        // HL moves past all four characters even when one of them was refused.
        EXPECT_EQ(r.hl, text_at + 4);
    }
}
