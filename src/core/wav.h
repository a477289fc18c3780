// WAV files (RIFF, PCM): a reader fed the file's bytes a block at a time, so
// a long recording never has to sit in memory whole, and a writer for the
// recordings the emulator makes. The reader walks the chunks, skips the ones
// it does not need, checks the format and hands every sample frame on as one
// mono sample; it never reads past the bytes the file really has.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Rates a tape recording may have, and how long it may play.
constexpr uint32_t wav_min_rate = 8000;
constexpr uint32_t wav_max_rate = 96000;
constexpr uint32_t wav_max_seconds = 30 * 60;

enum class WavStatus {
    reading,        // more bytes are welcome
    done,           // the audio data has been read to its end
    not_wav,        // no RIFF/WAVE header
    header_cut,     // the file ends inside its header or format chunk
    format_bad,     // a format chunk too short to hold a format
    not_pcm,        // compressed or floating-point audio
    no_channels,    // the format declares 0 channels
    many_channels,  // more than two channels
    bits_bad,       // not 8 or 16 bits a sample
    rate_bad,       // outside 8,000-96,000 samples a second
    chunk_cut,      // a chunk before the audio data claims more bytes than the file has
    data_first,     // audio data before any format chunk
    no_data,        // the file ends without an audio data chunk
    empty,          // the audio data holds no whole sample
    too_long,       // longer than wav_max_seconds
};

// Receives the samples: one value per sample frame, channels mixed, scaled
// to the 16-bit range whatever the file's sample size.
class WavSink {
public:
    // Called once, when the data chunk is reached, before any sample.
    virtual void begin(uint32_t rate, uint64_t frames) = 0;
    virtual void samples(const int16_t* s, size_t n) = 0;

protected:
    ~WavSink() = default;
};

struct WavReader {
    WavStatus status = WavStatus::reading;
    uint64_t file_size = 0; // the real length of the file
    uint64_t offset = 0;    // bytes of the file consumed so far
    // The format, once its chunk has been read.
    bool have_format = false;
    uint16_t format_tag = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t rate = 0;
    uint64_t frames = 0;        // sample frames in the data chunk that the file holds
    uint64_t declared_data = 0; // data bytes the chunk header claims
    bool data_cut = false;      // the data chunk claims more bytes than the file has
    char chunk_id[5] = {};      // the chunk whose header was read last
    uint64_t chunk_size = 0;    // and the length it claims

    // Parser state: what the next bytes are, and how many are still wanted.
    enum class Part { riff, chunk_header, format, skip, data } part = Part::riff;
    uint64_t left = 0; // bytes left of the current chunk (skip, format, data)
    uint8_t held[64];  // a header, format chunk or sample frame being gathered
    size_t held_len = 0;
    size_t held_want = 12;
};

// Starts reading a file of `file_size` bytes.
void wav_begin(WavReader& r, uint64_t file_size);

// Consumes the next `n` bytes of the file. Returns the status afterwards:
// `reading` while more is wanted, `done` once the data has been read (later
// bytes are ignored), or the reason the file cannot be played.
WavStatus wav_feed(WavReader& r, const uint8_t* bytes, size_t n, WavSink& sink);

// Called after the last byte: turns `reading` into the reason the file ended
// too early (header_cut or no_data).
WavStatus wav_end(WavReader& r);

// One line for the user saying why the file cannot be played (for a status
// other than reading and done), with the values that were wrong.
std::string wav_problem(const WavReader& r);

// A mono PCM WAV file of 8-bit (unsigned, as WAV keeps 8-bit samples) or
// 16-bit samples. Samples are in the 16-bit range; 8-bit files keep their
// top byte.
std::vector<uint8_t> wav_make(const int16_t* samples, size_t n, uint32_t rate, int bits);
