// Where Tallix BASIC waits for a command, told from the processor's state
// with the addresses the build takes from the ROM's symbol table: at READY
// and after a command, not while a program runs or waits at INPUT, never with
// another ROM. And what a drop does with it: types CLOAD at once at the
// prompt, resets a busy machine first and loads once BASIC is back. Where its
// tape loader hunts for a tape with none in play, and the name it asks for:
// a tape played to it then is loaded without anything typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cas.h"
#include "machine.h"
#include "rom_build.h"
#include "rom_machine.h"
#include "rom_prompt.h"
#include "tallix_rom.h"
#include "typing.h"
#include "vz.h"

namespace {

std::string screen_row(const VzContext& board, int r)
{
    std::string s;
    for (int c = 0; c < 32; ++c) {
        const uint8_t code = board.video_ram[32 * r + c];
        char ch = static_cast<char>(code & 0x3F);
        if (ch < 0x20) ch = static_cast<char>(ch + 0x40);
        s += code & 0x80 ? '#' : ch;
    }
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

bool screen_shows(const VzContext& board, const std::string& text)
{
    for (int r = 0; r < 16; ++r)
        if (screen_row(board, r) == text) return true;
    return false;
}

// 10 PRINT "HI THERE" : 20 GOTO 10, named HELLO, as a .VZ file.
std::vector<uint8_t> hello_file()
{
    std::vector<uint8_t> f = {'V', 'Z', 'F', '0', 'H', 'E', 'L', 'L', 'O'};
    f.resize(21, 0);
    f.insert(f.end(), {0xF0, 0xE9, 0x7A});
    f.insert(f.end(), {0xFA, 0x7A, 0x0A, 0x00, 0xB2, 0x20, 0x22, 0x48, 0x49, 0x20, 0x54, 0x48, 0x45, 0x52, 0x45,
                       0x22, 0x00, 0x03, 0x7B, 0x14, 0x00, 0x8D, 0x20, 0x31, 0x30, 0x00, 0x00, 0x00});
    return f;
}

class CommandPromptTest : public RomOnMachine {
protected:
    void SetUp() override
    {
        prompt = rom_command_prompt(tested_rom());
        RomOnMachine::SetUp();
    }
    // Runs frames until the load's tape has played and its CLOAD is typed.
    void finish_load()
    {
        for (int i = 0; i < 50 * 120 && (emu_vkey_busy(machine) || machine.tape.start_tick != 0); ++i) frames(1);
        ASSERT_FALSE(emu_vkey_busy(machine) || machine.tape.start_tick != 0) << "the load did not finish";
        frames(20);
    }
};

TEST_F(CommandPromptTest, TheBuildFoundTheRomsSymbols)
{
    EXPECT_STREQ(rom_prompt_missing_symbols(), "") << "missing from the ROM's symbol table";
    const CommandPrompt p = rom_command_prompt(tested_rom());
    EXPECT_TRUE(p.known);
    EXPECT_LT(p.wait_from, p.wait_to);
    EXPECT_TRUE(p.tape.known);
    EXPECT_LT(p.tape.pulse_from, p.tape.pulse_to);
    // Any other image, even one byte off, is a ROM we know nothing of.
    std::vector<uint8_t> other(tested_rom(), tested_rom() + vz_rom_size);
    other[vz_rom_size - 1] ^= 1;
    EXPECT_FALSE(rom_command_prompt(other.data()).known);
    EXPECT_FALSE(rom_command_prompt(other.data()).tape.known);
}

TEST_F(CommandPromptTest, WaitingForACommandOnlyAtTheCommandLevel)
{
    EXPECT_TRUE(emu_at_command_prompt(machine)) << "at READY after the boot";
    type("A=1\n");
    EXPECT_TRUE(emu_at_command_prompt(machine)) << "after a direct command";
    type("PRI");
    EXPECT_TRUE(emu_at_command_prompt(machine)) << "in the middle of a line";
    type("NT\n");

    type("10 GOTO 10\nRUN\n");
    EXPECT_FALSE(emu_at_command_prompt(machine)) << "a program runs";
    board.key_matrix[8] = hostkey::escape;
    frames(5);
    board.key_matrix[8] = 0;
    frames(5);
    ASSERT_TRUE(screen_shows(board, "BREAK IN 10"));
    EXPECT_TRUE(emu_at_command_prompt(machine)) << "back at the command level";

    type("10 INPUT A\nRUN\n");
    ASSERT_TRUE(screen_shows(board, "?"));
    EXPECT_FALSE(emu_at_command_prompt(machine)) << "a program waits at INPUT";
    type("5\n");
    EXPECT_TRUE(emu_at_command_prompt(machine));
    type("INPUT B\n");
    ASSERT_TRUE(screen_shows(board, "?ILLEGAL DIRECT ERROR"));
    EXPECT_TRUE(emu_at_command_prompt(machine)) << "INPUT is for programs only";

    machine.prompt = CommandPrompt{};
    EXPECT_FALSE(emu_at_command_prompt(machine)) << "another ROM is never taken to be waiting";
}

// At the prompt a drop types CLOAD at once; while a program runs it resets
// the machine first (the program would take CLOAD as its input), waits for
// BASIC to start again and then loads: the program is in memory and runs.
TEST_F(CommandPromptTest, ADropResetsABusyMachineAndLoadsAllTheSame)
{
    std::vector<uint8_t> file = hello_file();
    ASSERT_EQ(emu_drop(machine, file.data(), file.size(), LoadStart::reset_if_busy), DropResult::loaded);
    EXPECT_FALSE(emu_load_reset_machine(machine));
    EXPECT_FALSE(emu_load_waiting(machine));
    finish_load();
    ASSERT_TRUE(screen_shows(board, "FOUND HELLO")) << screen_row(board, 4);

    type("RUN\n");
    ASSERT_TRUE(screen_shows(board, "HI THERE"));
    ASSERT_FALSE(emu_at_command_prompt(machine));
    file = hello_file();
    ASSERT_EQ(emu_drop(machine, file.data(), file.size(), LoadStart::reset_if_busy), DropResult::loaded);
    EXPECT_TRUE(emu_load_reset_machine(machine));
    EXPECT_TRUE(emu_load_waiting(machine));
    EXPECT_EQ(machine.tape.start_tick, 0u) << "no tape before CLOAD is typed";
    EXPECT_FALSE(emu_vkey_type(machine, "RUN\n", 4)) << "a paste now would be lost to the CLOAD";
    finish_load();
    EXPECT_FALSE(screen_shows(board, "HI THERE")) << "the machine was reset";
    EXPECT_EQ(screen_row(board, 3), "CLOAD");
    EXPECT_TRUE(screen_shows(board, "FOUND HELLO"));
    EXPECT_EQ(vz_peek_word(board, vzaddr::basic_end), 0x7B05) << "the program is in memory";
    type("RUN\n");
    EXPECT_TRUE(screen_shows(board, "HI THERE"));
}

// A machine that has just started waits for BASIC's prompt before CLOAD,
// and with a ROM we know nothing of for the time it takes to boot.
TEST_F(CommandPromptTest, ALoadAtStartWaitsForTheMachine)
{
    std::vector<uint8_t> file = hello_file();
    power_on();
    ASSERT_EQ(emu_drop(machine, file.data(), file.size(), LoadStart::when_ready), DropResult::loaded);
    EXPECT_FALSE(emu_load_reset_machine(machine));
    uint32_t waited = 0;
    while (emu_load_waiting(machine) && waited < 1000) {
        frames(1);
        ++waited;
    }
    EXPECT_LT(waited, load_boot_slices) << "our BASIC is ready sooner than a boot time is given";
    finish_load();
    EXPECT_TRUE(screen_shows(board, "FOUND HELLO"));

    prompt = CommandPrompt{};
    power_on();
    file = hello_file();
    ASSERT_EQ(emu_drop(machine, file.data(), file.size(), LoadStart::when_ready), DropResult::loaded);
    waited = 0;
    while (emu_load_waiting(machine) && waited < 1000) {
        frames(1);
        ++waited;
    }
    EXPECT_EQ(waited, load_boot_slices);
}

// The loader hunts for a tape (CLOAD, CRUN, VERIFY, named or not) from the
// moment it shows WAITING until a tape plays; a tape played to it then loads
// as if it had been in the player all along. Stopped in the middle of a
// file's body, the loader waits on too, but not in its hunt: a tape started
// there would not load, so it is not asked for.
TEST_F(CommandPromptTest, TheTapeLoaderIsSeenHuntingForATapeWithTheNameItWants)
{
    char name[18] = "junk";
    EXPECT_FALSE(emu_tape_wanted(machine, name)) << "at READY";
    EXPECT_STREQ(name, "");
    type("CLOAD \"HELLO\"\n");
    ASSERT_TRUE(screen_shows(board, "WAITING"));
    ASSERT_TRUE(emu_tape_wanted(machine, name));
    EXPECT_STREQ(name, "HELLO");
    frames(50);
    EXPECT_TRUE(emu_tape_wanted(machine, name)) << "for as long as no tape plays";
    std::vector<uint8_t> file = hello_file();
    ASSERT_EQ(emu_play_tape(machine, file.data(), file.size()), DropResult::loaded);
    EXPECT_FALSE(emu_tape_wanted(machine, name)) << "a tape plays";
    EXPECT_FALSE(emu_vkey_busy(machine)) << "nothing typed";
    finish_load();
    EXPECT_TRUE(screen_shows(board, "FOUND HELLO"));
    EXPECT_EQ(vz_peek_word(board, vzaddr::basic_end), 0x7B05) << "the program is in memory";
    EXPECT_FALSE(emu_tape_wanted(machine, name));

    // VERIFY hunts as CLOAD does; a tape carrying another name is skipped
    // and the hunt goes on for the name asked for.
    type("VERIFY \"HELLO\"\n");
    ASSERT_TRUE(emu_tape_wanted(machine, name));
    EXPECT_STREQ(name, "HELLO");
    file = hello_file();
    ASSERT_EQ(emu_play_tape(machine, file.data(), file.size(), "OTHER"), DropResult::loaded);
    finish_load();
    EXPECT_TRUE(screen_shows(board, "SKIP OTHER"));
    ASSERT_TRUE(emu_tape_wanted(machine, name)) << "hunting again after the skip";
    EXPECT_STREQ(name, "HELLO");
    file = hello_file();
    ASSERT_EQ(emu_play_tape(machine, file.data(), file.size()), DropResult::loaded);
    finish_load();
    EXPECT_TRUE(screen_shows(board, "VERIFY OK"));

    // CLOAD without a name takes the first tape: nothing in the buffer.
    type("CLOAD\n");
    ASSERT_TRUE(emu_tape_wanted(machine, name));
    EXPECT_STREQ(name, "");
    board.key_matrix[8] = hostkey::escape;
    frames(5);
    board.key_matrix[8] = 0;
    frames(5);
    EXPECT_FALSE(emu_tape_wanted(machine, name)) << "BREAK leaves the loader";

    // A tape that stops in the leader leaves the loader hunting; one that
    // stops in the body leaves it reading bits that never come.
    const auto stop_at = [&](int progress) {
        type("CRUN \"HELLO\"\n");
        std::vector<uint8_t> f = hello_file();
        ASSERT_EQ(emu_play_tape(machine, f.data(), f.size()), DropResult::loaded);
        while (machine.tape.start_tick != 0 && machine.tape.progress < progress) frames(1);
        machine.tape.start_tick = 0;
        frames(5);
    };
    stop_at(20);
    EXPECT_TRUE(emu_tape_wanted(machine, name)) << "stopped in the leader";
    board.key_matrix[8] = hostkey::escape;
    frames(5);
    board.key_matrix[8] = 0;
    frames(5);
    stop_at(90);
    EXPECT_FALSE(emu_tape_wanted(machine, name)) << "stopped in the body";
    EXPECT_FALSE(emu_at_command_prompt(machine));

    // Of another ROM nothing is known.
    machine.prompt = CommandPrompt{};
    EXPECT_FALSE(emu_tape_wanted(machine, name));
}

} // namespace
