// The speaker recorded to a WAV file (the runner's --sound): the samples the
// window would queue, kept from the start of the recording and written as a
// 96 kHz mono 16-bit WAV file (the core's wav module) when it is finished.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "outcome.h"
#include "session.h"

class SoundRecording final : public SoundSink {
public:
    // The volume the window starts with: the recording holds exactly the
    // samples it would queue.
    static constexpr int recording_volume = 4;

    int volume() const override { return recording_volume; }
    void take(const int16_t* samples, size_t n) override;

    bool on() const { return on_; }
    // Starts a new recording into `path`, finishing an earlier one first (its
    // outcome is returned). The speaker starts at rest where it is at
    // `now`: a level held from before is no click.
    Outcome start(const std::string& path, uint64_t now);
    // Writes the recording, if one is on, through a temporary file renamed
    // into place.
    Outcome finish();

private:
    // A WAV file counts its bytes in 32 bits: six hours of sound.
    static constexpr size_t max_samples = (0xFFFFFFFFu - 36) / 2;
    bool on_ = false;
    bool cut_ = false;
    std::string path_;
    std::vector<int16_t> samples_;
};
