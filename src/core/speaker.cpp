// Speaker synthesis. Every change of the speaker's level is a band-limited
// step in the wave of samples to come: the integral of a short Kaiser-windowed
// sinc low-pass (three samples wide, cut off at 22 kHz), placed to 1/256 of a
// sample (a seventh of a processor cycle) where the change happened. A square
// wave made of such steps has its harmonics beyond the audible band so far
// down that what folds back below 20 kHz is some 60 dB under the tone, and a
// pulse shorter than a sample still gives its exact area.
//
// Placing an edge (on the bus's latch write) writes the step's four samples
// and four of the new level after them, two vector stores; the wave between
// edges is the level the last one left. The levels are whole numbers (2^15
// for one level, each step's last sample exactly the whole step), so after
// any number of edges the wave is exactly the speaker's level. When the host
// takes the samples, the wave is made into 16-bit sound a block of 32 at a
// time, with vectors.
//
// What is heard is the wave less a slow copy of it, the speaker's rest
// position: a first-order high-pass at 1.9 Hz (time constant 85 ms). A real
// speaker cannot hold its cone out either; here it means a program that stops
// with one speaker bit set leaves no offset, and the sound settles to exactly 0.
#include "speaker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// On x86-64 built by GCC or clang the samples are also made with 256-bit
// vectors when the processor has them (chosen when the program starts).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TALLIX_SPEAKER_AVX2 1
#include <immintrin.h>
#else
#define TALLIX_SPEAKER_AVX2 0
#endif

namespace {

// Where the speaker stands: -1, 0 or +1.
int level_now;

// --- the step table, worked out at compile time ---------------------------

constexpr double step_half_width = 1.5;                 // samples either side of the centre
constexpr int step_taps = 4;                            // differences one step touches: 2 w + 1
constexpr int step_phases = 256;                        // places between two samples
constexpr double step_cutoff = 22000.0 / speaker_sample_rate; // -6 dB point, in cycles per sample
constexpr double step_kaiser_beta = 4.0;
constexpr int32_t step_unit = 1 << 15;                  // a step of one level
// A step placed p/256 into sample s reaches half-way at s + p/256 + w - 1.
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
    alignas(16) int32_t tap[step_phases][step_taps];
};

