// The speaker on the host's sound device: each speaker transition queues a run
// of constant level, as long as the emulated time since the previous one, on
// an SDL device in queueing mode (96,000 samples a second, signed 8-bit, mono).
#pragma once
#include <SDL_audio.h>

#include <cstdint>

extern SDL_AudioDeviceID audioDevice; // 0 when no device could be opened
extern bool muted;
extern uint8_t volume; // amplitude of the square wave, 0-120

constexpr uint8_t audio_max_volume = 120;
constexpr uint8_t audio_start_volume = 4;
// The queue is kept within this many samples (100 ms): when the machine runs
// ahead of the device (tape fast-forward, or a host clock a little faster than
// the sound card's), runs that would exceed it are dropped instead of making
// the sound lag further and further behind the picture.
constexpr uint32_t audio_max_queued_samples = 9600;

// Opens the default output device and fills the two level buffers. On failure
// says so in one line on standard error and leaves the emulator silent.
// Expects the SDL audio subsystem to be initialised (or tries to do so).
bool audio_open();
void audio_close();

// The machine's speaker changed level (called from inside a processor slice).
void playSound();

// Whether a run of `samples` may join a queue already holding `queued`.
constexpr bool audio_run_fits(uint32_t queued, uint32_t samples)
{
    return queued <= audio_max_queued_samples && samples <= audio_max_queued_samples - queued;
}

// F4: Shift raises the volume a step, Ctrl lowers it, neither toggles mute.
void audio_volume_key(bool ctrl, bool shift);
