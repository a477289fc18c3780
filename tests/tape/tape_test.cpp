// Tape recordings in-process: the WAV reader against every layout and every
// malformed file, the level detector and our decoder against recordings
// spoilt the ways real ones are (and damaged ones, which must say exactly
// what is wrong), the renderer's timing, and the cassette playing a
// recording at emulated time, up to a 16 KB program loaded by Tallix BASIC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../common/quiet_host.h"
#include "../common/test_machine.h"
#include "tallix_rom.h"
#include "tape_decode.h"
#include "test_recording.h"
#include "vz.h"
#include "vz_machine.h"
#include "wav.h"

using namespace tape_test;

namespace {

// Collects what the reader hands on.
class Collect final : public WavSink {
public:
    void begin(uint32_t r, uint64_t f) override
    {
        ++begun;
        rate = r;
        frames = f;
    }
    void samples(const int16_t* s, size_t n) override { got.insert(got.end(), s, s + n); }
    int begun = 0;
    uint32_t rate = 0;
    uint64_t frames = 0;
    std::vector<int16_t> got;
};

// Feeds a whole file in blocks of `block` bytes.
WavStatus read_all(const Bytes& file, size_t block, Collect& sink, WavReader& r)
{
    wav_begin(r, file.size());
    for (size_t at = 0; at < file.size() && r.status == WavStatus::reading; at += block)
        wav_feed(r, file.data() + at, std::min(block, file.size() - at), sink);
    return wav_end(r);
}

Bytes chunk(const char* id, const Bytes& body)
{
    Bytes c(id, id + 4);
    put_le(c, static_cast<uint32_t>(body.size()), 4);
    c.insert(c.end(), body.begin(), body.end());
    if (body.size() & 1) c.push_back(0);
    return c;
}

Bytes riff(const std::vector<Bytes>& chunks)
{
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes f = {'R', 'I', 'F', 'F'};
    put_le(f, static_cast<uint32_t>(body.size()), 4);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

Bytes format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16)
{
    Bytes f;
    put_le(f, tag, 2);
    put_le(f, channels, 2);
    put_le(f, rate, 4);
    put_le(f, rate * channels * (bits / 8u), 4);
    put_le(f, static_cast<uint32_t>(channels * (bits / 8u)), 2);
    put_le(f, bits, 2);
    if (size >= 18) put_le(f, static_cast<uint32_t>(size - 18), 2);
    if (size >= 40) {
        put_le(f, bits, 2);        // valid bits
        put_le(f, 4, 4);           // channel mask
        put_le(f, 1, 2);           // sub-format: PCM ...
        f.insert(f.end(), 14, 0x11); // ... and the rest of its identifier
    }
    f.resize(size, 0);
    return f;
}

// Eight sample values in the 16-bit range, chosen so that 8-bit files keep
// them exactly (low byte 0).
const std::vector<int16_t> values = {0, 256, -256, 32512, -32768, 1280, -12800, 25600};

Bytes pcm16(const std::vector<int16_t>& v, int channels)
{
    Bytes d;
    for (int16_t x : v)
        for (int c = 0; c < channels; ++c) put_le(d, static_cast<uint16_t>(c == 0 ? x : x / 2 * 2 - x), 2);
    return d;
}

Bytes pcm8(const std::vector<int16_t>& v)
{
    Bytes d;
    for (int16_t x : v) d.push_back(static_cast<uint8_t>((x >> 8) + 128));
    return d;
}

} // namespace

