// The paced build of Tallix BASIC: the table of cycles in the ROM's source is
// what each pacing point costs, each kind of work passes its own pacing
// point, and the two builds give the same results, the paced one later.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../common/quiet_host.h"
#include "../common/test_machine.h"
#include "rom_symbols.h"
#include "tallix_rom.h"
#include "z80emu.h"

namespace {

// The machine these tests run, powered on afresh by each.
const std::unique_ptr<VzMachine> owned = test_machine();
VzMachine& machine = *owned;
VzContext& board = machine.board;
QuietHost host;

// Runs the processor from its PC until it reaches `until`; the cycles taken.
long run_until(uint16_t until)
{
    long cycles = 0;
    for (int steps = 0; steps < 1'000'000 && board.cpu.pc != until; ++steps)
        cycles += z80emulate(&board.cpu, 0, &machine);
    EXPECT_EQ(board.cpu.pc, until);
    return cycles;
}

void push_word(uint16_t value)
{
    uint16_t& sp = board.cpu.regs.word[6];
    sp = static_cast<uint16_t>(sp - 2);
    board.memory[sp] = static_cast<uint8_t>(value);
    board.memory[static_cast<uint16_t>(sp + 1)] = static_cast<uint8_t>(value >> 8);
}

// A host that notes the counts of loops of the pacing points passed while
// it listens: at each entry to pace, the word after the call (its return
// address).
class PaceNoter final : public VzHost {
public:
    std::set<uint16_t> counts;
    uint16_t pace_entry = 0;
    bool listening = false;
    bool tracing() override { return listening; }
    void trace(const VzMachine& m, uint16_t pc) override
    {
        if (pc != pace_entry) return;
        const uint8_t* mem = m.board.memory;
        const uint16_t sp = m.board.cpu.regs.word[6];
        const uint16_t count_at = static_cast<uint16_t>(mem[sp] | mem[uint16_t(sp + 1)] << 8);
        counts.insert(static_cast<uint16_t>(mem[count_at] | mem[uint16_t(count_at + 1)] << 8));
    }
} noter;

void frame() { vz_run_frame(machine, noter); }

// Types the text and runs until it has been typed and has had time to run.
void type(const std::string& text)
{
    ASSERT_TRUE(emu_vkey_type(machine, text.data(), text.size()));
    for (int i = 0; i < 50 * 60 && emu_vkey_busy(machine); ++i) frame();
    ASSERT_FALSE(emu_vkey_busy(machine));
    for (int i = 0; i < 25; ++i) frame();
}

} // namespace

// Each figure of the table, as a pacing point costs it: the call, the count
// after it and the loop (within one turn of the loop); and each operator's
// figure as the operator's pacing costs it (within its own small overhead).
TEST(RomPaceTest, PacingPointsTakeTheTablesCycles)
{
    const std::map<std::string, unsigned> symbols = read_symbols_file(TALLIX_ROM_SYMBOLS_FILE);
    test_power_on(machine, tallix_rom_2_1);
    const long own = symbols.at("PACE_OWN"), loop = symbols.at("PACE_LOOP");
    int checked = 0;
    for (const auto& [name, cycles] : symbols) {
        if (name.rfind("PC_", 0) != 0 || cycles <= static_cast<unsigned>(own)) continue;
        SCOPED_TRACE(name);
        // call pace / dw n, as PACE assembles it, with the call's 17 cycles.
        const uint16_t count_at = 0x9000;
        const uint16_t n = static_cast<uint16_t>((cycles - own) / loop);
        board.memory[count_at] = static_cast<uint8_t>(n);
        board.memory[count_at + 1] = static_cast<uint8_t>(n >> 8);
        board.cpu.regs.word[6] = 0xF000;
        board.cpu.regs.word[0] = 0x1234;
        push_word(count_at);
        board.cpu.pc = static_cast<uint16_t>(symbols.at("pace"));
        const long taken = 17 + run_until(count_at + 2);
        EXPECT_NEAR(taken, static_cast<long>(cycles), loop);
        EXPECT_EQ(board.cpu.regs.word[0], 0x1234) << "registers kept";
        ++checked;
    }
    EXPECT_GT(checked, 10);

    const struct {
        uint8_t op;
        const char* figure;
    } operators[] = {{0, "PC_ADD"}, {1, "PC_ADD"}, {2, "PC_MUL"}, {3, "PC_DIV"},
                     {4, "PC_POW"}, {5, "PC_LOGIC"}, {6, "PC_LOGIC"}, {0x85, "PC_REL"}};
    for (const auto& o : operators) {
        SCOPED_TRACE(o.figure);
        board.memory[0x9000] = 0x76; // the return lands on a HALT
        board.cpu.regs.word[6] = 0xF000;
        board.cpu.regs.word[2] = o.op; // HL: L = the operator
        push_word(0x9000);
        board.cpu.pc = static_cast<uint16_t>(symbols.at("pace_op"));
        const long taken = 17 + run_until(0x9000);
        EXPECT_NEAR(taken, static_cast<long>(symbols.at(o.figure)), 100);
        EXPECT_EQ(board.cpu.regs.word[2], o.op);
    }
}

