// The cassette playing a recording at emulated time: the input bit follows
// it sample by sample, the tape's status shows the header our decoder found,
// and a 16 KB program recorded at 22,050 Hz loads through Tallix BASIC.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../common/quiet_host.h"
#include "../common/test_machine.h"
#include "read_recording.h"
#include "tallix_rom.h"
#include "tape_decode.h"
#include "test_recording.h"
#include "vz.h"
#include "vz_machine.h"

using namespace tape_test;

namespace {

class RecordedTapeTest : public ::testing::Test {
protected:
    void SetUp() override { test_power_on(machine, tallix_rom_2_1); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) vz_run_frame(machine, host);
    }

    QuietHost host;
    std::unique_ptr<VzMachine> owned = test_machine();
    VzMachine& machine = *owned;
    VzTape& tape = machine.tape;
    VzContext& board = machine.board;
};

TapeLevels pattern_levels(uint32_t rate, uint64_t n)
{
    TapeLevels l;
    l.rate = rate;
    for (uint64_t i = 0; i < n; ++i) l.push((i * 7 / 3) % 2 == 1);
    return l;
}

} // namespace

// The input bit follows the recording sample by sample at emulated time,
// after the same leading silence as a synthesised tape; the tape ends with
// its last sample, on a read or at the end of a slice.
TEST_F(RecordedTapeTest, LevelFollowsTheRecordingAtEmulatedTime)
{
    const uint32_t rate = 11025;
    const uint64_t n = 5000;
    TapeLevels l = pattern_levels(rate, n);
    const TapeLevels copy = l;
    cas_set_recording(tape, std::move(l), TapeScan{});
    EXPECT_TRUE(tape.recorded);
    EXPECT_FALSE(tape.header_known);
    const uint64_t lead = uint64_t{cas_leading_silence_units} * cas_unit_cycles;
    ASSERT_EQ(lead + (n * vz_cycles_per_second + rate - 1) / rate, cas_tape_cycles(tape));
    tape.start_tick = 1;

    EXPECT_EQ(0, cas_read(tape, lead - 1));
    EXPECT_EQ(0, tape.progress);
    for (uint64_t i = 0; i < n; i += 37) {
        // The first and the last cycle of sample i.
        const uint64_t first = lead + (i * vz_cycles_per_second + rate - 1) / rate;
        const uint64_t last = lead + ((i + 1) * vz_cycles_per_second + rate - 1) / rate - 1;
        EXPECT_EQ(copy.level(i) ? 1 : 0, cas_read(tape, first)) << i;
        EXPECT_EQ(copy.level(i) ? 1 : 0, cas_read(tape, last)) << i;
        EXPECT_EQ(static_cast<int32_t>(i * 100 / n), tape.progress) << i;
    }
    cas_check_end(tape, cas_tape_cycles(tape) - 1);
    EXPECT_EQ(1u, tape.start_tick);
    EXPECT_EQ(0, cas_read(tape, cas_tape_cycles(tape)));
    EXPECT_EQ(0u, tape.start_tick);
    EXPECT_EQ(100, tape.progress);

    // A synthesised tape made afterwards plays as before.
    const uint8_t data[3] = {1, 2, 3};
    ASSERT_TRUE(cas_set_data(tape, "X", 0xF1, 0x8000, 3, data));
    EXPECT_FALSE(tape.recorded);
    EXPECT_EQ(1, cas_read(tape, uint64_t{cas_leading_silence_units} * cas_unit_cycles));
}

// The tape's status gives the header our decoder found on a recording (its
// type, name and addresses), and no header for a recording it cannot read;
// the progress is the tape's own. (The window's words for it:
// tests/host/tape_title_test.cpp.)
TEST_F(RecordedTapeTest, StatusShowsTheHeaderWhenItIsKnown)
{
    const Bytes wav = record({counting_program()}, Recording{});
    TapeLevels levels = levels_of(wav);
    const TapeScan scan = tape_scan(levels);
    cas_set_recording(tape, std::move(levels), scan);
    tape.progress = 42;
    TapeStatus s = cas_status(tape);
    EXPECT_TRUE(s.header_known);
    EXPECT_STREQ("HELLO", s.name);
    EXPECT_EQ(vz_type_basic, s.type);
    EXPECT_EQ(0x7AE9, s.start);
    EXPECT_EQ(0x7B09, s.end);
    EXPECT_EQ(42, s.progress);
    EXPECT_FALSE(s.ended);
    tape.progress = 100;
    EXPECT_TRUE(cas_status(tape).ended);

    cas_set_recording(tape, pattern_levels(8000, 100), TapeScan{});
    EXPECT_EQ(0, tape.progress) << "a new tape has not played yet";
    s = cas_status(tape);
    EXPECT_FALSE(s.header_known);
    EXPECT_STREQ("", s.name);
}

// A 16 KB program recorded at 22,050 Hz, dropped as a drop does (CLOAD
// typed, tape started), loads through Tallix BASIC's own loader byte for
// byte; the frames it takes are recorded.
TEST_F(RecordedTapeTest, SixteenKilobyteProgramLoadsThroughOurBasic)
{
    frames(100);
    Program big;
    big.type = 0xF0;
    big.name = "BIG";
    // One long chain of REM lines, as a BASIC program lies in memory.
    uint16_t at = 0x7AE9;
    for (uint16_t line = 10; big.data.size() < 16384 - 208; line = static_cast<uint16_t>(line + 10)) {
        const uint16_t next = static_cast<uint16_t>(at + 5 + 200 + 1);
        big.data.insert(big.data.end(), {static_cast<uint8_t>(next), static_cast<uint8_t>(next >> 8),
                                         static_cast<uint8_t>(line), static_cast<uint8_t>(line >> 8), 0x93});
        for (int i = 0; i < 200; ++i) big.data.push_back(static_cast<uint8_t>('A' + (i + line) % 26));
        big.data.push_back(0);
        at = next;
    }
    big.data.insert(big.data.end(), {0, 0});
    Recording r;
    r.rate = 22050;
    r.bits = 8;
    r.noise = 0.1;
    const Bytes wav = record({big}, r);
    TapeLevels levels = levels_of(wav);
    const TapeScan scan = tape_scan(levels);
    ASSERT_NE(nullptr, scan.first_good());
    emu_drop_recording(machine, std::move(levels), scan);
    EXPECT_TRUE(tape.header_known);
    int n = 0;
    while ((tape.start_tick != 0 || emu_vkey_busy(machine)) && n < 50 * 60 * 10) {
        frames(1);
        ++n;
    }
    RecordProperty("frames_16_kilobytes_from_wav", n);
    std::printf("a %zu-byte program from a 22,050 Hz recording: %d frames (%.1f s of machine time)\n",
                big.data.size(), n, n / 50.0);
    EXPECT_TRUE(tape.heard_end);
    EXPECT_EQ(0, std::memcmp(board.memory + 0x7AE9, big.data.data(), big.data.size()));
    const uint16_t end = static_cast<uint16_t>(board.memory[0x78F9] | board.memory[0x78FA] << 8);
    EXPECT_EQ(0x7AE9 + big.data.size(), end);
}
