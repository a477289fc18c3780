// WAV files (RIFF, PCM): a check of a file's header, fed the file's bytes a
// block at a time up to the start of its sound, and a writer for the
// recordings the emulator makes. The check walks the chunks, skips the ones
// it does not need and checks the format against what a tape recording may
// be, naming exactly what is wrong with a damaged file; it never reads past
// the bytes the file really has. The sound itself is decoded by the host
// (libsndfile), which hands the samples on to the level detector.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class WavStatus {
    reading,        // more bytes are welcome
    done,           // the header is whole and good: the sound data starts at data_offset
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
    too_long,       // longer than recording_max_seconds
};

struct WavHeader {
    WavStatus status = WavStatus::reading;
    uint64_t file_size = 0; // the real length of the file
    uint64_t offset = 0;    // bytes of the file consumed so far
    // The format, once its chunk has been read.
    bool have_format = false;
    uint16_t format_tag = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t rate = 0;
    uint64_t data_offset = 0;   // where the sound data starts in the file
    uint64_t frames = 0;        // sample frames in the data chunk that the file holds
    uint64_t declared_data = 0; // data bytes the chunk header claims
    bool data_cut = false;      // the data chunk claims more bytes than the file has
    char chunk_id[5] = {};      // the chunk whose header was read last
    uint64_t chunk_size = 0;    // and the length it claims

    // Parser state: what the next bytes are, and how many are still wanted.
    enum class Part { riff, chunk_header, format, skip } part = Part::riff;
    uint64_t left = 0; // bytes left of the current chunk (skip, format)
    uint8_t held[64];  // a header or format chunk being gathered
    size_t held_len = 0;
    size_t held_want = 12;
};

// Starts checking a file of `file_size` bytes.
void wav_header_begin(WavHeader& h, uint64_t file_size);

// Consumes the next `n` bytes of the file. Returns the status afterwards:
// `reading` while more is wanted, `done` once the data chunk's header has
// been read (later bytes are ignored), or the reason the file cannot be
// played.
WavStatus wav_header_feed(WavHeader& h, const uint8_t* bytes, size_t n);

// Called after the last byte: turns `reading` into the reason the file ended
// too early (header_cut or no_data).
WavStatus wav_header_end(WavHeader& h);

// One line for the user saying why the file cannot be played (for a status
// other than reading and done), with the values that were wrong.
std::string wav_problem(const WavHeader& h);

// The 44-byte header of a mono PCM WAV file holding `data_size` bytes of
// `bits`-bit samples (8 or 16).
constexpr size_t wav_header_size = 44;
void wav_put_header(uint8_t* out, uint32_t rate, int bits, uint32_t data_size);

// A mono PCM WAV file of 8-bit (unsigned, as WAV keeps 8-bit samples) or
// 16-bit samples. Samples are in the 16-bit range; 8-bit files keep their
// top byte.
std::vector<uint8_t> wav_make(const int16_t* samples, size_t n, uint32_t rate, int bits);
