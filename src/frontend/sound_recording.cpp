// Recording the speaker: samples appended as the session hands them over,
// the file made by wav_make and written atomically at the end.
#include "sound_recording.h"

#include "host_files.h"
#include "speaker.h"
#include "wav.h"

void SoundRecording::take(const int16_t* samples, size_t n)
{
    if (!on_) return;
    const size_t room = max_samples - samples_.size();
    samples_.insert(samples_.end(), samples, samples + (n < room ? n : room));
    cut_ = cut_ || n > room;
}

Outcome SoundRecording::start(const std::string& path, uint64_t now)
{
    Outcome earlier = finish();
    path_ = path;
    samples_.clear();
    on_ = true;
    speaker_start(now);
    return earlier;
}

Outcome SoundRecording::finish()
{
    if (!on_) return Outcome::done();
    on_ = false;
    speaker_stop();
    Outcome o;
    if (cut_) o.note("", path_ + ": the recording stops after six hours, as much as a WAV file holds");
    cut_ = false;
    const std::vector<uint8_t> wav = wav_make(samples_.data(), samples_.size(), speaker_sample_rate, 16);
    samples_ = {};
    std::string error;
    if (!write_file_replacing(path_.c_str(), wav.data(), wav.size(), error))
        return o.then(Outcome::failed("", error));
    return o;
}