// tap[p][k]: what a step of one level placed p/256 of a sample after the
// start of sample s adds to the difference of sample s + k. The band-limited
// step H(t) is integrated once over a grid of 1/256 sample (Simpson's rule),
// and each tap is H(k + 1 - w - p/256) - H(k - w - p/256), w the half width.
constexpr StepTable make_step_table()
{
    constexpr double start = -step_half_width - 1;     // H is worked out on [-w-1, w+1]
    constexpr int points = static_cast<int>(2 * (step_half_width + 1)) * step_phases + 1;
    std::array<double, points> h{};
    double integral = 0;
    constexpr double dt = 1.0 / step_phases;
    double left = 0; // the impulse at the start
    for (int i = 1; i < points; ++i) {
        const double a = start + (i - 1) * dt;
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
// A step right on a sample boundary is symmetric about the sample after it
// and leaves the last difference alone; one half-way between two samples is
// symmetric about the middle of its four (each to the rounding of the taps).
static_assert(step_table.tap[0][3] == 0);
static_assert(near(step_table.tap[0][0], step_table.tap[0][2]) && step_table.tap[0][1] > step_unit / 2);
static_assert(near(step_table.tap[128][0], step_table.tap[128][3]));
static_assert(near(step_table.tap[128][1], step_table.tap[128][2]));

// The same steps as levels, for each size a step can have: shape[size][p][k]
// is the level a step of size -2, -1, 1 or 2 (row 0 to 3) placed p/256 into
// sample s has reached at sample s + k; from s + 3 on it is the whole step.
struct StepShapes {
    alignas(16) int32_t shape[4][step_phases][step_taps];
};
constexpr int step_sizes[4] = {-2, -1, 1, 2};
constexpr int size_row(int32_t change) { return change + 2 - (change > 0); }
static_assert(size_row(-2) == 0 && size_row(-1) == 1 && size_row(1) == 2 && size_row(2) == 3);
constexpr StepShapes make_step_shapes()
{
    StepShapes t{};
    for (int row = 0; row < 4; ++row)
        for (int p = 0; p < step_phases; ++p) {
            int32_t sum = 0;
            for (int k = 0; k < step_taps; ++k) t.shape[row][p][k] = step_sizes[row] * (sum += step_table.tap[p][k]);
        }
    return t;
}
constexpr StepShapes step_shapes = make_step_shapes();
static_assert(step_shapes.shape[2][0][3] == step_unit && step_shapes.shape[0][255][3] == -2 * step_unit);

// --- the running state ----------------------------------------------------

// Where a cycle `part` cycles into a block of 1,183 (32 samples) falls, in
// 1/256 of a sample, rounded: sample q / 256 of the block and q % 256 into it
// (for edges the quick way in speaker_edge does not place).
struct PlaceTable {
    uint16_t q[speaker_ratio_cycles];
};
constexpr PlaceTable make_place_table()
{
    PlaceTable t{};
    for (uint32_t part = 0; part < speaker_ratio_cycles; ++part)
        t.q[part] = static_cast<uint16_t>((part * speaker_ratio_samples * step_phases + speaker_ratio_cycles / 2) /
                                          speaker_ratio_cycles);
    return t;
}
constexpr PlaceTable place_table = make_place_table();
// Rounding never reaches the next block: the last cycle is 8,185/256 in.
static_assert(place_table.q[speaker_ratio_cycles - 1] == 8185 && place_table.q[37] == 256);

// The rest position follows the wave, moving 1/256 of the way towards it over
// every block of 32 samples: 1/8192 a sample, a time constant of 8,192
// samples (85 ms). What it moves towards is the mean of the block before, so
// that a tone in step with the blocks cannot pull it aside. Within a block it
// moves in a straight line, so the sound has no steps of its own. It keeps 8
// bits below a level unit and moves at least one of them a block until it is
// there, so it settles on the level exactly and silence is 0.
constexpr size_t block = 32;
constexpr int32_t rest_scale = 256; // fraction of a level unit the rest position keeps
constexpr int rest_shift = 8;       // it moves 1/256 of the way a block
static_assert(block * (1 << rest_shift) == 8192);
// What is heard is worked out with 13 fraction bits: the wave * 8192 less the
// rest position * 32, which then moves `moved` units a sample.
constexpr int32_t heard_scale = 8192;
static_assert(heard_scale == rest_scale * static_cast<int32_t>(block));

// Samples of the wave kept ahead of the host: four frames' worth (1,920
// samples a frame).
constexpr size_t wave_room = 8192;

struct Synth {
    bool running;
    uint64_t first;    // sample number of wave[0]
    size_t filled;     // wave[0..filled) is written; past it the wave is `settled`, the next four written so
    size_t busy;       // past wave[busy] no step is still on its way (as far as make_samples knows)
    int32_t settled;   // the level once every placed step is over, level units
    int32_t rest;      // the rest position at the start of this block, level units * 256
    int32_t moved;     // how far it moves over this block
    size_t into;       // samples of this block made so far
    int32_t sum;       // the wave summed over them
    int32_t last_sum;  // the wave summed over the whole block before
    alignas(32) int32_t wave[wave_room + 16]; // past the room: what fills write over
};

Synth synth;

// Writes `value` over wave[from..to), and perhaps a few samples past it.
inline void fill_wave(size_t from, size_t to, int32_t value)
{
    int32_t* w = synth.wave;
    for (size_t j = from; j < to; j += 4) {
        w[j] = value;
        w[j + 1] = value;
        w[j + 2] = value;
        w[j + 3] = value;
    }
}

// One sample: heard * volume * 256 / 2^15 / 8192, rounded to nearest even as
// the vector unit does, and held within 16 bits.
inline int16_t sample_of(int32_t heard, float gain)
{
    const float f = static_cast<float>(heard) * gain;
#if defined(__SSE2__)
    const int s = _mm_cvtss_si32(_mm_set_ss(f));
#else
    const int s = static_cast<int>(std::nearbyint(f));
#endif
    return static_cast<int16_t>(s < -32768 ? -32768 : s > 32767 ? 32767 : s);
}

// At the start of a block: how far the rest position moves over it, towards
// the last block's mean (its sum * 256 / 32).
inline void start_block()
{
    const int32_t apart = synth.last_sum * (rest_scale / static_cast<int32_t>(block)) - synth.rest;
    // At least one unit while it is not there yet: it arrives exactly.
    const int32_t moved = apart >> rest_shift;
    synth.moved = moved != 0 ? moved : (apart > 0) - (apart < 0);
}

inline void end_block(int32_t sum)
{
    synth.rest += synth.moved;
    synth.last_sum = sum;
    synth.sum = 0;
    synth.into = 0;
}

// Makes `n` samples from `w`, within one block, one at a time.
void make_run(const int32_t* w, int16_t* out, size_t n, float gain)
{
    if (synth.into == 0) start_block();
    const int32_t from = synth.rest * static_cast<int32_t>(block), moved = synth.moved;
    const int32_t k = static_cast<int32_t>(synth.into) + 1;
    int32_t sum = synth.sum;
    for (size_t j = 0; j < n; ++j) {
        sum += w[j];
        out[j] = sample_of(w[j] * heard_scale - (from + moved * (k + static_cast<int32_t>(j))), gain);
    }
    synth.sum = sum;
    synth.into += n;
    if (synth.into == block) end_block(sum);
}

// Makes whole blocks from `w`, starting at a block's start: the same samples
// as make_run, several at a time where the processor has vectors.
#if defined(__SSE2__)
void make_blocks_sse2(const int32_t* w, int16_t* out, size_t blocks, float gain)
{
    const __m128 scale = _mm_set1_ps(gain);
    for (size_t b = 0; b < blocks; ++b, w += block, out += block) {
        start_block();
        const int32_t from = synth.rest * static_cast<int32_t>(block), moved = synth.moved;
        __m128i rest = _mm_setr_epi32(from + moved, from + 2 * moved, from + 3 * moved, from + 4 * moved);
        const __m128i step = _mm_set1_epi32(4 * moved);
        __m128i sum = _mm_setzero_si128();
        for (size_t j = 0; j < block; j += 8) {
            const __m128i wx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + j));
            const __m128i wy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + j + 4));
            sum = _mm_add_epi32(sum, _mm_add_epi32(wx, wy));
            const __m128i x = _mm_sub_epi32(_mm_slli_epi32(wx, 13), rest);
            rest = _mm_add_epi32(rest, step);
            const __m128i y = _mm_sub_epi32(_mm_slli_epi32(wy, 13), rest);
            rest = _mm_add_epi32(rest, step);
            const __m128i sx = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(x), scale));
            const __m128i sy = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(y), scale));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packs_epi32(sx, sy));
        }
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
        end_block(_mm_cvtsi128_si32(sum));
    }
}
#endif

