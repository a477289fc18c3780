// Recordings read as the host reads them (sound_file.h): the tape the
// converter renders, made into a WAV (8 and 16 bits), FLAC, Ogg Vorbis and
// MP3 file by libsndfile itself, decodes to the same program; every WAV
// layout gives the samples it holds; damaged and unfit files of each format
// say why in one line and print nothing else; formats are told by their
// mark, and named ones by their extension.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound_file.h"
#include "tape_decode.h"
#include "test_recording.h"
#include "wav.h"
#include "wav_layouts.h"

using namespace tape_test;
namespace fs = std::filesystem;

namespace {

// Collects what the reader hands on.
class Collect final : public SampleSink {
public:
    void begin(uint32_t r, uint64_t) override
    {
        ++begun;
        rate = r;
    }
    void samples(const int16_t* s, size_t n) override { got.insert(got.end(), s, s + n); }
    int begun = 0;
    uint32_t rate = 0;
    std::vector<int16_t> got;
};

class SoundFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tallix-sound-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // `samples` (frames of `channels`) written by libsndfile as `format`.
    Bytes encode(const std::vector<int16_t>& samples, uint32_t rate, int format, int channels = 1)
    {
        const fs::path path = dir / "made";
        SF_INFO info{};
        info.samplerate = static_cast<int>(rate);
        info.channels = channels;
        info.format = format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(nullptr, f) << sf_strerror(nullptr);
        if (!f) return {};
        sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels)));
        sf_close(f);
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
};

Program all_bytes()
{
    Program p;
    p.type = 0xF1;
    p.name = "ALL BYTES";
    p.start = 0x9000;
    for (int i = 0; i < 256; ++i) p.data.push_back(static_cast<uint8_t>(i * 37 + 11));
    return p;
}

// The converter's recording of `programs` at `rate`.
std::vector<int16_t> rendered(const std::vector<Program>& programs, uint32_t rate)
{
    std::vector<TapeProgram> tps;
    for (const Program& p : programs)
        tps.push_back({p.type, p.name.c_str(), p.start, p.data.data(), static_cast<uint16_t>(p.data.size())});
    return tape_render(tps.data(), tps.size(), rate);
}

void expect_programs(const TapeScan& scan, const std::vector<Program>& programs, const std::string& what)
{
    ASSERT_EQ(programs.size(), scan.files.size()) << what << ": " << scan.problem;
    for (size_t i = 0; i < programs.size(); ++i) {
        const TapeFile& f = scan.files[i];
        EXPECT_EQ("", f.problem) << what;
        EXPECT_EQ(programs[i].type, f.type) << what;
        EXPECT_EQ(programs[i].name, f.name) << what;
        EXPECT_EQ(programs[i].start, f.start) << what;
        EXPECT_EQ(programs[i].data, f.data) << what;
    }
}

} // namespace

