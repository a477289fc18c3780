// Tape recordings decoded in-process: the level detector and our decoder
// against recordings spoilt the ways real ones are (and damaged ones, which
// must say exactly what is wrong), every file on a recording found, and the
// renderer's timing read back at every rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "read_recording.h"
#include "tape_decode.h"
#include "test_recording.h"

using namespace tape_test;

namespace {

TapeScan scan_wav(const Bytes& file) { return tape_scan(levels_of(file)); }

void expect_file(const TapeFile& f, const Program& p, const std::string& what)
{
    EXPECT_EQ("", f.problem) << what;
    EXPECT_EQ(p.type, f.type) << what;
    EXPECT_EQ(p.name, f.name) << what;
    EXPECT_EQ(p.start, f.start) << what;
    EXPECT_EQ(p.start + p.data.size(), f.end) << what;
    EXPECT_EQ(p.data, f.data) << what;
}

Program machine_code(const std::string& name, size_t size)
{
    Program p;
    p.type = 0xF1;
    p.name = name;
    p.start = 0x9000;
    for (size_t i = 0; i < size; ++i) p.data.push_back(static_cast<uint8_t>(i * 37 + 11));
    return p;
}

} // namespace

// Our decoder reads recordings at every rate from 8 to 96 kHz, 8 and 16 bit,
// mono and stereo, spoilt as real ones are: speed off by up to 10% either
// way, noise, DC offset, upside down, soft edges and a level that drifts back
// to 0 in the pause, any leader and pause length.
TEST(TapeDecodeTest, ReadsRecordingsSpoiltAsRealOnesAre)
{
    const Program p = machine_code("ALL BYTES", 256);
    std::vector<Recording> cases;
    const uint32_t rates[] = {8000, 11025, 22050, 44100, 48000, 96000};
    const double speeds[] = {0.9, 0.95, 1.0, 1.05, 1.1};
    int n = 0;
    for (uint32_t rate : rates) {
        for (double speed : speeds) {
            Recording r;
            r.rate = rate;
            r.speed = speed;
            r.bits = n % 2 ? 8 : 16;
            r.stereo = n % 3 == 0;
            const bool soft = n % 4 == 3;
            r.lowpass_hz = soft ? 2000 + 500 * (n % 3) : 0;
            r.highpass_hz = soft ? 50 + 50 * (n % 3) : 0;
            r.noise = soft ? 0.1 : n % 4 == 1 ? 0.0 : 0.25;
            r.dc = (n % 5 - 2) * 0.15;
            r.inverted = n % 4 < 2;
            r.leader = n % 3 == 1 ? 12 : 255;
            r.pause_us = 2000 + (n % 7) * 500;
            cases.push_back(r);
            ++n;
        }
    }
    for (const Recording& r : cases) {
        const TapeScan scan = scan_wav(record({p}, r));
        ASSERT_EQ(1u, scan.files.size()) << describe(r) << ": " << scan.problem;
        expect_file(scan.files[0], p, describe(r));
    }
}

// Every file on a recording is found, in order, with its own type, name
// (empty, or 17 characters with no end mark) and addresses.
TEST(TapeDecodeTest, FindsEveryFileOnARecording)
{
    Program empty_name = counting_program();
    empty_name.name = "";
    const std::vector<Program> programs = {counting_program(), machine_code("SEVENTEEN LETTERS", 3000), empty_name};
    const TapeScan scan = scan_wav(record(programs, Recording{}));
    ASSERT_EQ(3u, scan.files.size()) << scan.problem;
    for (size_t i = 0; i < programs.size(); ++i) expect_file(scan.files[i], programs[i], "file " + std::to_string(i));
    EXPECT_EQ(3, scan.good_files());
    EXPECT_LT(scan.files[0].last_byte_sample, scan.files[1].first_sample);
    EXPECT_LT(scan.files[1].last_byte_sample, scan.files[2].first_sample);
}

