// The WAV reader against every layout real files come in and every
// malformed file: the same samples whatever the blocks they arrive in, bad
// files stopped with their reason, the data's length the file's own, and
// what wav_make writes read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_recording.h"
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
TEST(WavReaderTest, EveryLayoutGivesTheSameSamplesWhateverTheBlocks)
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
TEST(WavReaderTest, BadFilesStopWithTheirReason)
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
TEST(WavReaderTest, DataLengthIsTheFilesNotTheHeaders)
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
TEST(WavReaderTest, WrittenFilesReadBack)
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
