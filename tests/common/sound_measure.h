// Test helpers that listen to the speaker's recordings: a 16-bit WAV file read
// back, the rising zero crossings of a tone placed between samples by linear
// interpolation, the pitch they give, the notes of a melody, averages, and a
// spectrum.
#pragma once
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace sound {

struct Wav {
    bool ok = false;
    uint32_t rate = 0;
    uint16_t bits = 0, channels = 0;
    std::vector<int16_t> samples;
};

// Reads the runner's WAV files: RIFF, a 16-byte fmt chunk, the data chunk.
inline Wav read_wav(const std::vector<uint8_t>& w)
{
    Wav out;
    if (w.size() < 44) return out;
    auto u32 = [&](size_t at) {
        return uint32_t(w[at]) | uint32_t(w[at + 1]) << 8 | uint32_t(w[at + 2]) << 16 | uint32_t(w[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(w[at] | w[at + 1] << 8); };
    out.channels = u16(22);
    out.rate = u32(24);
    out.bits = u16(34);
    const size_t size = u32(40);
    if (out.bits != 16 || 44 + size > w.size()) return out;
    for (size_t i = 44; i + 1 < 44 + size; i += 2) out.samples.push_back(static_cast<int16_t>(u16(i)));
    out.ok = true;
    return out;
}

// Where the signal rises through zero, in samples, between `from` and `to`.
// A crossing counts only after the signal has been below -`hysteresis`, so
// that noise around zero makes no extra ones.
inline std::vector<double> rising_crossings(const std::vector<int16_t>& s, size_t from, size_t to, int hysteresis)
{
    std::vector<double> at;
    bool armed = false;
    if (to > s.size()) to = s.size();
    for (size_t i = from + 1; i < to; ++i) {
        if (s[i - 1] < -hysteresis) armed = true;
        if (armed && s[i - 1] < 0 && s[i] >= 0) {
            at.push_back(static_cast<double>(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]));
            armed = false;
        }
    }
    return at;
}

// A stretch of crossings with near-equal spacing: a tone.
struct Tone {
    double period;  // samples, from the first crossing to the last
    double start;   // its first crossing, in samples
    double length;  // first to last crossing, in samples
    size_t cycles;
    double hz(double rate) const { return rate / period; }
};

// Runs of at least `min_cycles` periods that stay within 3% of the run's first
// period (a semitone is 6%): the notes of a melody, or one steady tone.
inline std::vector<Tone> tones(const std::vector<double>& crossings, size_t min_cycles)
{
    std::vector<Tone> out;
    size_t i = 0;
    while (i + 1 < crossings.size()) {
        const double first = crossings[i + 1] - crossings[i];
        size_t j = i + 1;
        while (j + 1 < crossings.size() && std::abs((crossings[j + 1] - crossings[j]) - first) <= first * 0.03) ++j;
        if (j - i >= min_cycles) {
            const double length = crossings[j] - crossings[i];
            out.push_back({length / double(j - i), crossings[i], length, j - i});
        }
        i = j;
    }
    return out;
}

inline double mean(const std::vector<int16_t>& s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += s[i];
    return to > from ? sum / double(to - from) : 0;
}

// The magnitude spectrum of `n` samples from `from` (n a power of two), under
// a four-term Blackman-Harris window (side lobes 92 dB down, main lobe four
// bins either side), so that a component 40 or 60 dB below a strong one
// shows. Bin k is k * rate / n Hz.
inline std::vector<double> spectrum(const std::vector<int16_t>& s, size_t from, size_t n)
{
    const double pi = 3.14159265358979323846;
    std::vector<std::complex<double>> x(n);
    for (size_t i = 0; i < n; ++i) {
        const double a = 2 * pi * double(i) / double(n);
        const double w = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
        x[i] = w * s[from + i];
    }
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> turn = std::polar(1.0, -2 * pi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = x[i + k], v = x[i + k + len / 2] * w;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
                w *= turn;
            }
        }
    }
    std::vector<double> mag(n / 2);
    for (size_t k = 0; k < n / 2; ++k) mag[k] = std::abs(x[k]);
    return mag;
}

} // namespace sound