#if TALLIX_SPEAKER_AVX2
[[gnu::target("avx2")]] void make_blocks_avx2(const int32_t* w, int16_t* out, size_t blocks, float gain)
{
    const __m256 scale = _mm256_set1_ps(gain);
    for (size_t b = 0; b < blocks; ++b, w += block, out += block) {
        start_block();
        const int32_t from = synth.rest * static_cast<int32_t>(block), moved = synth.moved;
        __m256i rest = _mm256_add_epi32(_mm256_set1_epi32(from),
                                        _mm256_mullo_epi32(_mm256_set1_epi32(moved), _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8)));
        const __m256i step = _mm256_set1_epi32(8 * moved);
        __m256i sum = _mm256_setzero_si256();
        for (size_t j = 0; j < block; j += 16) {
            const __m256i wx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + j));
            const __m256i wy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + j + 8));
            sum = _mm256_add_epi32(sum, _mm256_add_epi32(wx, wy));
            const __m256i x = _mm256_sub_epi32(_mm256_slli_epi32(wx, 13), rest);
            rest = _mm256_add_epi32(rest, step);
            const __m256i y = _mm256_sub_epi32(_mm256_slli_epi32(wy, 13), rest);
            rest = _mm256_add_epi32(rest, step);
            const __m256i sx = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(x), scale));
            const __m256i sy = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(y), scale));
            // The packing works within halves; the quarters go back in order.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_permute4x64_epi64(_mm256_packs_epi32(sx, sy), 0xD8));
        }
        __m128i half = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
        half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4E));
        half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0xB1));
        end_block(_mm_cvtsi128_si32(half));
    }
}