// The same program on both builds: the same screen, the paced one later.
TEST(RomPaceTest, BothBuildsGiveTheSameResultsThePacedOneLater)
{
    const char* program = "NEW\n10 FOR I=1 TO 40:A=I*2+SQR(I)/3:B$=STR$(A):NEXT\n"
                          "15 SET(3,7):P=POINT(3,7)+PEEK(28672+I)-PEEK(I%)\n"
                          "20 PRINT A;B$;LOG(5);INT(RND(0)*0);P\n30 POKE 36864,1\nCLS:RUN\n";
    auto run = [&](const uint8_t* rom, std::string& screen) {
        test_power_on(machine, rom);
        board.memory[0x9000] = 0;
        auto frame = [] { vz_run_frame(machine, host); };
        for (int i = 0; i < 100; ++i) frame();
        EXPECT_TRUE(emu_vkey_type(machine, program, std::strlen(program)));
        while (emu_vkey_busy(machine)) frame();
        int frames = 0;
        for (; frames < 50 * 120 && board.memory[0x9000] != 1; ++frames) frame();
        screen.assign(reinterpret_cast<const char*>(board.video_ram), 64);
        return frames;
    };
    std::string paced, fast;
    const int paced_frames = run(tallix_rom_2_1, paced), fast_frames = run(tallix_rom_2_1_fast, fast);
    EXPECT_EQ(paced, fast);
    EXPECT_GT(paced_frames, fast_frames + 10);
}

// Each kind of work passes the pacing point of its figure, and a whole
// number passes none of those of the singles: a direct command at a time,
// with the pacing points it passed told apart by their counts of loops.
TEST(RomPaceTest, EachKindOfWorkPassesItsPacingPoint)
{
    const std::map<std::string, unsigned> symbols = read_symbols_file(TALLIX_ROM_SYMBOLS_FILE);
    const long own = symbols.at("PACE_OWN"), loop = symbols.at("PACE_LOOP");
    std::map<std::string, uint16_t> count_of;
    std::multiset<uint16_t> counts;
    for (const auto& [name, cycles] : symbols)
        if (name.rfind("PC_", 0) == 0 && cycles > static_cast<unsigned>(own)) {
            count_of[name] = static_cast<uint16_t>((cycles - own) / loop);
            counts.insert(count_of[name]);
        }

    const struct {
        const char* command;
        std::vector<const char*> passes, passes_not;
    } kinds[] = {
        {"POKE A,1", {"PC_STMT", "PC_POKE", "PC_VAR", "PC_ADDR"}, {}},
        {"POKE B%,1", {"PC_STMT", "PC_POKE", "PC_VAR"}, {"PC_ADDR"}},
        {"X=PEEK(A)", {"PC_ADDR"}, {"PC_POKE"}},
        {"X=PEEK(B%)", {"PC_VAR"}, {"PC_ADDR"}},
        {"SET(B%,B%)", {"PC_SET"}, {"PC_POKE"}},
        {"RESET(1,1)", {"PC_SET"}, {}},
        {"X=POINT(1,1)", {"PC_SET"}, {}},
        {"Y$=INKEY$", {"PC_STMT", "PC_VAR"}, {"PC_SET", "PC_NEXT"}},
        {"FOR I=1 TO 2:NEXT", {"PC_NEXT"}, {"PC_SET"}},
        {"FOR B%=1 TO 2:NEXT B%", {"PC_NEXT"}, {"PC_ADDR"}},
        {"REM POKE", {"PC_STMT"}, {"PC_POKE", "PC_VAR"}},
    };
    for (const auto& k : kinds)
        for (const auto* figures : {&k.passes, &k.passes_not})
            for (const char* figure : *figures)
                ASSERT_EQ(counts.count(count_of.at(figure)), 1u) << figure << " would pass as another figure";
    test_power_on(machine, tallix_rom_2_1);
    for (int i = 0; i < 100; ++i) frame();
    type("A=36864:B%=3\n");
    noter.pace_entry = static_cast<uint16_t>(symbols.at("pace"));
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.command);
        noter.counts.clear();
        noter.listening = true;
        type(std::string(k.command) + "\n");
        noter.listening = false;
        for (const char* figure : k.passes) EXPECT_EQ(noter.counts.count(count_of.at(figure)), 1u) << figure;
        for (const char* figure : k.passes_not) EXPECT_EQ(noter.counts.count(count_of.at(figure)), 0u) << figure;
    }
}
