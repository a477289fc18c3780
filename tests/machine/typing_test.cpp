// The typing engine's timing, slice by slice, and the drop logic: what it types,
// the tape it starts, and the files it refuses without changing anything.
#include <algorithm>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "vz.h"

namespace {

class TypingTest : public MachineTest {
protected:
    void type(const std::string& text) { ASSERT_TRUE(emu_vkey_type(machine, text.data(), text.size())); }

    // What the machine sees during each of `slices` slices: the character
    // whose key is held ('|' for RETURN), or '.' when no key is down. The
    // engine steps after every slice, as the frame loop does; in the slices
    // `reading` says, the machine reads the whole keyboard once, as the
    // ROM's frame interrupt does.
    std::string timeline(int slices, const std::function<bool(int)>& reading = [](int) { return true; })
    {
        std::string seen;
        for (int i = 0; i < slices; ++i) {
            bool held = false;
            for (int r = 0; r < 8; ++r) held |= m.vkey_matrix[r] != 0;
            const char c = m.vkey_text[m.vkey_text_pos];
            seen += !held ? '.' : c == '\n' ? '|' : c;
            if (reading(i)) read(0x6800);
            emu_vkey_step(machine);
        }
        return seen;
    }
    static bool never(int) { return false; }
    static std::string run(char c, int n) { return std::string(static_cast<size_t>(n), c); }
};

// A key is held 80 ms, as a person holds one, with a slice between two keys
// so that the same key twice is two presses; one the machine does not read
// (a program that never looks at the keyboard) 200 ms.
TEST_F(TypingTest, KeysAreHeldFourSlicesWithAOneSliceGap)
{
    type("AA");
    EXPECT_EQ("." + run('A', 4) + "." + run('A', 4) + "..", timeline(12));
    EXPECT_EQ(0, m.vkey_text_len);
    EXPECT_FALSE(emu_vkey_busy(machine));
    type("AB");
    EXPECT_EQ("." + run('A', 10) + "." + run('B', 10) + "..", timeline(24, never));
    EXPECT_FALSE(emu_vkey_busy(machine));
}

// While the machine reads no keys (its interrupts off for a SOUND), the key
// stays down until it has been read in three slices.
TEST_F(TypingTest, AKeyIsHeldUntilTheMachineHasReadItThreeTimes)
{
    type("AB");
    EXPECT_EQ("." + run('A', 6) + "." + run('B', 4) + "...",
              timeline(15, [](int i) { return i == 1 || i >= 5; }));
}

// The first key of a line is held 340 ms when the machine does not know
// where its ROM waits for keys (BASIC may still be busy with the line before
// and forgets a key let go meanwhile); a newline at the start is an
// ordinary key.
TEST_F(TypingTest, FirstKeyOfALineIsHeldSeventeenSlices)
{
    type("A\nB");
    EXPECT_EQ("." + run('A', 4) + "." + run('|', 4) + "." + run('B', 17) + "..", timeline(30));
    EXPECT_FALSE(emu_vkey_busy(machine));
    type("\nA");
    EXPECT_EQ("." + run('|', 4) + "." + run('A', 17) + ".", timeline(24));
}

// Where the machine knows its ROM's key-wait loop, the first key of a line
// goes up once BASIC waits for keys again, which may be soon or late.
TEST_F(TypingTest, FirstKeyOfALineIsHeldUntilBasicWaitsForKeys)
{
    machine.prompt = CommandPrompt{true, 0x0100, 0x0110, 0x7900, 0x7902, TapeLoaderWait{}};
    for (const int busy : {0, 8}) {
        SCOPED_TRACE(busy);
        type("A\nB");
        EXPECT_EQ("." + run('A', 4) + "." + run('|', 4), timeline(10));
        // BASIC works on the line for `busy` slices, then waits in its loop.
        m.cpu.pc = 0x0200;
        std::string seen = timeline(busy);
        m.cpu.pc = 0x0104;
        seen += timeline(10);
        const int held = std::max(busy, 4);
        EXPECT_EQ("." + run('B', held) + run('.', busy + 9 - held), seen);
        EXPECT_FALSE(emu_vkey_busy(machine));
    }
}

TEST_F(TypingTest, KeysShiftAndCharactersWithoutAKey)
{
    // q is SHIFT with Q; b has no key and is passed over in a slice; a
    // carriage return at the end has no key either and ends the text.
    type("qbT\r");
    emu_vkey_step(machine);
    EXPECT_EQ(0x10, m.vkey_matrix[0]); // Q: row 0, bit 4
    EXPECT_EQ(0x04, m.vkey_matrix[2]); // SHIFT
    for (int i = 0; i < 4; ++i) {
        read(0x6800);
        emu_vkey_step(machine);
    }
    EXPECT_EQ(0, m.vkey_matrix[0] | m.vkey_matrix[2]);
    EXPECT_EQ(1, m.vkey_text_pos);
    EXPECT_EQ(".." + run('T', 4) + "..", timeline(8));
    EXPECT_EQ(0, m.vkey_text_len);
}

TEST_F(TypingTest, TypedKeysReachTheKeyboardWindow)
{
    type("A");
    emu_vkey_step(machine);
    machine.clock.slice_cycles = 10000;
    EXPECT_EQ(0xEF, read(0x68FD)); // row 1, bit 4
    EXPECT_EQ(0xFF, read(0x68FE));
}

// A reset stops the typing: the key is let go, the rest of the text is
// dropped (it would land in the new machine's start-up), and the engine
// takes a new text at once.
TEST_F(TypingTest, ResetStopsTheTypingAndReleasesTheKey)
{
    type("AB");
    timeline(3); // A held
    vz_reset(machine);
    EXPECT_EQ(0, m.vkey_matrix[1]);
    EXPECT_EQ(0, m.vkey_text_len);
    EXPECT_FALSE(emu_vkey_busy(machine));
    EXPECT_EQ(run('.', 20), timeline(20));
    type("C");
    EXPECT_EQ("." + run('C', 4) + ".", timeline(6));
}

TEST_F(TypingTest, NewTextIsRefusedWhileTyping)
{
    type("AB");
    EXPECT_FALSE(emu_vkey_type(machine, "C", 1));
    const std::string too_long(vz_vkey_text_size, 'A');
    timeline(30);
    EXPECT_FALSE(emu_vkey_type(machine, too_long.data(), too_long.size()));
    EXPECT_TRUE(emu_vkey_type(machine, too_long.data(), too_long.size() - 1));
}

// ---- drop ---------------------------------------------------------------

std::vector<uint8_t> vz_file(uint16_t start, size_t data_len, const char* magic = "VZF0")
{
    std::vector<uint8_t> f(vz_header_size + data_len, 0);
    std::memcpy(f.data(), magic, 4);
    std::memcpy(f.data() + 4, "GAME", 4);
    f[21] = 0xF0;
    f[22] = static_cast<uint8_t>(start);
    f[23] = static_cast<uint8_t>(start >> 8);
    for (size_t i = 0; i < data_len; ++i) f[vz_header_size + i] = static_cast<uint8_t>(i);
    return f;
}

TEST_F(TypingTest, DropTypesCloadAndStartsTheTape)
{
    machine.clock.ticks = 123456;
    const auto file = vz_file(0x7AE9, 100);
    ASSERT_EQ(DropResult::loaded, emu_drop(machine, file.data(), file.size()));
    EXPECT_STREQ("CLOAD\n", m.vkey_text);
    EXPECT_EQ(6, m.vkey_text_len);
    EXPECT_EQ(123456u, machine.tape.start_tick);
    EXPECT_EQ(0xF0, machine.tape.stream[0x85]);
    const TapeStatus tape = cas_status(machine.tape);
    EXPECT_STREQ("GAME", tape.name);
    EXPECT_EQ(0x7AE9 + 100, tape.end);
    EXPECT_EQ(102, machine.tape.data_len);
    // The whole command takes 66 slices even on a machine that reads no
    // keys; the tape's leader starts long after.
    EXPECT_EQ("." + run('C', 10) + "." + run('L', 10) + "." + run('O', 10) + "." + run('A', 10) + "." +
                  run('D', 10) + "." + run('|', 10) + ".",
              timeline(67, never));
    EXPECT_LT(66 * vz_frame_cycles, 7000ull * cas_unit_cycles);
}

// A tape played to a loader already running starts at once with nothing
// typed, and the typing in progress goes on; it carries the name it is
// given instead of the file's own when one is given.
TEST_F(TypingTest, TapePlayedToTheLoaderTypesNothing)
{
    type("RUN\n");
    timeline(3);
    const TypingState typing = machine.typing;
    const int32_t pos = m.vkey_text_pos;
    uint8_t held[sizeof m.vkey_matrix];
    std::memcpy(held, m.vkey_matrix, sizeof held);
    machine.clock.ticks = 5000;
    auto file = vz_file(0x7AE9, 10);
    ASSERT_EQ(DropResult::loaded, emu_play_tape(machine, file.data(), file.size()));
    EXPECT_EQ(5000u, machine.tape.start_tick);
    EXPECT_STREQ("GAME", cas_status(machine.tape).name);
    // The typing goes on from where it was, key held and all.
    EXPECT_STREQ("RUN\n", m.vkey_text);
    EXPECT_EQ(pos, m.vkey_text_pos);
    EXPECT_EQ(0, std::memcmp(held, m.vkey_matrix, sizeof held));
    EXPECT_EQ(typing.keydown, machine.typing.keydown);
    EXPECT_EQ(typing.held, machine.typing.held);
    EXPECT_FALSE(emu_load_waiting(machine));

    const char* const names[] = {"001", "SEVENTEEN-LETTERS"};
    for (const char* name : names) {
        file = vz_file(0x7AE9, 10);
        ASSERT_EQ(DropResult::loaded, emu_play_tape(machine, file.data(), file.size(), name)) << name;
        const TapeStatus tape = cas_status(machine.tape);
        EXPECT_STREQ(name, tape.name);
        EXPECT_EQ(0x7AE9 + 10, tape.end) << name;
    }
}

TEST_F(TypingTest, DropDuringTypingStartsCloadFromItsFirstLetter)
{
    type("PRINT 1\n");
    timeline(3); // P held, its release pending
    const auto file = vz_file(0x7AE9, 10);
    ASSERT_EQ(DropResult::loaded, emu_drop(machine, file.data(), file.size()));
    EXPECT_EQ(0, m.vkey_matrix[0] | m.vkey_matrix[6]);
    EXPECT_EQ(run('.', 1) + run('C', 4) + "." + run('L', 3), timeline(9));
}

TEST_F(TypingTest, DropBeforeTheFirstCycleStillStartsTheTape)
{
    ASSERT_EQ(0u, machine.clock.ticks);
    const auto file = vz_file(0x7AE9, 10);
    ASSERT_EQ(DropResult::loaded, emu_drop(machine, file.data(), file.size()));
    EXPECT_NE(0u, machine.tape.start_tick);
}

TEST_F(TypingTest, RefusedDropsChangeNothing)
{
    type("RUN\n");
    timeline(3);
    const int32_t pos = m.vkey_text_pos;
    const uint8_t held = m.vkey_matrix[0];
    std::vector<uint8_t> big(65537, 0);
    std::memcpy(big.data(), "VZF0", 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        DropResult result;
    };
    const Case cases[] = {
        {"empty", {}, DropResult::empty},
        {"header only", vz_file(0x7AE9, 0), DropResult::not_a_program},
        {"wrong magic", vz_file(0x7AE9, 10, "ABCD"), DropResult::not_a_program},
        {"past the end of memory", vz_file(0xFFF0, 100), DropResult::not_a_program},
        {"larger than the file buffer", big, DropResult::too_large},
        {"too long for the tape", vz_file(0x0001, 65500), DropResult::tape_too_long},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, emu_drop_check(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(c.result, emu_play_tape(machine, c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(c.result, emu_drop(machine, c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(0u, machine.tape.start_tick) << c.what;
        EXPECT_STREQ("RUN\n", m.vkey_text) << c.what;
        EXPECT_EQ(pos, m.vkey_text_pos) << c.what;
        EXPECT_EQ(held, m.vkey_matrix[0]) << c.what;
    }
}

} // namespace