// Asked in a static initialiser, so the processor's features are looked up
// first: other initialisers may run before the runtime's own.
const bool has_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif
bool wide_vectors_allowed = true;

void make_blocks(const int32_t* w, int16_t* out, size_t blocks, float gain)
{
#if TALLIX_SPEAKER_AVX2
    if (has_avx2 && wide_vectors_allowed) return make_blocks_avx2(w, out, blocks, gain);
#endif
#if defined(__SSE2__)
    make_blocks_sse2(w, out, blocks, gain);
#else
    for (size_t b = 0; b < blocks; ++b) make_run(w + b * block, out + b * block, block, gain);
#endif
}

// Makes `count` samples (at most the room) into `out`, or into nothing, and
// moves the rest of the wave down.
void make_samples(size_t count, int16_t* out, int volume)
{
    // Up to `filled` the steps are written; past it only the level so far.
    synth.busy = std::max(synth.busy, synth.filled);
    if (synth.filled < count) {
        fill_wave(synth.filled + step_taps, count + step_taps, synth.settled);
        synth.filled = count;
    }
    const float gain = static_cast<float>(volume) / (128.0f * heard_scale);
    alignas(32) int16_t scratch[block];
    size_t i = 0;
    while (i < count) {
        if (synth.into == 0 && i >= synth.busy && synth.rest == synth.settled * rest_scale &&
            synth.last_sum == synth.settled * static_cast<int32_t>(block)) {
            // Settled and no step on its way: silence, with nothing to work out.
            if (out) std::memset(out + i, 0, (count - i) * sizeof *out);
            break;
        }
        if (synth.into == 0 && count - i >= block && out) {
            const size_t blocks = (count - i) / block;
            make_blocks(synth.wave + i, out + i, blocks, gain);
            i += blocks * block;
            continue;
        }
        const size_t n = std::min(block - synth.into, count - i);
        make_run(synth.wave + i, out ? out + i : scratch, n, gain);
        i += n;
    }
    // What is written past `count`, and the four samples of the level so far
    // that always follow it, move down.
    const size_t left = synth.filled - count;
    std::memmove(synth.wave, synth.wave + count, (left + step_taps) * sizeof synth.wave[0]);
    synth.filled = left;
    synth.busy = synth.busy > count ? synth.busy - count : 0;
    synth.first += count;
}

// Makes and drops the samples before `sample`, and half the room besides,
// so that a host that takes nothing pays for it once in a while: nobody took
// them in time.
void drop_until(uint64_t sample)
{
    uint64_t gap = sample - synth.first + wave_room / 2;
    // A level held for a minute and a half has settled, whatever it was.
    constexpr uint64_t forgotten = uint64_t{1} << 23;
    if (gap > forgotten + wave_room) {
        make_samples(wave_room, nullptr, 0);
        synth.rest = synth.settled * rest_scale;
        synth.last_sum = synth.settled * static_cast<int32_t>(block);
        synth.sum = 0;
        synth.into = 0;
        synth.first += gap - wave_room;
        return;
    }
    while (gap > 0) {
        const size_t n = gap < wave_room ? static_cast<size_t>(gap) : wave_room;
        make_samples(n, nullptr, 0);
        gap -= n;
    }
}

