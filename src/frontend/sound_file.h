// Sound recordings read for the tape: WAV, FLAC, Ogg (Vorbis or Opus) and
// MP3 files decoded through libsndfile, from a file or from bytes in memory,
// and handed to a sample sink (the core's level detector) a block at a time
// as one channel in the 16-bit range. A WAV file's header is checked first
// by the core's WAV header check, which names exactly what is wrong with a
// damaged one; the other formats are judged by what libsndfile makes of
// them. Every format has the same limits: 8,000 to 96,000 samples a second,
// one or two channels (mixed), at most 30 minutes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tape_decode.h"

enum class SoundFormat { none, wav, flac, ogg, mp3 };

// What a file's first bytes say it is: "RIFF" for WAV, "fLaC", "OggS", an
// ID3 tag or an MPEG audio frame header for MP3; none for anything else
// (and for fewer bytes than the mark).
SoundFormat sound_format_of(const uint8_t* head, size_t n);
// The bytes sound_format_of looks at.
constexpr size_t sound_mark_size = 4;

// The format a file's name announces by its extension (.wav; .flac; .ogg,
// .oga, .opus; .mp3, in any case); none for any other name.
SoundFormat sound_format_named(const std::string& name);

// The format's name in messages: "WAV", "FLAC", "Ogg", "MP3".
const char* sound_format_name(SoundFormat f);

// Why a file named as a recording of format `f` is none ("not a WAV
// recording (no RIFF header)"), and the band's words for it ("NOT A WAV
// RECORDING").
std::string not_a_recording_reason(SoundFormat f);
std::string not_a_recording_band(SoundFormat f);

// How a read went.
struct SoundRead {
    SoundFormat format = SoundFormat::none;
    uint32_t rate = 0;
    uint64_t frames = 0;  // sample frames handed on
    bool io_failed = false; // the file could not be read from (the problem says so)
    std::string problem;  // why it cannot be played; empty when it was read
    std::string cut_note; // it holds less sound than it says, or breaks off part-way: what is there plays
};

// Reads the recording in `size` bytes at `bytes`, or in the open file `file`
// of `size` bytes, into `sink`: begin() once, then every sample. False, with
// the problem in one line (not naming the file), when it cannot be played;
// the sink may have had some samples then.
bool read_sound_bytes(const uint8_t* bytes, size_t size, SampleSink& sink, SoundRead& result);
bool read_sound_file(std::FILE* file, uint64_t size, SampleSink& sink, SoundRead& result);