// Every layout real files come in gives the same samples, however the bytes
// arrive: unknown chunks before and after the sound (an odd-sized one with
// its pad byte), longer and extensible format chunks, 8-bit unsigned
// samples, and stereo mixed down to one channel.
TEST(WavReader, EveryLayoutGivesTheSameSamplesWhateverTheBlocks)
{
    const Bytes list = chunk("LIST", Bytes(7, 'x'));
    struct Case {
        const char* what;
        Bytes file;
        std::vector<int16_t> want;
    };
    // The right channel of the stereo files is minus the left one (rounded to
    // even), so the mix is zero: what comes out is the mix, not one channel.
    std::vector<int16_t> silent(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) silent[i] = static_cast<int16_t>((values[i] + (values[i] / 2 * 2 - values[i])) / 2);
    const Case cases[] = {
        {"16-bit mono", riff({chunk("fmt ", format(1, 1, 22050, 16)), chunk("data", pcm16(values, 1))}), values},
        {"8-bit mono", riff({chunk("fmt ", format(1, 1, 22050, 8)), chunk("data", pcm8(values))}), values},
        {"chunks around", riff({list, chunk("fmt ", format(1, 1, 22050, 16)), list, chunk("data", pcm16(values, 1)), list}),
         values},
        {"18-byte format", riff({chunk("fmt ", format(1, 1, 22050, 16, 18)), chunk("data", pcm16(values, 1))}), values},
        {"extensible format", riff({chunk("fmt ", format(0xFFFE, 1, 22050, 16, 40)), chunk("data", pcm16(values, 1))}),
         values},
        {"stereo mixed", riff({chunk("fmt ", format(1, 2, 22050, 16)), chunk("data", pcm16(values, 2))}), silent},
    };
    for (const Case& c : cases) {
        for (size_t block : {size_t{1}, size_t{3}, size_t{7}, c.file.size()}) {
            Collect sink;
            WavReader r;
            EXPECT_EQ(WavStatus::done, read_all(c.file, block, sink, r)) << c.what << " in blocks of " << block;
            EXPECT_EQ(c.want, sink.got) << c.what << " in blocks of " << block;
            EXPECT_EQ(1, sink.begun) << c.what;
            EXPECT_EQ(22050u, sink.rate) << c.what;
            EXPECT_EQ(values.size(), sink.frames) << c.what;
            EXPECT_FALSE(r.data_cut) << c.what;
        }
    }
}

// Files that cannot be played stop the reader with their reason, one line
// naming what is wrong, and hand on no sample.
TEST(WavReader, BadFilesStopWithTheirReason)
{
    const Bytes fmt = chunk("fmt ", format(1, 1, 22050, 16));
    const Bytes data = chunk("data", pcm16(values, 1));
    Bytes huge_fmt = fmt;
    huge_fmt[4] = huge_fmt[5] = huge_fmt[6] = 0xFF;
    huge_fmt[7] = 0x7F;
    Bytes cut_in_format = riff({fmt, data});
    cut_in_format.resize(12 + 8 + 10);
    struct Case {
        const char* what;
        Bytes file;
        WavStatus status;
        const char* message;
    };
    const Case cases[] = {
        {"not RIFF", Bytes{'V', 'Z', 'F', '0', 0, 0, 0, 0, 0, 0, 0, 0, 0}, WavStatus::not_wav, "no RIFF/WAVE header"},
        {"RIFF but not WAVE", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, WavStatus::not_wav,
         "no RIFF/WAVE header"},
        {"header cut", Bytes{'R', 'I', 'F', 'F', 4, 0}, WavStatus::header_cut, "ends inside its header"},
        {"cut in the format", cut_in_format, WavStatus::chunk_cut, "'fmt ' chunk claims 16 bytes, more than"},
        {"format too short", riff({chunk("fmt ", Bytes(10, 1)), data}), WavStatus::format_bad, "too short"},
        {"floating point", riff({chunk("fmt ", format(3, 1, 22050, 32)), data}), WavStatus::not_pcm, "(format 3)"},
        {"extensible, not PCM", riff({chunk("fmt ", [] { Bytes f = format(0xFFFE, 1, 22050, 16, 40); f[24] = 3; return f; }()), data}),
         WavStatus::not_pcm, "only PCM"},
        {"0 channels", riff({chunk("fmt ", format(1, 0, 22050, 16)), data}), WavStatus::no_channels, "0 channels"},
        {"3 channels", riff({chunk("fmt ", format(1, 3, 22050, 16)), data}), WavStatus::many_channels, "has 3 channels"},
        {"24 bits", riff({chunk("fmt ", format(1, 1, 22050, 24)), data}), WavStatus::bits_bad, "are 24 bits"},
        {"rate too low", riff({chunk("fmt ", format(1, 1, 7999, 16)), data}), WavStatus::rate_bad, "7999 Hz"},
        {"rate too high", riff({chunk("fmt ", format(1, 1, 96001, 16)), data}), WavStatus::rate_bad, "96001 Hz"},
        {"data first", riff({data, fmt}), WavStatus::data_first, "before its format"},
        {"no data", riff({fmt, chunk("LIST", Bytes(4, 0))}), WavStatus::no_data, "no sound data"},
        {"empty data", riff({fmt, chunk("data", Bytes(1, 0))}), WavStatus::empty, "holds no sound"},
        {"huge format chunk", riff({huge_fmt}), WavStatus::chunk_cut, "'fmt ' chunk claims 2147483647 bytes"},
    };
    for (const Case& c : cases) {
        for (size_t block : {size_t{1}, c.file.size()}) {
            Collect sink;
            WavReader r;
            EXPECT_EQ(c.status, read_all(c.file, block, sink, r)) << c.what;
            EXPECT_TRUE(sink.got.empty()) << c.what;
            const std::string m = wav_problem(r);
            EXPECT_NE(std::string::npos, m.find(c.message)) << c.what << ": " << m;
            EXPECT_EQ(std::string::npos, m.find('\n')) << c.what;
        }
    }
}

