// The speaker's sound made in-process: its three levels from the two latch
// bits, edges placed at their cycle, every sample of the elapsed time made
// once whenever the host takes them, the volume steps, a held level leaking
// away to silence, and the aliases of a high square wave.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "../common/sound_measure.h"
#include "machine_fixture.h"
#include "speaker.h"

namespace {

// A ROM that plays a square wave forever, `half` cycles a half period:
//   di ; ld a,01h
//   loop: ld (6800h),a ; xor 21h ; ld b,n ; wait: djnz wait ; jp loop
// 13 + 7 + 7 + (13 n - 5) + 10 = 32 + 13 n cycles.
TestRom tone_rom(int half)
{
    const int n = (half - 32) / 13;
    EXPECT_EQ(32 + 13 * n, half);
    TestRom rom;
    rom.at(0x0000, {0xF3, 0x3E, 0x01, 0x32, 0x00, 0x68, 0xEE, 0x21, 0x06, static_cast<uint8_t>(n), 0x10, 0xFE, 0xC3,
                    0x03, 0x00});
    return rom;
}

// Where an edge at cycle `tick` shows: its centre, in samples.
double centre_of(uint64_t tick) { return double(tick) * 32 / 1183 + speaker_delay_samples; }

class SpeakerTest : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        speaker_start(ticks);
    }
    void TearDown() override { speaker_stop(); }
    // Powers on with `rom` and starts the sound afresh at cycle 0.
    void restart(const TestRom& rom)
    {
        power_on(rom);
        speaker_start(ticks);
        heard.clear();
    }
    // Takes every sample finished by now.
    void listen(int volume = 4)
    {
        int16_t block[4096];
        while (const size_t n = speaker_render(ticks, block, 4096, volume)) heard.insert(heard.end(), block, block + n);
    }
    // Runs `n` frames, taking the samples after every `every` of them.
    void frames(int n, int every = 1, int volume = 4)
    {
        for (int i = 1; i <= n; ++i) {
            frame();
            if (i % every == 0) listen(volume);
        }
    }

    std::vector<int16_t> heard;
    uint64_t& ticks = machine.clock.ticks; // the machine's clock, which the sound follows
};

// Bit 0 alone pushes the speaker one way, bit 5 alone the other; both or
// neither leave it at rest. Writing 00 then 01 twice gives two pulses the
// same way, not a swing from side to side. The other latch bits play no part.
TEST_F(SpeakerTest, ThreeLevelsFromTheTwoLatchBits)
{
    struct Step {
        uint8_t latch;
        int level;
    };
    const Step steps[] = {{0x00, 0},  {0x01, 1}, {0x00, 0},  {0x01, 1}, {0x21, 0}, {0x20, -1},
                          {0x38, -1}, {0x00, 0}, {0xDF, 1},  {0xFF, 0}, {0x09, 1}, {0x01, 1}};
    constexpr uint64_t apart = 3000; // 81 samples
    uint64_t t = 0;
    for (const Step& s : steps) {
        ticks = t += apart;
        write(0x6800 | (t & 0x7FF), s.latch);
        EXPECT_EQ(s.level, speaker_current_level()) << int{s.latch};
        EXPECT_EQ(s.latch, m.output_latch);
    }
    ticks = t += apart;
    listen();

    // Half-way between two writes the sound shows the level, 1,024 a level
    // at volume 4. The high-pass lets it drift by ~1% of a level for every
    // level-write it has held, so each jump is checked against its own
    // level's, and the levels themselves to within 6%.
    int previous = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const int sample = heard.at(static_cast<size_t>(centre_of(apart * (i + 1) + apart / 2)));
        EXPECT_NEAR(sample, steps[i].level * 1024, 60) << i;
        EXPECT_NEAR(sample - previous, (steps[i].level - (i ? steps[i - 1].level : 0)) * 1024, 30) << i;
        previous = sample;
    }

    // A word write into the window is two latch writes in turn.
    m.output_latch = 0x00;
    speaker_latch(0x00, ticks);
    emu_write_word(&machine, 0x6800, 0x2001);
    EXPECT_EQ(0x20, m.output_latch);
    EXPECT_EQ(-1, speaker_current_level());
}

// A program's edges land at the cycle their writing instruction starts, to a
// small part of a sample: each step's half-way point is found between two
// samples and set against the cycle count.
//   ld a,01h ; ld (6800h),a              edge at 7
//   3 times: ld b,0 ; djnz $ ; xor 21h ; ld (6800h),a    3,350 cycles later
TEST_F(SpeakerTest, EdgesLandAtTheirCycle)
{
    TestRom rom;
    rom.at(0x0000, {0x3E, 0x01, 0x32, 0x00, 0x68,                   //
                    0x06, 0x00, 0x10, 0xFE, 0xEE, 0x21, 0x32, 0x00, 0x68, //
                    0x06, 0x00, 0x10, 0xFE, 0xEE, 0x21, 0x32, 0x00, 0x68, //
                    0x06, 0x00, 0x10, 0xFE, 0xEE, 0x21, 0x32, 0x00, 0x68, 0x76});
    restart(rom);
    ticks = 1000;
    frames(1);
    for (const uint64_t edge : {1007u, 4357u, 7707u, 11057u}) {
        const double c = centre_of(edge);
        const size_t k0 = static_cast<size_t>(c);
        const double before = heard.at(k0 - 12), after = heard.at(k0 + 12), half = (before + after) / 2;
        double found = -1;
        for (size_t k = k0 - 3; k < k0 + 3; ++k)
            if ((heard[k] - half) * (heard[k + 1] - half) <= 0 && heard[k] != heard[k + 1])
                found = double(k) + (half - heard[k]) / double(heard[k + 1] - heard[k]);
        EXPECT_NEAR(found, c, 0.1) << "edge at cycle " << edge;
    }
}