// The tape the converter renders, made into each format by libsndfile and
// read back through the host's reader, the level detector and our decoder:
// the same programs, whatever the format, lossless or not, from memory and
// from an open file alike.
TEST_F(SoundFileTest, EveryFormatCarriesTheTapeToTheSamePrograms)
{
    const std::vector<Program> programs = {counting_program(), all_bytes()};
    struct Case {
        const char* what;
        int format;
        uint32_t rate;
        SoundFormat told;
    };
    const Case cases[] = {
        {"WAV 8-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, SoundFormat::wav},
        {"WAV 16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, SoundFormat::wav},
        {"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, SoundFormat::flac},
        {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, SoundFormat::ogg},
        {"Ogg Opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, SoundFormat::ogg},
        {"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, SoundFormat::mp3},
        {"MP3 at 22,050 Hz", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, SoundFormat::mp3},
    };
    for (const Case& c : cases) {
        const std::vector<int16_t> samples = rendered(programs, c.rate);
        const Bytes file = encode(samples, c.rate, c.format);
        ASSERT_FALSE(file.empty()) << c.what;
        EXPECT_EQ(c.told, sound_format_of(file.data(), file.size())) << c.what;

        TapeLevelDetector d;
        SoundRead read;
        ASSERT_TRUE(read_sound_bytes(file.data(), file.size(), d, read)) << c.what << ": " << read.problem;
        EXPECT_EQ(c.told, read.format) << c.what;
        EXPECT_EQ(c.rate, read.rate) << c.what;
        EXPECT_EQ("", read.cut_note) << c.what;
        expect_programs(tape_scan(d.levels), programs, c.what);

        const fs::path path = dir / "tape";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, f);
        TapeLevelDetector from_file;
        SoundRead file_read;
        EXPECT_TRUE(read_sound_file(f, file.size(), from_file, file_read)) << c.what << ": " << file_read.problem;
        std::fclose(f);
        EXPECT_EQ(d.levels.bits, from_file.levels.bits) << c.what << ": the file reads as the bytes do";
        EXPECT_EQ(d.levels.samples, from_file.levels.samples) << c.what;
    }
}

// Every WAV layout gives exactly the samples it holds, mixed to one
// channel; so do the files wav_make writes, 8 and 16 bits.
TEST_F(SoundFileTest, WavFilesGiveTheSamplesTheyHold)
{
    for (const WavLayout& c : wav_layouts()) {
        Collect sink;
        SoundRead read;
        EXPECT_TRUE(read_sound_bytes(c.file.data(), c.file.size(), sink, read)) << c.what << ": " << read.problem;
        EXPECT_EQ(c.stereo ? mixed_values() : values, sink.got) << c.what;
        EXPECT_EQ(1, sink.begun) << c.what;
        EXPECT_EQ(22050u, sink.rate) << c.what;
        EXPECT_EQ(values.size(), read.frames) << c.what;
    }
    for (int bits : {8, 16}) {
        const Bytes file = wav_make(values.data(), values.size(), 11025, bits);
        Collect sink;
        SoundRead read;
        EXPECT_TRUE(read_sound_bytes(file.data(), file.size(), sink, read)) << read.problem;
        EXPECT_EQ(values, sink.got) << bits;
    }
}

// Files that cannot be played say why in one line; a file cut part-way
// plays what is there, with a note saying so. The decoders print nothing
// of their own on standard error, however damaged the file.
TEST_F(SoundFileTest, DamagedAndUnfitFilesSayWhy)
{
    const std::vector<int16_t> tape = rendered({counting_program()}, 22050);
    const Bytes flac = encode(tape, 22050, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const Bytes ogg = encode(tape, 22050, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    const Bytes mp3 = encode(tape, 22050, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    ASSERT_TRUE(!flac.empty() && !ogg.empty() && !mp3.empty());
    auto first = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
    auto spoilt = [](Bytes b, size_t from) {
        for (size_t i = from; i < b.size(); i += 7) b[i] ^= 0x5A;
        return b;
    };
    std::vector<int16_t> three(3 * 4000);
    for (size_t i = 0; i < three.size(); ++i) three[i] = static_cast<int16_t>(i * 97);
    struct Case {
        const char* what;
        Bytes file;
        const char* problem;  // empty: it plays
        const char* cut_note; // when it plays: what the note says
    };
    const Case cases[] = {
        {"FLAC cut in its header", first(flac, 30), "the FLAC file cannot be decoded: it is damaged or cut short", ""},
        {"FLAC cut in half", first(flac, flac.size() / 2), "", "the FLAC "},
        {"FLAC spoilt after its header", spoilt(flac, 42),
         "the FLAC file cannot be decoded (flac decoder lost sync): it is damaged or cut short", ""},
        {"FLAC spoilt part-way", spoilt(flac, 200), "",
         "the FLAC file breaks off, damaged or cut short, after 0.4 s of sound (flac decoder lost sync)"},
        {"FLAC at 4,000 Hz", encode(tape, 4000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16),
         "the FLAC sample rate is 4000 Hz; from 8000 to 96000 Hz are read", ""},
        {"FLAC of 3 channels", encode(three, 22050, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 3),
         "the FLAC file has 3 channels; only mono and stereo are read", ""},
        // Ogg counts no samples in its header: cut, it plays what is there
        // (and our decoder says where the tape breaks off).
        {"Ogg cut in half", first(ogg, ogg.size() / 2), "", ""},
        {"Ogg cut in its header", first(ogg, 40), "the Ogg file cannot be decoded: it is damaged or cut short", ""},
        {"MP3 cut in its first frame", first(mp3, 20), "the MP3 file cannot be decoded: it is damaged or cut short",
         ""},
        {"MP3 spoilt after its first frames", spoilt(mp3, 600), "", ""},
        {"MP3 of nothing but marks", Bytes{0xFF, 0xFB, 0x90, 0x00, 0xFF, 0xFB, 0x90, 0x00},
         "the MP3 file cannot be decoded: it is damaged or cut short", ""},
        {"WAV of no channels", wav_file(0, 22050, 16, Bytes(64, 0)), "the WAV file declares 0 channels", ""},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, "not a sound recording (WAV, FLAC, Ogg or MP3)", ""},
        {"nothing", Bytes{}, "not a sound recording (WAV, FLAC, Ogg or MP3)", ""},
    };
    for (const Case& c : cases) {
        Collect sink;
        SoundRead read;
        testing::internal::CaptureStderr();
        const bool played = read_sound_bytes(c.file.data(), c.file.size(), sink, read);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ("", printed) << c.what;
        EXPECT_EQ(std::string(c.problem), read.problem) << c.what;
        EXPECT_EQ(!*c.problem, played) << c.what;
        EXPECT_FALSE(read.io_failed) << c.what;
        EXPECT_EQ(std::string::npos, read.problem.find('\n')) << c.what;
        if (played) {
            EXPECT_EQ(read.frames, sink.got.size()) << c.what;
            EXPECT_EQ(0u, read.cut_note.rfind(c.cut_note, 0)) << c.what << ": " << read.cut_note;
            EXPECT_EQ(std::string::npos, read.cut_note.find('\n')) << c.what;
        }
    }
}

// A file's mark tells its format; its name's extension tells what it
// claims to be, for the message when it is not.
TEST_F(SoundFileTest, FormatsAreToldByMarkAndNamedByExtension)
{
    struct Mark {
        Bytes head;
        SoundFormat format;
    };
    const Mark marks[] = {
        {{'R', 'I', 'F', 'F'}, SoundFormat::wav},        {{'f', 'L', 'a', 'C'}, SoundFormat::flac},
        {{'O', 'g', 'g', 'S'}, SoundFormat::ogg},        {{'I', 'D', '3', 4}, SoundFormat::mp3},
        {{0xFF, 0xFB, 0x90, 0x44}, SoundFormat::mp3},    {{0xFF, 0xF3, 0x48, 0xC4}, SoundFormat::mp3},
        {{0xFF, 0xFB, 0xF0, 0x44}, SoundFormat::none},   // the reserved bit rate
        {{0xFF, 0xF9, 0x90, 0x44}, SoundFormat::none},   // no layer
        {{'V', 'Z', 'F', '0'}, SoundFormat::none},       {{'R', 'I', 'F'}, SoundFormat::none},
        {{0x89, 'P', 'N', 'G'}, SoundFormat::none},
    };
    for (const Mark& m : marks)
        EXPECT_EQ(m.format, sound_format_of(m.head.data(), m.head.size())) << int(m.head[0]) << int(m.head[1]);
    struct Name {
        const char* name;
        SoundFormat format;
        const char* reason;
        const char* band;
    };
    const Name names[] = {
        {"fake.wav", SoundFormat::wav, "not a WAV recording (no RIFF header)", "NOT A WAV RECORDING"},
        {"TAPE.WAV", SoundFormat::wav, "not a WAV recording (no RIFF header)", "NOT A WAV RECORDING"},
        {"a.b.flac", SoundFormat::flac, "not a FLAC recording (no fLaC mark)", "NOT A FLAC RECORDING"},
        {"x.Ogg", SoundFormat::ogg, "not an Ogg recording (no OggS page)", "NOT AN OGG RECORDING"},
        {"x.opus", SoundFormat::ogg, "not an Ogg recording (no OggS page)", "NOT AN OGG RECORDING"},
        {"song.mp3", SoundFormat::mp3, "not an MP3 recording (no MPEG audio frame or ID3 tag at its start)",
         "NOT AN MP3 RECORDING"},
        {"game.vz", SoundFormat::none, "", ""},
        {"wav", SoundFormat::none, "", ""},
    };
    for (const Name& n : names) {
        EXPECT_EQ(n.format, sound_format_named(n.name)) << n.name;
        if (n.format == SoundFormat::none) continue;
        EXPECT_EQ(n.reason, not_a_recording_reason(n.format)) << n.name;
        EXPECT_EQ(n.band, not_a_recording_band(n.format)) << n.name;
    }
}
