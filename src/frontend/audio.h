// The speaker on the host's sound device: after every slice of the machine the
// samples the speaker made (speaker.h) are queued on an SDL device in queueing
// mode, 96,000 samples a second, signed 16-bit, mono, at the user's volume.
#pragma once
#include <SDL_audio.h>

#include <cstddef>
#include <cstdint>

#include "session.h"

extern SDL_AudioDeviceID audioDevice; // 0 when no device could be opened
// What the band says when there is no sound device.
constexpr const char* no_sound_text = "NO SOUND: NO AUDIO DEVICE";
extern bool muted;
extern uint8_t volume; // amplitude of the sound, 0-120 steps of 256

constexpr uint8_t audio_max_volume = 120;
constexpr uint8_t audio_start_volume = 4;
// The queue is kept within this many samples (100 ms): when the machine runs
// ahead of the device (tape fast-forward, or a host clock a little faster than
// the sound card's), samples that would exceed it are dropped instead of
// making the sound lag further and further behind the picture.
constexpr uint32_t audio_max_queued_samples = 9600;
// The device takes 4,096 samples at a time. When it has emptied the queue
// (at the start, after a pause, or when the host fell behind) this much
// silence goes ahead of the next samples, so that the frames that follow
// find some in hand and the device does not run dry between them again.
constexpr uint32_t audio_device_samples = 4096;
constexpr uint32_t audio_cushion_samples = 1024;

// Opens the default output device and starts the speaker's sound from the
// machine's clock `now`. On failure
// says so in one line on standard error and leaves the emulator silent.
// Expects the SDL audio subsystem to be initialised (or tries to do so).
bool audio_open(uint64_t now);
void audio_close();

// The device as the session's sound sink: the samples the machine's speaker
// made in the frame that just ran, at the user's volume, are queued. While
// muted they are dropped, and so are those that would take the queue past
// its bound.
class AudioSink final : public SoundSink {
public:
    int volume() const override;
    void take(const int16_t* samples, size_t n) override;
};

// Samples waiting in the device's queue.
uint32_t audio_queued_samples();

// Whether `samples` more may join a queue already holding `queued`.
constexpr bool audio_run_fits(uint32_t queued, uint32_t samples)
{
    return queued <= audio_max_queued_samples && samples <= audio_max_queued_samples - queued;
}

// F4: Shift raises the volume a step, Ctrl lowers it, neither toggles mute.
void audio_volume_key(bool ctrl, bool shift);
