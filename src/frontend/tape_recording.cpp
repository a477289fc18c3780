// The tape recorder: the cassette output's level held between its changes,
// each sample the level's average over its 1/44,100 s (an edge inside a
// sample gives it a value between), at the converter's loudness, appended
// to room made when the recording started.
#include "tape_recording.h"

#include <cmath>
#include <utility>

#include "frame.h"
#include "wav.h"

namespace {

// A sample lasts this many units of cycles-times-the-rate.
constexpr uint64_t sample_units = vz_cycles_per_second;
// As loud as the converter's recordings (tape_render's amplitude), which
// wav_make keeps as 8-bit samples in the same way.
constexpr double amplitude = 24000;

} // namespace

void TapeRecording::start(std::string path, bool keep_files, int level)
{
    path_ = std::move(path);
    keep_files_ = keep_files;
    level_ = level;
    moved_ = false;
    cut_ = false;
    frame_start_ = 0;
    frame_offset_ = 0;
    rendered_ = 0;
    sample_end_ = sample_units;
    gathered_ = 0;
    file_.clear();
    file_.reserve(wav_header_size + max_samples + 1);
    file_.resize(wav_header_size);
    on_ = true;
}

void TapeRecording::frame_begins(uint64_t run_cycles) { frame_start_ = run_cycles; }

void TapeRecording::output(uint64_t cycle, int level)
{
    if (!on_) return;
    advance(frame_offset_ + (cycle > frame_start_ ? cycle - frame_start_ : 0));
    if (level != level_) moved_ = true;
    level_ = level;
}

void TapeRecording::frame_ends(uint64_t run_cycles)
{
    if (!on_) return;
    frame_offset_ += run_cycles > frame_start_ ? run_cycles - frame_start_ : 0;
    frame_start_ = run_cycles;
    advance(frame_offset_);
}

void TapeRecording::advance(uint64_t cycles)
{
    if (cut_) return;
    const uint64_t to = cycles * rate;
    while (to >= sample_end_) {
        gathered_ += level_ * static_cast<int64_t>(sample_end_ - rendered_);
        if (file_.size() - wav_header_size >= max_samples) {
            cut_ = true;
            return;
        }
        const auto v = static_cast<int16_t>(std::lround(static_cast<double>(gathered_) * amplitude / sample_units));
        file_.push_back(static_cast<uint8_t>((v >> 8) + 128));
        gathered_ = 0;
        rendered_ = sample_end_;
        sample_end_ += sample_units;
    }
    gathered_ += level_ * static_cast<int64_t>(to - rendered_);
    rendered_ = to;
}

TapeRecording::Take TapeRecording::stop()
{
    Take take;
    if (!on_) return take;
    on_ = false;
    const size_t samples = file_.size() - wav_header_size;
    wav_put_header(file_.data(), rate, 8, static_cast<uint32_t>(samples));
    if (samples & 1) file_.push_back(0);
    take.wav = std::move(file_);
    take.seconds = static_cast<double>(samples) / rate;
    take.silent = !moved_;
    take.cut = cut_;
    file_ = {};
    return take;
}
