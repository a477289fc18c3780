// The tape recorder on the cassette port: levels held between the output's
// changes and sampled at 44,100 a second by their average (an edge inside a
// sample gives it a value between), as loud as the converter's recordings;
// the machine's run cycles followed frame by frame, so a power-on between
// frames (the cycles starting again from 0) neither stops nor stretches the
// tape; a WAV file the converter's kind; the longest recording cut at 30
// minutes, and a silent one known to be silent.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame.h"
#include "tape_recording.h"
#include "wav.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The samples of a take, after its 44-byte header.
Bytes samples_of(const TapeRecording::Take& t)
{
    const size_t n = static_cast<size_t>(t.seconds * TapeRecording::rate + 0.5);
    return Bytes(t.wav.begin() + static_cast<long>(wav_header_size),
                 t.wav.begin() + static_cast<long>(wav_header_size + n));
}

} // namespace

// A sample lasts 3,549,000 / 44,100 cycles (80.47...): a level held for
// whole samples gives 221 (+1) and 34 (-1), the converter's 8-bit levels for
// its +-24,000, silence 128; a sample an edge falls half-way into gives the
// average of the two levels. The file is the converter's kind: 8-bit mono at
// 44,100 samples a second.
TEST(TapeRecordingTest, LevelsAreSampledByTheirAverage)
{
    // The cycle where sample n/2 starts (n even) or lies half-way (n odd):
    // whole for n a multiple of 21.
    const auto at = [](uint64_t half_samples) {
        EXPECT_EQ(0u, half_samples * vz_cycles_per_second % (2 * TapeRecording::rate));
        return half_samples * vz_cycles_per_second / (2 * TapeRecording::rate);
    };
    TapeRecording r;
    r.start("t.wav", false, 0);
    r.frame_begins(1000);
    r.output(1000 + at(2 * 882), 1);      // silence for 882 samples, then high
    r.output(1000 + at(2 * 1774 + 1), -1); // low from half-way into sample 1774
    r.output(1000 + at(2 * 1795 + 1), 0);  // nothing from half-way into sample 1795
    r.frame_ends(1000 + at(2 * 2646));
    const TapeRecording::Take t = r.stop();
    EXPECT_FALSE(r.on());
    EXPECT_FALSE(t.silent);
    EXPECT_FALSE(t.cut);
    const Bytes s = samples_of(t);
    ASSERT_EQ(2646u, s.size());
    EXPECT_EQ(wav_header_size + 2646, t.wav.size());
    Bytes want(2646, 128);
    for (size_t i = 882; i < 1774; ++i) want[i] = 221;
    want[1774] = 128; // half high, half low
    for (size_t i = 1775; i < 1795; ++i) want[i] = 34;
    want[1795] = static_cast<uint8_t>((-12000 >> 8) + 128); // half low, half nothing
    EXPECT_EQ(want, s);
    Bytes header(wav_header_size);
    wav_put_header(header.data(), 44100, 8, 2646);
    EXPECT_EQ(header, Bytes(t.wav.begin(), t.wav.begin() + static_cast<long>(wav_header_size)));
}

// The tape runs on in the machine's time across frames, whatever the run
// cycles do between them: a power-on (back to 0) or a restored snapshot
// (anywhere) between two frames leaves no gap and no jump. An odd number of
// samples gets the WAV file's pad byte.
TEST(TapeRecordingTest, FramesFollowOneAnotherWhateverTheCyclesBetween)
{
    const uint64_t frame = vz_frame_cycles; // 882 samples
    TapeRecording r;
    r.start("t.wav", true, 1);
    EXPECT_TRUE(r.keeps_files());
    r.frame_begins(5 * frame);
    r.frame_ends(6 * frame);
    r.frame_begins(0); // powered on
    r.output(frame / 2, -1);
    r.frame_ends(frame);
    r.frame_begins(900 * frame); // a snapshot restored
    r.output(900 * frame, 1);
    r.frame_ends(900 * frame + frame / 2 + 40); // 441 samples and a half
    const TapeRecording::Take t = r.stop();
    const Bytes s = samples_of(t);
    ASSERT_EQ(882u + 882 + 441, s.size());
    EXPECT_EQ(wav_header_size + s.size() + 1, t.wav.size()) << "the pad byte";
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(i < 1323 || i >= 1764 ? 221 : 34, s[i]) << i;
}

// A recording the output never moved in is silent, whatever level it stood
// at; the longest recording stops at 30 minutes, said in the take.
TEST(TapeRecordingTest, SilentAndOverlongRecordingsAreKnown)
{
    TapeRecording r;
    r.start("t.wav", false, 0);
    r.frame_begins(0);
    r.output(100, 0); // no change
    r.frame_ends(vz_frame_cycles);
    TapeRecording::Take t = r.stop();
    EXPECT_TRUE(t.silent);
    EXPECT_FALSE(t.cut);
    EXPECT_NEAR(0.02, t.seconds, 0.0001);

    r.start("long.wav", false, 1);
    r.frame_begins(0);
    r.frame_ends(uint64_t{vz_cycles_per_second} * 60 * 31);
    t = r.stop();
    EXPECT_TRUE(t.cut);
    EXPECT_TRUE(t.silent) << "a level that never changes is no signal";
    EXPECT_EQ(wav_header_size + TapeRecording::max_samples, t.wav.size());
    EXPECT_EQ(30.0 * 60, t.seconds);
}
