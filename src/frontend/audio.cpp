// The speaker's sound on the host: the core makes the samples (speaker.cpp),
// this file opens the device and queues them after every slice, at the user's
// volume, keeping the queue within its bound.
#include "audio.h"

#include <SDL.h>

#include <cstdio>

#include "speaker.h"

SDL_AudioDeviceID audioDevice;
bool muted;
uint8_t volume = audio_start_volume;

namespace {

// A slice of one frame makes 1,920 samples (1,921 now and then); fast-forward
// runs slices back to back and takes them after each.
constexpr size_t take_samples = 4096;
int16_t samples[take_samples];
const int16_t silence[audio_cushion_samples] = {};

} // namespace

bool audio_open(uint64_t now)
{
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "tallix: no sound: %s\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = speaker_sample_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = audio_device_samples;
    want.callback = nullptr; // queueing mode
    // No changes allowed: SDL converts when the hardware's format differs.
    audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (audioDevice == 0) {
        std::fprintf(stderr, "tallix: no sound: cannot open the audio device: %s\n", SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(audioDevice, 0);
    speaker_start(now);
    return true;
}

void audio_close()
{
    // What is still queued is dropped, not played out: the window closes at once.
    speaker_stop();
    if (audioDevice != 0) {
        SDL_PauseAudioDevice(audioDevice, 1);
        SDL_ClearQueuedAudio(audioDevice);
        SDL_CloseAudioDevice(audioDevice);
    }
    audioDevice = 0;
}

uint32_t audio_queued_samples()
{
    return audioDevice ? SDL_GetQueuedAudioSize(audioDevice) / sizeof(int16_t) : 0;
}

void playSound(uint64_t now)
{
    for (;;) {
        const size_t n = speaker_render(now, samples, take_samples, volume);
        if (n == 0) return;
        // Muted, the speaker goes on sounding unheard, so that un-muting
        // picks it up where it is; what is queued still plays.
        if (muted || audioDevice == 0) continue;
        uint32_t queued = audio_queued_samples();
        if (queued == 0) {
            SDL_QueueAudio(audioDevice, silence, sizeof silence);
            queued = audio_cushion_samples;
        }
        if (!audio_run_fits(queued, static_cast<uint32_t>(n))) continue;
        SDL_QueueAudio(audioDevice, samples, static_cast<uint32_t>(n * sizeof samples[0]));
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
}
