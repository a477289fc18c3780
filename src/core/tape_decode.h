// Tape recordings of the machine's programs, both ways. Reading: the sound of
// a recording is turned once, at load time, into a track of levels (one bit a
// sample) by a detector with hysteresis, which the cassette plays back and
// our own decoder reads files from. Writing: programs rendered as the signal
// the machine records, with the timing measured in real recordings.
//
// On tape a 1 bit is three short cycles and a 0 bit a short cycle and a long
// one, most significant bit first. A file is a leader of 0x80 bytes, five
// 0xFE sync bytes, the type, the name (ended by 0 unless it has 17
// characters), a short pause, the start and end addresses, the data and a
// 16-bit sum of the address and data bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Rates a tape recording may have, and how long it may play.
constexpr uint32_t recording_min_rate = 8000;
constexpr uint32_t recording_max_rate = 96000;
constexpr uint32_t recording_max_seconds = 30 * 60;

// A recording as levels: bit i of the track is the signal at sample i (1 high).
struct TapeLevels {
    std::vector<uint8_t> bits;
    uint64_t samples = 0;
    uint32_t rate = 0;

    bool level(uint64_t i) const { return (bits[i >> 3] >> (i & 7)) & 1; }
    void push(bool high)
    {
        if ((samples & 7) == 0) bits.push_back(0);
        if (high) bits.back() |= static_cast<uint8_t>(1u << (samples & 7));
        ++samples;
    }
};

// Receives a recording's sound as the host decodes it: one value per sample
// frame, channels mixed, scaled to the 16-bit range whatever the file's
// sample size or format.
class SampleSink {
public:
    // Called once, before any sample: the rate, and how many frames the file
    // says it holds (a guess for some formats; room is made for them).
    virtual void begin(uint32_t rate, uint64_t frames) = 0;
    virtual void samples(const int16_t* s, size_t n) = 0;

protected:
    ~SampleSink() = default;
};

// Turns samples into levels as they arrive from the host's decoder. The detector
// follows the signal's highest and lowest excursions (rising at once,
// sinking slowly), and changes level only when the signal has crossed well
// past the middle between them: a DC offset, a baseline that shifts after a
// pause (as AC coupling makes it), quiet and loud recordings all read alike,
// and noise riding on a level cannot flip it. Polarity is kept as recorded;
// the machine's loader and our decoder both time the cycles and care not
// which way up they are.
class TapeLevelDetector final : public SampleSink {
public:
    TapeLevels levels;

    void begin(uint32_t rate, uint64_t frames) override;
    void samples(const int16_t* s, size_t n) override;

private:
    bool started_ = false;
    bool high_ = false;
    double top_ = 0;
    double bottom_ = 0;
    double rise_ = 0; // share of the distance to a new extreme taken each sample
    double sink_ = 0; // share of the distance back towards the signal
};

// A program as it travels on tape.
struct TapeFile {
    uint8_t type = 0;
    char name[18] = {};   // zero-terminated, up to 17 characters
    uint16_t start = 0;
    uint16_t end = 0;     // the address after the last byte
    std::vector<uint8_t> data;
    // Where it lies in the recording (samples): the type byte's first sample
    // and the checksum's last byte's first sample.
    uint64_t first_sample = 0;
    uint64_t last_byte_sample = 0;
    // Empty for a good file, else why it cannot be used ("checksum wrong at
    // byte n ..."); bytes are counted from the type byte, which is byte 0.
    std::string problem;
};

struct TapeScan {
    std::vector<TapeFile> files;
    std::string problem;           // when no file was found: why ("no leader found")
    bool leader_found = false;     // anything that sounds like a tape at all
    uint64_t last_edge_sample = 0; // the last change of level in the recording
    int good_files() const;
    const TapeFile* first_good() const;
};

// Reads every file from a recording, with our own decoder (the ROM is not
// involved). Damaged files are listed with their problem; the search goes on
// after them.
TapeScan tape_scan(const TapeLevels& levels);

// The file type as a word: BASIC, machine code, or the byte in hex.
std::string tape_type_name(uint8_t type);

// Timing of the signal the machine records, as measured in recordings made
// for real machines: short and long half-cycles, the pause between the name
// and the addresses, and the length of the leader.
struct TapeTiming {
    double short_half_us = 1e6 * 6 / 22050; // 272 us
    double long_half_us = 1e6 * 13 / 22050; // 590 us
    double pause_us = 4000;
    int leader_bytes = 255;
    int trailer_bytes = 20;
    double silence_s = 0.5; // before the first file, between files and after the last
};

// One program to record.
struct TapeProgram {
    uint8_t type;
    const char* name; // zero-terminated; only the first 17 characters are recorded
    uint16_t start;
    const uint8_t* data;
    uint16_t len;
};

// Renders programs one after the other as a recording at `rate` samples a
// second: a square wave of +-`amplitude` around 0 (silence is 0).
// `time_scale` stretches every duration (1.05 plays 5% slow).
std::vector<int16_t> tape_render(const TapeProgram* programs, size_t count, uint32_t rate,
                                 int16_t amplitude = 24000, double time_scale = 1.0,
                                 const TapeTiming& timing = TapeTiming{});