// After thousands of edges the samples made are exactly the emulated time,
// and they are the same samples whether the host takes them after every
// frame or every third, and whatever vectors make them. A host that takes
// none for a while loses the oldest; the newest are still right.
TEST_F(SpeakerTest, EverySampleOfTheElapsedTimeIsMadeOnce)
{
    restart(tone_rom(162));
    frames(12);
    const std::vector<int16_t> each_frame = heard;
    EXPECT_EQ(speaker_samples_before(ticks), each_frame.size());
    EXPECT_GT(ticks / 162, 5000u) << "edges";

    restart(tone_rom(162));
    frames(12, 3);
    EXPECT_EQ(each_frame, heard);

    speaker_allow_wide_vectors(false);
    restart(tone_rom(162));
    frames(12);
    speaker_allow_wide_vectors(true);
    EXPECT_EQ(each_frame, heard);

    restart(tone_rom(162));
    frames(12, 12);
    ASSERT_LT(heard.size(), each_frame.size());
    ASSERT_GT(heard.size(), 4000u);
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), each_frame.end() - static_cast<long>(heard.size())));
}

// The clock far on (past 2^51 cycles, where edges are placed another way)
// gives the same sound as near its start, for edges at the same places in
// their 1,183-cycle blocks; a clock set back places its edges at the first
// sample still open and the sound goes on, settling to silence.
TEST_F(SpeakerTest, FarClockAndClockSetBack)
{
    const auto play = [&](uint64_t from) {
        ticks = from;
        write(0x6800, 0xFF); // at rest
        speaker_start(ticks);
        heard.clear();
        for (int i = 0; i < 40; ++i) {
            ticks = from + 100 + 1774 * uint64_t(i) + (i % 3 == 0 ? 7 : 0); // edges 2 to 50 samples apart
            write(0x6800, i % 4 == 1 ? 0x00 : (i & 1) ? 0x01 : 0x20);
        }
        ticks = from + 100 + 1774 * 41;
        listen();
        return heard;
    };
    const std::vector<int16_t> near = play(0);
    EXPECT_EQ(near, play(1183 * (uint64_t{1} << 50)));

    restart(TestRom{});
    ticks = 50000;
    write(0x6800, 0x01);
    ticks = 20000; // set back
    write(0x6800, 0x20);
    write(0x6800, 0x00);
    ticks = 50000 + 3549000;
    listen();
    EXPECT_EQ(speaker_samples_before(ticks), heard.size());
    EXPECT_EQ(0, heard.back());
}

// A square wave of 1 kHz at each volume: the level is volume * 256, the same
// share of full scale as the 8-bit samples had at the same step.
TEST_F(SpeakerTest, VolumeStepsKeepTheirLoudness)
{
    for (const int volume : {0, 1, 4, 60, 120}) {
        restart(tone_rom(1774));
        frames(10, 1, volume);
        double sum = 0;
        const size_t from = 9600; // past the first 100 ms
        for (size_t i = from; i < heard.size(); ++i) sum += std::abs(int{heard[i]});
        const double level = sum / double(heard.size() - from);
        EXPECT_NEAR(level, volume * 256.0, volume * 256.0 * 0.03) << "volume " << volume;
    }
}

// A program that stops with one speaker bit set leaves no offset: the level
// leaks away (85 ms time constant) and the sound settles to exactly zero.
TEST_F(SpeakerTest, HeldLevelLeaksAwayToSilence)
{
    for (const uint8_t latch : {0x01, 0x20}) {
        restart(TestRom{});
        ticks = 1183;
        write(0x6800, latch);
        ticks += 3549000 * 2;
        listen();
        const int sign = speaker_level_of(latch);
        const size_t edge = static_cast<size_t>(centre_of(1183));
        EXPECT_NEAR(heard.at(edge + 20), sign * 1024, 10);
        EXPECT_NEAR(heard.at(edge + 20 + 8192), sign * 1024 / std::exp(1.0), 10);
        const size_t last_sound = static_cast<size_t>(
            std::find_if(heard.rbegin(), heard.rend(), [](int16_t s) { return s != 0; }) - heard.rbegin());
        EXPECT_GT(last_sound, heard.size() / 2) << "silent for the second second";
    }
}

// A square wave of 10,954 Hz (half period 162 cycles): its harmonics are
// above 20 kHz, so anything else below 20 kHz is an alias of one folded
// back. The largest is well over 40 dB below the tone.
TEST_F(SpeakerTest, AliasesOfAHighSquareWaveStayFarDown)
{
    restart(tone_rom(162));
    frames(40);
    constexpr size_t n = 65536;
    ASSERT_GE(heard.size(), 9600 + n);
    const std::vector<double> mag = sound::spectrum(heard, 9600, n);
    const auto bin_of = [&](double hz) { return static_cast<size_t>(hz * n / 96000 + 0.5); };
    const size_t tone = bin_of(3549000.0 / 324);
    const double fundamental = *std::max_element(mag.begin() + long(tone - 4), mag.begin() + long(tone + 5));
    double worst = 0;
    size_t worst_bin = 0;
    for (size_t k = bin_of(20); k < bin_of(20000); ++k) {
        if (k + 8 > tone && k < tone + 8) continue;
        if (mag[k] > worst) worst = mag[k], worst_bin = k;
    }
    const double db = 20 * std::log10(worst / fundamental);
    EXPECT_LT(db, -40);
    std::printf("10,954 Hz square: largest alias below 20 kHz %.1f dB (at %.0f Hz)\n", db,
                double(worst_bin) * 96000 / n);
}

} // namespace
