// The WAV header check and writer: every layout real files come in found to
// the start of its sound whatever the blocks the bytes arrive in, malformed
// files stopped with their reason, the data's length the file's own, and
// what wav_make writes. (The sound behind the header, decoded by the host:
// sound_file_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "test_recording.h"
#include "wav.h"
#include "wav_layouts.h"

using namespace tape_test;

namespace {

// Feeds a whole file in blocks of `block` bytes.
WavStatus check_all(const Bytes& file, size_t block, WavHeader& h)
{
    wav_header_begin(h, file.size());
    for (size_t at = 0; at < file.size() && h.status == WavStatus::reading; at += block)
        wav_header_feed(h, file.data() + at, std::min(block, file.size() - at));
    return wav_header_end(h);
}

// Where the data chunk's sound starts in a file built by riff().
size_t sound_start(const Bytes& file)
{
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = uint32_t{file[at + 4]} | uint32_t{file[at + 5]} << 8 | uint32_t{file[at + 6]} << 16 |
                              uint32_t{file[at + 7]} << 24;
        if (std::equal(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4, "data"))
            return at + 8;
        at += 8 + size + (size & 1);
    }
    return 0;
}

} // namespace

// Every layout real files come in is found whole, however the bytes arrive:
// unknown chunks before and after the sound (an odd-sized one with its pad
// byte), longer and extensible format chunks, 8-bit samples, stereo; the
// check stops at the sound, saying where it starts and how long it is.
TEST(WavTest, EveryLayoutIsFoundWhateverTheBlocks)
{
    for (const WavLayout& c : wav_layouts()) {
        for (size_t block : {size_t{1}, size_t{3}, size_t{7}, c.file.size()}) {
            WavHeader h;
            EXPECT_EQ(WavStatus::done, check_all(c.file, block, h)) << c.what << " in blocks of " << block;
            EXPECT_EQ(22050u, h.rate) << c.what;
            EXPECT_EQ(c.stereo ? 2 : 1, h.channels) << c.what;
            EXPECT_EQ(values.size(), h.frames) << c.what;
            EXPECT_EQ(sound_start(c.file), h.data_offset) << c.what;
            EXPECT_FALSE(h.data_cut) << c.what;
            EXPECT_EQ("", wav_problem(h)) << c.what;
        }
    }
}

// Files that cannot be played stop the check with their reason, one line
// naming what is wrong.
TEST(WavTest, BadFilesStopWithTheirReason)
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
            WavHeader h;
            EXPECT_EQ(c.status, check_all(c.file, block, h)) << c.what;
            const std::string m = wav_problem(h);
            EXPECT_NE(std::string::npos, m.find(c.message)) << c.what << ": " << m;
            EXPECT_EQ(std::string::npos, m.find('\n')) << c.what;
        }
    }
}

// A data chunk claiming far more than the file holds: the sound that is
// there plays (and the check says the file was cut); one claiming more than
// 30 minutes in a file that really is that long is refused.
TEST(WavTest, DataLengthIsTheFilesNotTheHeaders)
{
    Bytes file = riff({chunk("fmt ", format(1, 1, 22050, 16)), chunk("data", pcm16(values, 1))});
    const size_t size_at = file.size() - values.size() * 2 - 4;
    for (int i = 0; i < 4; ++i) file[size_at + i] = 0xFF;
    file.push_back(0x42); // half a sample more
    WavHeader h;
    EXPECT_EQ(WavStatus::done, check_all(file, 5, h));
    EXPECT_EQ(values.size(), h.frames);
    EXPECT_TRUE(h.data_cut);
    EXPECT_EQ(0xFFFFFFFFu, h.declared_data);

    const Bytes head = riff({chunk("fmt ", format(1, 1, 8000, 8)), chunk("data", {})});
    Bytes long_head = head;
    const uint32_t bytes = 8000 * 1800 + 1;
    for (int i = 0; i < 4; ++i) long_head[long_head.size() - 4 + i] = static_cast<uint8_t>(bytes >> (8 * i));
    WavHeader lh;
    wav_header_begin(lh, long_head.size() + bytes);
    EXPECT_EQ(WavStatus::too_long, wav_header_feed(lh, long_head.data(), long_head.size()));
    EXPECT_EQ("the recording lasts 30 minutes; at most 30 minutes are played", wav_problem(lh));
    // Exactly 30 minutes plays.
    WavHeader ok;
    for (int i = 0; i < 4; ++i) long_head[long_head.size() - 4 + i] = static_cast<uint8_t>((bytes - 1) >> (8 * i));
    wav_header_begin(ok, long_head.size() + bytes - 1);
    EXPECT_EQ(WavStatus::done, wav_header_feed(ok, long_head.data(), long_head.size()));
    EXPECT_EQ(uint64_t{8000} * 1800, ok.frames);
}

// wav_make writes the canonical file the check finds whole, 8 and 16 bits
// (the samples read back through the host: sound_file_test.cpp).
TEST(WavTest, WrittenFilesAreCanonical)
{
    for (int bits : {8, 16}) {
        const Bytes file = wav_make(values.data(), values.size(), 11025, bits);
        EXPECT_EQ(wav_file(1, 11025, static_cast<uint16_t>(bits), bits == 8 ? pcm8(values) : pcm16(values, 1)), file);
        WavHeader h;
        EXPECT_EQ(WavStatus::done, check_all(file, 4096, h)) << bits;
        EXPECT_EQ(values.size(), h.frames) << bits;
        Bytes header(wav_header_size);
        wav_put_header(header.data(), 11025, bits, static_cast<uint32_t>(file.size() - wav_header_size));
        EXPECT_EQ(Bytes(file.begin(), file.begin() + wav_header_size), header) << bits;
    }
}
