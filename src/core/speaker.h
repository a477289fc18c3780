// The speaker's sound: the machine's latch writes turned into 16-bit samples
// at 96,000 a second. The bus reports every change of the speaker's level at
// the cycle it happens; each change adds a band-limited step at its exact
// place between two samples, and the host takes the finished samples after
// every slice. The window program and the headless runner both play this.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int speaker_sample_rate = 96000;

// 3,549,000 cycles and 96,000 samples a second: 1,183 cycles are exactly 32
// samples. Sample n covers the cycles from n * 1183 / 32 on; times are
// converted with this ratio in whole numbers, so no error ever builds up.
constexpr uint64_t speaker_ratio_cycles = 1183;
constexpr uint64_t speaker_ratio_samples = 32;

// The samples that end at or before cycle `tick`.
constexpr uint64_t speaker_samples_before(uint64_t tick)
{
    return tick / speaker_ratio_cycles * speaker_ratio_samples +
           tick % speaker_ratio_cycles * speaker_ratio_samples / speaker_ratio_cycles;
}
static_assert(speaker_samples_before(1183) == 32 && speaker_samples_before(1182) == 31);
static_assert(speaker_samples_before(3549000) == 96000);

// The speaker hangs between latch bits 0 and 5, which drive its two ends:
// bit 0 alone pushes it one way, bit 5 alone the other, and with both or
// neither set both ends are at the same voltage and it rests in the middle.
constexpr int speaker_level_of(uint8_t latch) { return (latch & 0x01) - ((latch >> 5) & 0x01); }
static_assert(speaker_level_of(0x00) == 0 && speaker_level_of(0x21) == 0 && speaker_level_of(0xFF) == 0);
static_assert(speaker_level_of(0x01) == 1 && speaker_level_of(0x20) == -1 && speaker_level_of(0xFE) == -1);

// One step of the user's volume (F4) in 16-bit sample units: a level of +1
// or -1 plays at volume * 256, the same share of full scale as the volume
// had in 8-bit samples.
constexpr int speaker_volume_unit = 256;

// The sound follows the speaker half a sample late: an edge at time t,
// counted in samples, is half-way through its step at t + 1/2.
constexpr double speaker_delay_samples = 0.5;

// The speaker's level now: -1, 0 or +1, as the last edge left it. Kept
// whether or not sound is made.
int speaker_current_level();

// The speaker stands at `level` from now on, with no edge: a machine put
// into another state at once (a snapshot restored).
void speaker_place(int level);

// Starts making sound from cycle `tick` on, the speaker at rest at its
// present level; samples before it are never made. Stopping drops whatever
// was not taken.
void speaker_start(uint64_t tick);
void speaker_stop();
bool speaker_running();

// The speaker moves to `level` at cycle `tick` (the bus calls this on a latch
// write that changes the level, inside a processor slice).
void speaker_edge(int level, uint64_t tick);

// The latch set to `latch` at cycle `tick` (power-on, reset): a change of
// level is an edge. The bus, which knows the latch it replaces, calls
// speaker_edge itself when the level changes.
inline void speaker_latch(uint8_t latch, uint64_t tick)
{
    const int level = speaker_level_of(latch);
    if (level != speaker_current_level()) speaker_edge(level, tick);
}

// Whether samples may be made with 256-bit vectors where the processor has
// them (they are unless this says otherwise); the narrower ones give the same
// samples, which the tests check.
void speaker_allow_wide_vectors(bool allow);

// Writes up to `capacity` finished samples, those ending by cycle `now`, at
// the given volume (0-120); returns how many. The caller takes them after
// every slice; samples left untaken are dropped once the next edges
// need their room (a host that stops listening for a while loses them,
// nothing else).
size_t speaker_render(uint64_t now, int16_t* out, size_t capacity, int volume);
