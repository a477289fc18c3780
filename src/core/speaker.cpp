// Speaker synthesis. Every change of the speaker's level adds a band-limited
// step to a buffer of pending sample differences: the integral of a
// Kaiser-windowed sinc low-pass, placed to 1/256 of a sample (a seventh of a
// processor cycle) where the change happened. A square wave made of such
// steps has no harmonics above the cut-off left to fold back into the audible
// band, and a pulse shorter than a sample still gives its exact area.
//
// Running through the differences sample by sample adds them up into the
// speaker's level, through a leak: the sum forgets its past with a time
// constant of 8,192 samples (85 ms), a first-order high-pass at 1.9 Hz. A
// real speaker cannot hold its cone out either; here it means a program that
// stops with one speaker bit set leaves no offset, and the sound settles to
// exactly zero.
//
// The steps are whole numbers (2^15 for a step of one level, each phase's
// taps adding up to exactly that), so after any number of edges the sum is
// exactly the speaker's level, and silence is exactly 0.
#include "speaker.h"

#include <array>
#include <cstring>

int speaker_level;

namespace {

// --- the step table, worked out at compile time ---------------------------

constexpr int step_half_width = 8;                      // samples either side of the centre
constexpr int step_taps = 2 * step_half_width + 1;      // differences one step touches
constexpr int step_phases = 256;                        // places between two samples
constexpr double step_cutoff = 21000.0 / speaker_sample_rate; // -6 dB point, in cycles per sample
constexpr double step_kaiser_beta = 6.0;
constexpr int32_t step_unit = 1 << 15;                  // a step of one level
static_assert(step_half_width - 1 == speaker_delay_samples);

constexpr double pi = 3.14159265358979323846;

constexpr double const_sin(double x)
{
    // Reduced to [-pi, pi], then the Taylor series to well past double precision.
    const double turns = x / (2 * pi);
    const long long whole = static_cast<long long>(turns < 0 ? turns - 0.5 : turns + 0.5);
    x -= static_cast<double>(whole) * 2 * pi;
    double term = x, sum = x;
    for (int k = 1; k < 16; ++k) {
        term *= -x * x / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

constexpr double const_sqrt(double x)
{
    if (x <= 0) return 0;
    double r = x < 1 ? 1 : x;
    for (int i = 0; i < 64; ++i) {
        const double next = 0.5 * (r + x / r);
        if (next == r) break;
        r = next;
    }
    return r;
}

// The modified Bessel function of the first kind, order 0 (Kaiser window).
constexpr double bessel_i0(double x)
{
    double term = 1, sum = 1;
    for (int k = 1; k < 32; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// The low-pass's impulse response at t samples from its centre.
constexpr double step_impulse(double t)
{
    if (t <= -step_half_width || t >= step_half_width) return 0;
    const double r = t / step_half_width;
    constexpr double window_peak = bessel_i0(step_kaiser_beta);
    const double window = bessel_i0(step_kaiser_beta * const_sqrt(1 - r * r)) / window_peak;
    const double x = 2 * step_cutoff * t;
    const double sinc = x == 0 ? 1 : const_sin(pi * x) / (pi * x);
    return 2 * step_cutoff * sinc * window;
}

struct StepTable {
    int32_t tap[step_phases][step_taps];
};

// tap[p][k]: what a step of one level placed p/256 of a sample after the
// start of sample s adds to the difference of sample s + k. The band-limited
// step H(t) is integrated once over a grid of 1/256 sample (Simpson's rule),
// and each tap is H(k + 1 - w - p/256) - H(k - w - p/256), w the half width.
constexpr StepTable make_step_table()
{
    constexpr int span = 2 * step_half_width + 2;        // H is worked out on [-w-1, w+1]
    constexpr int points = span * step_phases + 1;
    std::array<double, points> h{};
    double integral = 0;
    constexpr double dt = 1.0 / step_phases;
    double left = 0; // the impulse at -w - 1
    for (int i = 1; i < points; ++i) {
        const double a = -step_half_width - 1 + (i - 1) * dt;
        const double right = step_impulse(a + dt);
        integral += (left + 4 * step_impulse(a + dt / 2) + right) * dt / 6;
        left = right;
        h[i] = integral;
    }
    // H at t = -w - 1 + i/256.
    auto step_at = [&](int i) { return i <= 0 ? 0.0 : i >= points ? 1.0 : h[i] / integral; };

    StepTable t{};
    for (int p = 0; p < step_phases; ++p) {
        int32_t sum = 0;
        int largest = 0;
        for (int k = 0; k < step_taps; ++k) {
            // Grid index of k - w - p/256, measured from -w - 1.
            const int i = (k + 1) * step_phases - p;
            const double v = (step_at(i + step_phases) - step_at(i)) * step_unit;
            t.tap[p][k] = static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5);
            sum += t.tap[p][k];
            if (t.tap[p][k] > t.tap[p][largest]) largest = k;
        }
        // Rounding leftovers go to the largest tap: every step adds exactly one level.
        t.tap[p][largest] += step_unit - sum;
    }
    return t;
}

constexpr StepTable step_table = make_step_table();

constexpr bool taps_sum_to_one_level()
{
    for (const auto& phase : step_table.tap) {
        int32_t sum = 0;
        for (int32_t v : phase) sum += v;
        if (sum != step_unit) return false;
    }
    return true;
}
static_assert(taps_sum_to_one_level());
constexpr bool near(int32_t a, int32_t b) { return a - b <= 2 && b - a <= 2; }
// A step right on a sample boundary is symmetric about the half sample before
// its centre and leaves the last difference alone; one half-way between two
// samples is symmetric about its centre, where its largest tap is (each to
// the rounding of the taps).
static_assert(step_table.tap[0][step_taps - 1] == 0);
static_assert(near(step_table.tap[0][step_half_width - 1], step_table.tap[0][step_half_width]));
static_assert(near(step_table.tap[0][2], step_table.tap[0][step_taps - 4]));
static_assert(near(step_table.tap[step_phases / 2][3], step_table.tap[step_phases / 2][step_taps - 4]));
static_assert(step_table.tap[step_phases / 2][step_half_width] > step_unit / 3);

// --- the running state ----------------------------------------------------

// Differences for samples not yet made: room for more than two frames'
// worth (1,920 samples a frame) and one step beyond.
constexpr size_t pending_room = 8192;

// The leak: the level forgets 1/8192 of itself every sample.
constexpr int leak_shift = 13;
// The level is kept in step units times 2^16, so the leak works in whole
// numbers far below one step unit.
constexpr int level_shift = 16;
// A sample = level * volume * 256 / 2^15 = (kept level * volume) >> 23.
constexpr int output_shift = level_shift + 15 - 8;
static_assert(speaker_volume_unit == 1 << (15 - (output_shift - level_shift)));

struct Synth {
    bool running;
    uint64_t first;  // sample number of pending[0]
    size_t extent;   // pending[extent..] are all zero
    int64_t level;   // the high-passed level, step units << 16
    int32_t pending[pending_room + step_taps];
};

Synth synth;

// Makes `count` samples from the pending differences (into `out`, or into
// nothing when `out` is null) and moves the rest down.
void make_samples(size_t count, int16_t* out, int volume)
{
    const size_t with_steps = count < synth.extent ? count : synth.extent;
    int64_t level = synth.level;
    const int64_t vol = volume;
    constexpr int64_t half = int64_t{1} << (output_shift - 1);
    for (size_t i = 0; i < with_steps; ++i) {
        level += (static_cast<int64_t>(synth.pending[i]) << level_shift) - (level >> leak_shift);
        if (out) {
            int64_t s = (level * vol + half) >> output_shift;
            s = s > 32767 ? 32767 : s < -32768 ? -32768 : s;
            out[i] = static_cast<int16_t>(s);
        }
    }
    // Past the last step the level only leaks away.
    for (size_t i = with_steps; i < count; ++i) {
        if (level == 0) {
            if (out) std::memset(out + i, 0, (count - i) * sizeof *out);
            break;
        }
        level -= level >> leak_shift;
        if (out) {
            int64_t s = (level * vol + half) >> output_shift;
            s = s > 32767 ? 32767 : s < -32768 ? -32768 : s;
            out[i] = static_cast<int16_t>(s);
        }
    }
    synth.level = level;

    if (count >= synth.extent) {
        std::memset(synth.pending, 0, synth.extent * sizeof synth.pending[0]);
        synth.extent = 0;
    } else {
        const size_t left = synth.extent - count;
        std::memmove(synth.pending, synth.pending + count, left * sizeof synth.pending[0]);
        std::memset(synth.pending + left, 0, count * sizeof synth.pending[0]);
        synth.extent = left;
    }
    synth.first += count;
}

// Makes and drops the samples before `sample`: nobody took them in time.
void drop_until(uint64_t sample)
{
    if (sample <= synth.first) return;
    uint64_t gap = sample - synth.first;
    // A level left for this long (a minute and a half) has leaked away.
    constexpr uint64_t forgotten = uint64_t{1} << 23;
    if (gap > forgotten && gap - forgotten > synth.extent) {
        make_samples(synth.extent, nullptr, 0);
        synth.level = 0;
        synth.first = sample;
        return;
    }
    while (gap > 0) {
        const size_t n = gap < pending_room ? static_cast<size_t>(gap) : pending_room;
        make_samples(n, nullptr, 0);
        gap -= n;
    }
}

} // namespace

void speaker_start(uint64_t tick)
{
    std::memset(&synth, 0, sizeof synth);
    synth.first = speaker_samples_before(tick);
    synth.running = true;
}

void speaker_stop() { synth.running = false; }

bool speaker_running() { return synth.running; }

void speaker_edge(int level, uint64_t tick)
{
    const int change = level - speaker_level;
    speaker_level = level;
    if (!synth.running || change == 0) return;

    // Where the edge falls: sample s, and p/256 of a sample into it.
    uint64_t s = speaker_samples_before(tick);
    const uint64_t into = tick % speaker_ratio_cycles * speaker_ratio_samples % speaker_ratio_cycles; // 1/1183ths
    uint64_t p = (into * step_phases * 2 + speaker_ratio_cycles) / (2 * speaker_ratio_cycles);
    if (p == step_phases) {
        ++s;
        p = 0;
    }
    // An edge before the samples already made (the clock was set back) counts
    // from the first sample still open.
    if (s < synth.first) {
        s = synth.first;
        p = 0;
    }
    if (s - synth.first + step_taps > pending_room) drop_until(s + step_taps - pending_room);

    const size_t at = static_cast<size_t>(s - synth.first);
    int32_t* d = synth.pending + at;
    const int32_t* taps = step_table.tap[p];
    for (int k = 0; k < step_taps; ++k) d[k] += change * taps[k];
    if (at + step_taps > synth.extent) synth.extent = at + step_taps;
}

size_t speaker_render(uint64_t now, int16_t* out, size_t capacity, int volume)
{
    if (!synth.running) return 0;
    const uint64_t end = speaker_samples_before(now);
    if (end <= synth.first) return 0;
    const uint64_t ready = end - synth.first;
    size_t n = ready < capacity ? static_cast<size_t>(ready) : capacity;
    size_t made = 0;
    while (made < n) {
        const size_t chunk = n - made < pending_room ? n - made : pending_room;
        make_samples(chunk, out + made, volume);
        made += chunk;
    }
    return n;
}