// A damaged recording is named exactly: where the signal breaks off or the
// checksum fails (bytes counted from the type byte), or that no file is on
// it at all.
TEST(TapeDecodeTest, DamageIsNamedExactly)
{
    const Program p = counting_program(); // type 0, "HELLO" and its end 1-6, addresses 7-10, data 11-42, sum 43-44
    Recording flipped, cut;
    flipped.flip_byte = 20; // a data byte 0x20 read as 0x21
    cut.cut_at_byte = 30;
    struct Case {
        const char* what;
        Bytes wav;
        std::string problem;
    };
    const Case cases[] = {
        {"a data bit turned over", record({p}, flipped), "checksum wrong at byte 43 (the tape says 0A5A, the bytes add up to 0A5B)"},
        {"cut off in the data", record({p}, cut), "the signal breaks off at byte 30"},
    };
    for (const Case& c : cases) {
        const TapeScan scan = scan_wav(c.wav);
        ASSERT_EQ(1u, scan.files.size()) << c.what;
        EXPECT_EQ(c.problem, scan.files[0].problem) << c.what;
        EXPECT_STREQ("HELLO", scan.files[0].name) << c.what;
        EXPECT_EQ(nullptr, scan.first_good()) << c.what;
    }
    EXPECT_EQ("no leader found", scan_wav(wav_file(1, 8000, 8, Bytes(8000, 128))).problem);
    Recording noisy;
    noisy.noise = 0.5;
    EXPECT_EQ("no leader found", scan_wav(record({}, noisy)).problem);
    // Forty leader bytes and nothing after them.
    std::vector<Piece> lead{{0, 100000}};
    for (int i = 0; i < 40; ++i) put_byte(lead, 0x80);
    lead.push_back({0, 100000});
    Bytes pcm;
    for (int x : samples(lead, Recording{})) put_le(pcm, static_cast<uint16_t>(x), 2);
    EXPECT_EQ("a leader but no sync bytes after it", scan_wav(wav_file(1, 44100, 16, pcm)).problem);
}

// The renderer writes the half-cycles of recordings made for real machines
// (6 and 13 samples at 22,050 Hz), a 255-byte leader and a 4 ms pause after
// the name, and our decoder reads back what it wrote at every rate.
TEST(TapeDecodeTest, RendererWritesTheTimingOfRealRecordings)
{
    const Program hello = counting_program();
    const TapeProgram tp{hello.type, hello.name.c_str(), hello.start, hello.data.data(),
                         static_cast<uint16_t>(hello.data.size())};
    const std::vector<int16_t> s = tape_render(&tp, 1, 22050);
    std::vector<size_t> runs; // lengths of the runs of one level, silence left out
    for (size_t i = 0; i < s.size();) {
        size_t j = i;
        while (j < s.size() && s[j] == s[i]) ++j;
        if (s[i] != 0) runs.push_back(j - i);
        i = j;
    }
    // Leader: per byte a 1 (six short halves) and seven 0s (two short, two long).
    ASSERT_GT(runs.size(), 255u * 34);
    for (size_t b = 0; b < 255; ++b) {
        const size_t* r = &runs[b * 34];
        for (int i = 0; i < 6; ++i) ASSERT_EQ(6u, r[i]) << "leader byte " << b;
        for (int bit = 0; bit < 7; ++bit) {
            EXPECT_EQ(6u, r[6 + 4 * bit]);
            EXPECT_EQ(6u, r[7 + 4 * bit]);
            EXPECT_EQ(13u, r[8 + 4 * bit]);
            EXPECT_EQ(13u, r[9 + 4 * bit]);
        }
    }
    // The name's end byte 0 ends on a long low half, which the pause
    // lengthens by 4 ms (88 samples): the only run of its length.
    EXPECT_EQ(1, std::count(runs.begin(), runs.end(), size_t{13 + 88}));
    EXPECT_EQ(0, std::count_if(runs.begin(), runs.end(), [](size_t r) { return r != 6 && r != 13 && r != 13 + 88; }));

    for (uint32_t rate : {8000u, 11025u, 44100u, 96000u}) {
        const std::vector<int16_t> w = tape_render(&tp, 1, rate);
        TapeLevelDetector d;
        d.begin(rate, w.size());
        d.samples(w.data(), w.size());
        const TapeScan scan = tape_scan(d.levels);
        ASSERT_EQ(1u, scan.files.size()) << rate;
        expect_file(scan.files[0], hello, std::to_string(rate) + " Hz");
    }
}
