// Fuzz target: a dropped tape recording. Any bytes as a WAV file go through
// the WAV reader (whole, and again in small blocks, which must give the same
// result), the level detector and our decoder; a file that plays is then
// played by the cassette from its first sample to its end. The reader must
// never hand on more sound than the file holds, a refused file must say why
// in one line, and the decoder's files must be whole.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cas.h"
#include "frame.h"
#include "fuzz_check.h"
#include "tape_decode.h"
#include "tape_title.h"
#include "wav.h"

namespace {

VzTape tape;

struct Result {
    WavStatus status;
    std::string problem;
    TapeLevels levels;
    uint64_t frames;
};

Result read(const uint8_t* bytes, size_t size, size_t block)
{
    WavReader r;
    TapeLevelDetector d;
    wav_begin(r, size);
    for (size_t at = 0; at < size && r.status == WavStatus::reading; at += block)
        wav_feed(r, bytes + at, size - at < block ? size - at : block, d);
    const WavStatus s = wav_end(r);
    return Result{s, wav_problem(r), std::move(d.levels), r.frames};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const Result whole = read(bytes, size, size ? size : 1);
    const Result split = read(bytes, size, size % 13 + 1);
    FUZZ_CHECK(whole.status == split.status);
    FUZZ_CHECK(whole.problem == split.problem);
    FUZZ_CHECK(whole.status != WavStatus::reading);
    if (whole.status != WavStatus::done) {
        FUZZ_CHECK(!whole.problem.empty() && whole.problem.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(whole.problem.empty());
    // Every sample frame the file holds, and not one more: a frame is at
    // least a byte.
    FUZZ_CHECK(whole.levels.samples == whole.frames && whole.frames > 0 && whole.frames <= size);
    FUZZ_CHECK(whole.levels.rate >= wav_min_rate && whole.levels.rate <= wav_max_rate);
    FUZZ_CHECK(whole.levels.bits == split.levels.bits && whole.levels.samples == split.levels.samples);

    const TapeScan scan = tape_scan(whole.levels);
    FUZZ_CHECK(scan.files.empty() != scan.problem.empty());
    for (const TapeFile& f : scan.files) {
        FUZZ_CHECK(std::strlen(f.name) <= 17);
        if (f.problem.empty()) FUZZ_CHECK(f.data.size() == static_cast<size_t>(f.end - f.start));
        FUZZ_CHECK(f.first_sample < whole.levels.samples);
    }

    // Played by the cassette: every sample's level at its moment, then the end.
    TapeLevels copy = whole.levels;
    cas_set_recording(tape, std::move(copy), scan);
    tape.start_tick = 1000;
    const uint64_t lead = uint64_t{cas_leading_silence_units} * cas_unit_cycles;
    const uint64_t length = cas_tape_cycles(tape);
    FUZZ_CHECK(length > lead);
    FUZZ_CHECK(cas_read(tape, lead - 1) == 0);
    const TapeLevels& l = whole.levels;
    for (uint64_t i = 0; i < l.samples; ++i) {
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
