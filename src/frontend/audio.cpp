// The speaker's sound: no sample is computed while the machine runs. Two
// buffers stand ready, one at each level of the square wave, and every
// transition queues the stretch of the buffer whose length is the time since
// the previous transition, in samples.
#include "audio.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "frame.h"
#include "speaker.h"

SDL_AudioDeviceID audioDevice;
bool muted;
uint8_t volume = audio_start_volume;

namespace {

// Samples 0-4095 hold -volume (the low level), 4096-8191 +volume (the high one).
int8_t audioBuffer[2 * 4096];

uint8_t speaker_level; // the level last queued
uint64_t lastTick;     // `ticks` at that transition

void fill_buffers()
{
    std::memset(audioBuffer, static_cast<uint8_t>(-volume), 4096);
    std::memset(audioBuffer + 4096, volume, 4096);
}

} // namespace

bool audio_open()
{
    fill_buffers();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "tallix: no sound: %s\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = speaker_sample_rate;
    want.format = AUDIO_S8;
    want.channels = 1;
    want.samples = 4096;
    want.callback = nullptr; // queueing mode
    // No changes allowed: SDL converts when the hardware's format differs.
    audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (audioDevice == 0) {
        std::fprintf(stderr, "tallix: no sound: cannot open the audio device: %s\n", SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(audioDevice, muted ? 1 : 0);
    return true;
}

void audio_close()
{
    // What is still queued is dropped, not played out: the window closes at once.
    if (audioDevice != 0) {
        SDL_PauseAudioDevice(audioDevice, 1);
        SDL_ClearQueuedAudio(audioDevice);
        SDL_CloseAudioDevice(audioDevice);
    }
    audioDevice = 0;
}

void playSound()
{
    if (muted) return;
    speaker_level ^= 1;
    const uint64_t elapsed = ticks - lastTick;
    lastTick = ticks;
    if (audioDevice == 0) return;
    const uint32_t n = speaker_run_samples(elapsed);
    if (!audio_run_fits(SDL_GetQueuedAudioSize(audioDevice), n)) return;
    const int8_t* half = audioBuffer + (speaker_level ? 4096 : 0);
    // The longest run (4096 made odd) is one sample longer than a half: read
    // in one piece it would take its last sample from the other level, or from
    // past the end of the buffer. It goes in two pieces of the right level.
    if (n <= 4096) {
        SDL_QueueAudio(audioDevice, half, n);
    } else {
        SDL_QueueAudio(audioDevice, half, 4096);
        SDL_QueueAudio(audioDevice, half, n - 4096);
    }
}

void audio_volume_key(bool ctrl, bool shift)
{
    if (volume < audio_max_volume && shift) {
        ++volume;
        if (ctrl) --volume;
    } else if (volume > 0 && ctrl) {
        --volume;
    } else if (!ctrl && !shift) {
        muted = !muted;
    }
    fill_buffers();
}
