// Tape timing on the machine: how long a save to cassette takes with our
// BASIC ROM (the skip window lets the program's bytes go out in no machine
// time, however many there are), and a tape that ends on time when nothing
// reads it.
#include <cstring>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "tallix_rom.h"
#include "vz.h"

namespace {

// The ASCII form of a text screen cell. Bit 6 set is the normal look; inverse
// letters (bit 6 clear) come out in lower case.
char cell_char(uint8_t code)
{
    if (code & 0x80) return '#';
    char c = static_cast<char>(code & 0x3F);
    if (c < 0x20) c = static_cast<char>(c + 0x40);
    if (!(code & 0x40) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return c;
}

std::string screen_row(const VzContext& m, int r)
{
    std::string s;
    for (int c = 0; c < 32; ++c) s += cell_char(m.video_ram[32 * r + c]);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// A BASIC program of exactly `bytes` bytes (at least 8) at 0x7AE9: REM lines
// of up to 200 characters, then the closing zero link.
std::vector<uint8_t> rem_program(size_t bytes)
{
    constexpr uint16_t base = 0x7AE9;
    constexpr size_t line_overhead = 6; // link, number, REM, closing zero
    std::vector<uint8_t> p;
    for (uint16_t number = 10; p.size() + 2 < bytes; number = static_cast<uint16_t>(number + 10)) {
        // Whatever is left after a line is nothing or room for another one.
        size_t text = bytes - 2 - p.size() - line_overhead;
        if (text > 200) text = text - 200 < line_overhead ? 200 - line_overhead : 200;
        const uint16_t next = static_cast<uint16_t>(base + p.size() + line_overhead + text);
        p.insert(p.end(), {static_cast<uint8_t>(next), static_cast<uint8_t>(next >> 8), static_cast<uint8_t>(number),
                           static_cast<uint8_t>(number >> 8), 0x93});
        for (size_t i = 0; i < text; ++i) p.push_back(static_cast<uint8_t>('A' + i % 26));
        p.push_back(0);
    }
    p.insert(p.end(), {0, 0});
    return p;
}

class TapeTimingTest : public MachineTest {
protected:
    // Powers the machine on with our BASIC ROM and lets it boot.
    void start_basic()
    {
        power_on(tallix_rom_2_1);
        frames(100);
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) frame();
    }
    // Places a program of `bytes` bytes, types CSAVE "BIG" and counts the
    // frames until READY shows below the command; -1 when it never does
    // within a minute of machine time.
    int csave_frames(size_t bytes)
    {
        const std::vector<uint8_t> program = rem_program(bytes);
        EXPECT_EQ(bytes, program.size());
        EXPECT_EQ(1, vz_load(m, vz_type_basic, 0x7AE9, static_cast<uint16_t>(program.size()), program.data()));
        host.saved.clear();
        const std::string command = "CSAVE \"BIG\"";
        const std::string typed = command + "\n";
        EXPECT_TRUE(emu_vkey_type(machine, typed.data(), typed.size()));
        for (int n = 1; n <= 50 * 60; ++n) {
            frames(1);
            if (emu_vkey_busy(machine)) continue;
            int last = -1; // the command just typed; an earlier save may show above it
            for (int r = 0; r < 15; ++r)
                if (screen_row(m, r) == command) last = r;
            if (last < 0 || screen_row(m, last + 1) != "READY") continue;
            EXPECT_EQ(1u, host.saved.size());
            if (!host.saved.empty()) {
                const std::vector<uint8_t>& saved = host.saved.back();
                EXPECT_EQ(vz_header_size + bytes, saved.size());
                EXPECT_EQ(0, std::memcmp(saved.data() + 4, "BIG", 4)) << "the header's name";
                EXPECT_EQ(0, std::memcmp(saved.data() + vz_header_size, program.data(), bytes));
            }
            return n;
        }
        return -1;
    }
};

// The window lets the bytes between the addresses and the checksum go out in
// no machine time, so only the leader, the name and the trailer take their
// time on tape: the program's size makes no difference. (A window that gave up
// after one second of machine time let ~75 bytes through uncounted and sent
// the rest of 16 KB at tape speed: over ten thousand frames.)
TEST_F(TapeTimingTest, CsaveOfSixteenKilobytesTakesAsLongAsAHundredBytes)
{
    start_basic();
    const int small = csave_frames(100);
    ASSERT_GT(small, 0) << "CSAVE of 100 bytes never came back to READY";
    const int big = csave_frames(16 * 1024);
    ASSERT_GT(big, 0) << "CSAVE of 16 KB did not come back to READY within a minute";
    RecordProperty("frames_100_bytes", small);
    RecordProperty("frames_16_kilobytes", big);
    EXPECT_LE(big, small + 2) << "100 bytes: " << small << " frames, 16 KB: " << big << " frames";
    EXPECT_FALSE(machine.clock.skip_open);
}

// A program that never reads the keyboard window (di ; jr $) while a tape
// plays: the tape still ends with the slice in which its last unit passes,
// as a read there would end it, and it is marked as not heard.
TEST_F(TapeTimingTest, TapeNobodyReadsEndsWithTheSliceOfItsLastUnit)
{
    TestRom rom;
    rom.at(0x0000, {0xF3, 0x18, 0xFE}); // di ; jr $   (12 cycles: slices of exactly one frame)
    power_on(rom);
    const uint8_t data[10] = {};
    VzTape& tape = machine.tape;
    ASSERT_TRUE(cas_set_data(tape, "SILENT", vz_type_machine_code, 0x8000, sizeof data, data));
    machine.clock.ticks = 1;
    tape.start_tick = 1;
    const uint64_t length = cas_tape_cycles(tape);
    EXPECT_EQ((7000 + 48 * (134 + 7) + 11 + 48 * (10 + 6)) * uint64_t{cas_unit_cycles}, length);
    const uint64_t last_frame = (length + vz_frame_cycles - 1) / vz_frame_cycles;
    for (uint64_t f = 1; f < last_frame; ++f) frame();
    EXPECT_EQ(1u, tape.start_tick) << "still playing in the frame before its end";
    EXPECT_EQ(0, tape.progress);
    frame();
    EXPECT_EQ(0u, tape.start_tick);
    EXPECT_EQ(100, tape.progress);
    EXPECT_FALSE(tape.heard_end);
}

} // namespace
