// The speaker's sound on the host: the core makes the samples (speaker.cpp),
// the session hands them over after every slice, and this file opens the
// device and queues them at the user's volume, keeping the queue within its
// bound.
#include "audio.h"

#include <SDL.h>

#include <string>

#include "speaker.h"
#include "user_message.h"

SDL_AudioDeviceID audioDevice;
bool muted;
uint8_t volume = audio_start_volume;

namespace {

const int16_t silence[audio_cushion_samples] = {};

} // namespace

bool audio_open(uint64_t now)
{
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        report_line(std::string("no sound: ") + SDL_GetError());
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
        report_line(std::string("no sound: cannot open the audio device: ") + SDL_GetError());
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

int AudioSink::volume() const { return ::volume; }

void AudioSink::take(const int16_t* samples, size_t n)
{
    // Muted, the speaker goes on sounding unheard, so that un-muting picks it
    // up where it is; what is queued still plays.
    if (muted || audioDevice == 0) return;
    uint32_t queued = audio_queued_samples();
    if (queued == 0) {
        SDL_QueueAudio(audioDevice, silence, sizeof silence);
        queued = audio_cushion_samples;
    }
    if (!audio_run_fits(queued, static_cast<uint32_t>(n))) return;
    SDL_QueueAudio(audioDevice, samples, static_cast<uint32_t>(n * sizeof samples[0]));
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