// A data chunk claiming far more than the file holds: the sound that is
// there plays (and the reader says the file was cut); one claiming more than
// 30 minutes in a file that really is that long is refused before a sample.
TEST(WavReader, DataLengthIsTheFilesNotTheHeaders)
{
    Bytes file = riff({chunk("fmt ", format(1, 1, 22050, 16)), chunk("data", pcm16(values, 1))});
    const size_t size_at = file.size() - values.size() * 2 - 4;
    for (int i = 0; i < 4; ++i) file[size_at + i] = 0xFF;
    file.push_back(0x42); // half a sample more
    Collect sink;
    WavReader r;
    EXPECT_EQ(WavStatus::done, read_all(file, 5, sink, r));
    EXPECT_EQ(values, sink.got);
    EXPECT_TRUE(r.data_cut);
    EXPECT_EQ(0xFFFFFFFFu, r.declared_data);

    const Bytes head = riff({chunk("fmt ", format(1, 1, 8000, 8)), chunk("data", {})});
    Bytes long_head = head;
    const uint32_t bytes = 8000 * 1800 + 1;
    for (int i = 0; i < 4; ++i) long_head[long_head.size() - 4 + i] = static_cast<uint8_t>(bytes >> (8 * i));
    Collect none;
    WavReader lr;
    wav_begin(lr, long_head.size() + bytes);
    EXPECT_EQ(WavStatus::too_long, wav_feed(lr, long_head.data(), long_head.size(), none));
    EXPECT_EQ(0, none.begun);
    EXPECT_EQ("the recording lasts 30 minutes; at most 30 minutes are played", wav_problem(lr));
    // Exactly 30 minutes plays.
    WavReader ok;
    for (int i = 0; i < 4; ++i) long_head[long_head.size() - 4 + i] = static_cast<uint8_t>((bytes - 1) >> (8 * i));
    wav_begin(ok, long_head.size() + bytes - 1);
    EXPECT_EQ(WavStatus::reading, wav_feed(ok, long_head.data(), long_head.size(), none));
    EXPECT_EQ(1, none.begun);
}

// wav_make writes what the reader reads back, 8 and 16 bits.
TEST(WavReader, WrittenFilesReadBack)
{
    for (int bits : {8, 16}) {
        const Bytes file = wav_make(values.data(), values.size(), 11025, bits);
        EXPECT_EQ(wav_file(1, 11025, static_cast<uint16_t>(bits), bits == 8 ? pcm8(values) : pcm16(values, 1)), file);
        Collect sink;
        WavReader r;
        EXPECT_EQ(WavStatus::done, read_all(file, 4096, sink, r));
        EXPECT_EQ(values, sink.got) << bits;
    }
}

namespace {

TapeScan scan_wav(const Bytes& file)
{
    WavReader r;
    TapeLevelDetector d;
    wav_begin(r, file.size());
    wav_feed(r, file.data(), file.size(), d);
    EXPECT_EQ(WavStatus::done, wav_end(r)) << wav_problem(r);
    return tape_scan(d.levels);
}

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
TEST(TapeDecoder, ReadsRecordingsSpoiltAsRealOnesAre)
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
TEST(TapeDecoder, FindsEveryFileOnARecording)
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
TEST(TapeDecoder, DamageIsNamedExactly)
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
TEST(TapeRenderer, WritesTheTimingOfRealRecordings)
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

namespace {

class RecordedTape : public ::testing::Test {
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
TEST_F(RecordedTape, LevelFollowsTheRecordingAtEmulatedTime)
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
TEST_F(RecordedTape, StatusShowsTheHeaderWhenItIsKnown)
{
    const Bytes wav = record({counting_program()}, Recording{});
    WavReader r;
    TapeLevelDetector d;
    wav_begin(r, wav.size());
    wav_feed(r, wav.data(), wav.size(), d);
    const TapeScan scan = tape_scan(d.levels);
    cas_set_recording(tape, std::move(d.levels), scan);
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
TEST_F(RecordedTape, SixteenKilobyteProgramLoadsThroughOurBasic)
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
    WavReader reader;
    TapeLevelDetector d;
    wav_begin(reader, wav.size());
    wav_feed(reader, wav.data(), wav.size(), d);
    const TapeScan scan = tape_scan(d.levels);
    ASSERT_NE(nullptr, scan.first_good());
    emu_drop_recording(machine, std::move(d.levels), scan);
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
