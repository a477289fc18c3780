// The save trap: when the ROM reaches its save routine, the machine hands the
// program in memory to the host as a .VZ image, once, and nothing when there
// is no program. Where the host puts it: tests/host.
#include <cstring>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "vz.h"

namespace {

class SaveTrapTest : public MachineTest {
protected:
    // A ROM whose save routine is reached with the BASIC type in C.
    void SetUp() override
    {
        MachineTest::SetUp();
        TestRom rom;
        rom.at(0x0000, {0x0E, 0xF0, 0xC3, 0x75, 0x35}); // ld c,0F0h ; jp 3575h
        rom.at(0x3575, {0x00, 0x18, 0xFE}); // nop ; jr $
        power_on(rom);
    }
    void program(const std::string& name, std::vector<uint8_t> bytes)
    {
        vz_poke_word(m, vzaddr::basic_start, 0x7AE9);
        vz_poke_word(m, vzaddr::basic_end, static_cast<uint16_t>(0x7AE9 + bytes.size()));
        if (!bytes.empty()) std::memcpy(m.memory + 0x7AE9, bytes.data(), bytes.size());
        std::memcpy(m.memory + vzaddr::tape_name, name.data(), name.size());
        m.memory[vzaddr::tape_name_len] = static_cast<uint8_t>(name.size());
    }
};

// The host is handed the program as a .VZ image, once, when the ROM reaches
// its save routine; what the file is called is the host's affair.
TEST_F(SaveTrapTest, ProgramIsHandedToTheHostAsAVzImage)
{
    struct Case {
        std::string name;
        std::vector<uint8_t> body;
    };
    const Case cases[] = {
        {"HELLO", {0xF5, 0x7A, 0x0A, 0x00, 0xB2, 0x00, 0x00, 0x00}},
        {"", {1, 2, 3}},
        {"de*?", {9}},
    };
    for (const Case& c : cases) {
        SetUp();
        program(c.name, c.body);
        frame();
        frame();
        ASSERT_EQ(1u, host.saved.size()) << c.name;
        std::vector<uint8_t> expected(vz_header_size, 0);
        std::memcpy(expected.data(), "VZF0", 4);
        std::memcpy(expected.data() + 4, c.name.data(), c.name.size());
        expected[21] = 0xF0;
        expected[22] = 0xE9;
        expected[23] = 0x7A;
        expected.insert(expected.end(), c.body.begin(), c.body.end());
        EXPECT_EQ(expected, host.saved[0]) << c.name;
        host.saved.clear();
    }
}

TEST_F(SaveTrapTest, NothingIsHandedOverWhenThereIsNoProgram)
{
    program("EMPTY", {});
    frame();
    EXPECT_TRUE(host.saved.empty());
}

} // namespace
