// Fuzz target: a dropped tape recording. Any bytes as a recording go through
// the host's reader (the format's mark, the WAV header check, libsndfile for
// WAV, FLAC, Ogg and MP3), the level detector and our decoder; a file that
// plays is then played by the cassette from its start to its end. A refused
// file must say why in one line, reading the same bytes twice must give the
// same, the WAV header check must say the same whatever the blocks its bytes
// come in, a WAV file must never give more sound than it holds, and the
// decoder's files must be whole.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cas.h"
#include "frame.h"
#include "fuzz_check.h"
#include "sound_file.h"
#include "tape_decode.h"
#include "tape_title.h"
#include "wav.h"

namespace {

VzTape tape;

struct Result {
    bool played;
    SoundRead read;
    TapeLevels levels;
};

Result read(const uint8_t* bytes, size_t size)
{
    TapeLevelDetector d;
    SoundRead r;
    const bool played = read_sound_bytes(bytes, size, d, r);
    return Result{played, std::move(r), std::move(d.levels)};
}

WavHeader check_header(const uint8_t* bytes, size_t size, size_t block)
{
    WavHeader h;
    wav_header_begin(h, size);
    for (size_t at = 0; at < size && h.status == WavStatus::reading; at += block)
        wav_header_feed(h, bytes + at, size - at < block ? size - at : block);
    wav_header_end(h);
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const WavHeader whole_header = check_header(bytes, size, size ? size : 1);
    const WavHeader split_header = check_header(bytes, size, size % 13 + 1);
    FUZZ_CHECK(whole_header.status == split_header.status && whole_header.status != WavStatus::reading);
    FUZZ_CHECK(wav_problem(whole_header) == wav_problem(split_header));
    FUZZ_CHECK(whole_header.frames == split_header.frames && whole_header.data_offset == split_header.data_offset);

    const Result first = read(bytes, size);
    const Result again = read(bytes, size);
    FUZZ_CHECK(first.played == again.played && first.read.problem == again.read.problem);
    FUZZ_CHECK(first.levels.bits == again.levels.bits && first.levels.samples == again.levels.samples);
    FUZZ_CHECK(first.read.cut_note.find('\n') == std::string::npos);
    FUZZ_CHECK(!first.read.io_failed);
    if (!first.played) {
        FUZZ_CHECK(!first.read.problem.empty() && first.read.problem.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(first.read.problem.empty());
    const TapeLevels& l = first.levels;
    FUZZ_CHECK(l.samples == first.read.frames && l.samples > 0);
    FUZZ_CHECK(l.rate >= recording_min_rate && l.rate <= recording_max_rate);
    FUZZ_CHECK(l.samples <= uint64_t{recording_max_seconds} * l.rate);
    // A WAV file's header has been checked: the sound is what it holds and
    // not one frame more (a frame is at least a byte).
    if (first.read.format == SoundFormat::wav) {
        FUZZ_CHECK(whole_header.status == WavStatus::done);
        FUZZ_CHECK(l.samples <= whole_header.frames && l.samples <= size);
    }

    const TapeScan scan = tape_scan(l);
    FUZZ_CHECK(scan.files.empty() != scan.problem.empty());
    for (const TapeFile& f : scan.files) {
        FUZZ_CHECK(std::strlen(f.name) <= 17);
        if (f.problem.empty()) FUZZ_CHECK(f.data.size() == static_cast<size_t>(f.end - f.start));
        FUZZ_CHECK(f.first_sample < l.samples);
    }

    // Played by the cassette: each sample's level at its moment (a spread of
    // them for a long recording, which a few compressed bytes can make),
    // then the end.
    TapeLevels copy = l;
    cas_set_recording(tape, std::move(copy), scan);
    tape.start_tick = 1000;
    const uint64_t lead = uint64_t{cas_leading_silence_units} * cas_unit_cycles;
    const uint64_t length = cas_tape_cycles(tape);
    FUZZ_CHECK(length > lead);
    FUZZ_CHECK(cas_read(tape, lead - 1) == 0);
    const uint64_t step = l.samples / 65536 + 1;
    for (uint64_t i = 0; i < l.samples; i += step) {
        const uint64_t at = lead + (i * vz_cycles_per_second + l.rate - 1) / l.rate;
        FUZZ_CHECK(cas_read(tape, at) == (l.level(i) ? 1 : 0));
        FUZZ_CHECK(tape.start_tick == 1000 && tape.progress >= 0 && tape.progress < 100);
    }
    const std::string title = tape_title(cas_status(tape), "fuzz.wav");
    FUZZ_CHECK(title.rfind("Tallix \u2014 ", 0) == 0);
    FUZZ_CHECK(cas_read(tape, length) == 0);
    FUZZ_CHECK(tape.start_tick == 0 && tape.progress == 100);
    return 0;
}