// An edge the quick way cannot place: before the samples already made or
// before the last step's end (the clock was set back, or edges come less than
// four samples apart), or beyond the room (nobody took the samples before
// it). It counts from the first sample still open, drops what nobody took,
// and adds on to what is there.
[[gnu::noinline]] void place_slowly(uint64_t s, uint32_t p, int32_t change)
{
    if (s < synth.first) {
        s = synth.first;
        p = 0;
    }
    if (s - synth.first + step_taps > wave_room) drop_until(s + step_taps - wave_room);
    const size_t at = static_cast<size_t>(s - synth.first);
    const size_t filled = synth.filled;
    if (filled < at) fill_wave(filled, at, synth.settled);
    const int32_t* shape = step_shapes.shape[size_row(change)][p];
    for (size_t j = at; j < at + step_taps; ++j) synth.wave[j] = (j < filled ? synth.wave[j] : synth.settled) + shape[j - at];
    // Samples already written past the step rise with it.
    for (size_t j = at + step_taps; j < filled; ++j) synth.wave[j] += change * step_unit;
    synth.filled = std::max(filled, at + step_taps);
    synth.settled += change * step_unit;
    fill_wave(synth.filled, synth.filled + step_taps, synth.settled);
}

} // namespace

void speaker_start(uint64_t tick)
{
    std::memset(&synth, 0, sizeof synth);
    synth.first = speaker_samples_before(tick);
    synth.settled = level_now * step_unit;
    synth.rest = synth.settled * rest_scale;
    synth.last_sum = synth.settled * static_cast<int32_t>(block);
    fill_wave(0, step_taps, synth.settled);
    synth.running = true;
}

void speaker_stop() { synth.running = false; }

int speaker_current_level() { return level_now; }

void speaker_place(int level) { level_now = level; }

void speaker_allow_wide_vectors(bool allow) { wide_vectors_allowed = allow; }

bool speaker_running() { return synth.running; }

void speaker_edge(int level, uint64_t tick)
{
    const int32_t change = level - level_now;
    level_now = level;
    if (!synth.running || change == 0) return;

    // Where the edge falls, in 1/256 of a sample, rounded: 1,183 cycles are
    // 8,192 of these. Sample s, and p/256 into it. (Past 2^51 cycles, twenty
    // years of the machine's time, the product would overflow.)
    if (tick >> 51) [[unlikely]] {
        const uint32_t q = place_table.q[tick % speaker_ratio_cycles];
        return place_slowly(tick / speaker_ratio_cycles * speaker_ratio_samples + q / step_phases, q % step_phases, change);
    }
    const uint64_t q = (tick * (speaker_ratio_samples * step_phases) + speaker_ratio_cycles / 2) / speaker_ratio_cycles;
    const uint64_t s = q / step_phases;
    const uint32_t p = static_cast<uint32_t>(q % step_phases);
    const size_t at = static_cast<size_t>(s - synth.first);
    const size_t filled = synth.filled;
    if (s < synth.first || at < filled || at + step_taps > wave_room) [[unlikely]]
        return place_slowly(s, p, change);

    // Clear of the steps before: the wave up to the edge is the level so far
    // (the last edge wrote four samples of it beyond its step; more are
    // written when this one is further on), and the step's four samples are
    // written whole, as one vector, with four of the new level after them.
    // (The wave is written up to `filled`: make_samples learns from it how
    // far steps reach.)
    const int32_t settled = synth.settled;
    int32_t* const wave = synth.wave;
    if (at > filled + step_taps) fill_wave(filled + step_taps, at, settled);
    const int32_t* shape = step_shapes.shape[size_row(change)][p];
    const int32_t after = settled + change * step_unit;
    for (int k = 0; k < step_taps; ++k) {
        wave[at + k] = settled + shape[k];
        wave[at + step_taps + k] = after;
    }
    synth.filled = at + step_taps;
    synth.settled = after;
}

size_t speaker_render(uint64_t now, int16_t* out, size_t capacity, int volume)
{
    if (!synth.running) return 0;
    const uint64_t end = speaker_samples_before(now);
    if (end <= synth.first) return 0;
    const uint64_t ready = end - synth.first;
    const size_t n = ready < capacity ? static_cast<size_t>(ready) : capacity;
    for (size_t made = 0; made < n; made += wave_room) {
        const size_t chunk = n - made < wave_room ? n - made : wave_room;
        make_samples(chunk, out + made, volume);
    }
    return n;
}
