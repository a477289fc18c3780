// The speaker as a sample stream: the host plays the one-bit speaker as a
// square wave at 96,000 samples a second, one run of constant level per
// transition, its length the emulated time since the previous transition.
#pragma once
#include <cstdint>

constexpr int speaker_sample_rate = 96000;
// 3,549,000 cycles a second / 96,000 samples a second.
constexpr double speaker_cycles_per_sample = 36.96875;
// The longest run queued at one transition; longer silences are cut to this.
constexpr uint32_t speaker_max_run = 4096;

// Samples to queue for a transition `elapsed` cycles after the previous one:
// always odd, 1 to 4097.
constexpr uint32_t speaker_run_samples(uint64_t elapsed)
{
    // Capped before the conversion: a long silence would not fit 32 bits.
    const double run = static_cast<double>(elapsed) / speaker_cycles_per_sample;
    const uint32_t n = run >= speaker_max_run ? speaker_max_run : static_cast<uint32_t>(run);
    return n | 1u;
}
static_assert(speaker_run_samples(36969) == 1001);
static_assert(speaker_run_samples(36) == 1 && speaker_run_samples(0) == 1);
static_assert(speaker_run_samples(1'000'000'000) == 4097);
