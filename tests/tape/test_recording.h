// The tests' own tape recorder, written apart from the emulator's renderer:
// programs as the square wave a machine records (the half-cycle lengths of
// recordings made for real machines), then spoilt the ways real recordings
// are (speed off, DC offset, polarity turned over, noise), written as an
// 8- or 16-bit, mono or stereo WAV file. Also a small WAV file builder for
// malformed files.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tape_test {

using Bytes = std::vector<uint8_t>;

inline void put_le(Bytes& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A program as it goes on tape.
struct Program {
    uint8_t type = 0xF0;
    std::string name;
    uint16_t start = 0x7AE9;
    Bytes data;
};

// How a recording is made and spoilt.
struct Recording {
    uint32_t rate = 44100;
    int bits = 16;
    bool stereo = false;
    double speed = 1.0;     // 1.05: every length 5% longer (a slow tape)
    double noise = 0.0;     // white noise, as a share of the signal's size
    double dc = 0.0;        // offset, as a share of full scale
    bool inverted = false;  // polarity turned over
    int leader = 255;       // 0x80 bytes before the sync bytes
    double pause_us = 4000; // between the name and the addresses
    // A tape recorder's sound: edges softened (a low-pass filter) and the
    // level drifting back to 0 on a steady stretch (AC coupling, a
    // high-pass filter); 0 leaves the square wave as it is.
    double lowpass_hz = 0;
    double highpass_hz = 0;
    // Damage: a data byte recorded with its lowest bit turned over (after the
    // checksum was made), and a recording that stops part-way through a
    // byte; counted from the type byte, as our decoder counts.
    int flip_byte = -1;
    int cut_at_byte = -1;
};

// 10 FOR I=1 TO 3 / 20 PRINT I*7 / 30 NEXT, tokenised at 0x7AE9: integers
// only, so it runs the same on every stage of our BASIC.
inline Program counting_program()
{
    Program p;
    p.name = "HELLO";
    p.data = {0xF7, 0x7A, 0x0A, 0x00, 0x81, 0x20, 0x49, 0xD5, 0x31, 0x20, 0xBD, 0x20, 0x33, 0x00,
              0x01, 0x7B, 0x14, 0x00, 0xB2, 0x20, 0x49, 0xCF, 0x37, 0x00,
              0x07, 0x7B, 0x1E, 0x00, 0x87, 0x00,
              0x00, 0x00};
    return p;
}

// The bytes of a .VZ file holding `p`.
inline Bytes vz_bytes(const Program& p)
{
    Bytes f = {'V', 'Z', 'F', '0'};
    Bytes name(17, 0);
    for (size_t i = 0; i < p.name.size() && i < 17; ++i) name[i] = static_cast<uint8_t>(p.name[i]);
    f.insert(f.end(), name.begin(), name.end());
    f.push_back(p.type);
    f.push_back(static_cast<uint8_t>(p.start));
    f.push_back(static_cast<uint8_t>(p.start >> 8));
    f.insert(f.end(), p.data.begin(), p.data.end());
    return f;
}

// The file's bytes on tape after the leader: sync, type, name, then (after
// the pause, marked by returning the split point) addresses, data and sum.
inline Bytes tape_bytes(const Program& p, size_t& pause_after)
{
    Bytes b(5, 0xFE);
    b.push_back(p.type);
    for (size_t i = 0; i < p.name.size() && i < 17; ++i) b.push_back(static_cast<uint8_t>(p.name[i]));
    if (p.name.size() < 17) b.push_back(0);
    pause_after = b.size();
    const uint16_t end = static_cast<uint16_t>(p.start + p.data.size());
    Bytes body;
    put_le(body, p.start, 2);
    put_le(body, end, 2);
    for (uint8_t x : p.data) body.push_back(x);
    uint16_t sum = 0;
    for (uint8_t x : body) sum = static_cast<uint16_t>(sum + x);
    body.push_back(static_cast<uint8_t>(sum));
    body.push_back(static_cast<uint8_t>(sum >> 8));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The signal as levels in time: +1, -1 or 0 (silence), each for a number of
// microseconds.
struct Piece {
    int level;
    double us;
};

inline void put_byte(std::vector<Piece>& s, uint8_t b)
{
    constexpr double short_half = 272.1, long_half = 589.6; // 6 and 13 samples at 22,050 Hz
    for (int i = 7; i >= 0; --i) {
        const bool one = (b >> i) & 1;
        s.push_back({+1, short_half});
        s.push_back({-1, short_half});
        for (int k = 0; k < (one ? 2 : 1); ++k) {
            s.push_back({+1, one ? short_half : long_half});
            s.push_back({-1, one ? short_half : long_half});
        }
    }
}

inline std::vector<Piece> signal(const std::vector<Program>& programs, const Recording& r)
{
    std::vector<Piece> s{{0, 300000}};
    for (const Program& p : programs) {
        for (int i = 0; i < r.leader; ++i) put_byte(s, 0x80);
        size_t pause_after = 0;
        Bytes b = tape_bytes(p, pause_after);
        constexpr int sync = 5; // the type byte's index in b
        if (r.flip_byte >= 0 && sync + static_cast<size_t>(r.flip_byte) < b.size()) b[sync + r.flip_byte] ^= 1;
        for (size_t i = 0; i < b.size(); ++i) {
            if (i == pause_after) s.push_back({-1, r.pause_us});
            if (r.cut_at_byte >= 0 && static_cast<int>(i) == sync + r.cut_at_byte) {
                // Half a byte, then nothing.
                std::vector<Piece> whole;
                put_byte(whole, b[i]);
                s.insert(s.end(), whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
                s.push_back({0, 300000});
                return s;
            }
            put_byte(s, b[i]);
        }
        for (int i = 0; i < 20; ++i) put_byte(s, 0);
        s.push_back({0, 300000});
    }
    return s;
}

// Samples of the spoilt signal, in the 16-bit range.
inline std::vector<int> samples(const std::vector<Piece>& s, const Recording& r)
{
    constexpr double size = 14000;
    constexpr double pi = 3.14159265358979;
    const double low_share = r.lowpass_hz > 0 ? 1 - std::exp(-2 * pi * r.lowpass_hz / r.rate) : 1;
    const double high_keep = r.highpass_hz > 0 ? std::exp(-2 * pi * r.highpass_hz / r.rate) : 1;
    double low = 0, high = 0, previous = 0;
    std::vector<int> out;
    uint32_t noise_state = 12345;
    double t = 0;
    for (const Piece& p : s) {
        t += p.us * r.speed;
        const double until = t * r.rate / 1e6;
        while (static_cast<double>(out.size()) < until) {
            double v = (r.inverted ? -p.level : p.level) * size;
            low += (v - low) * low_share;
            v = low;
            if (r.highpass_hz > 0) {
                high = high_keep * (high + v - previous);
                previous = v;
                v = high;
            }
            noise_state = noise_state * 1103515245u + 12345u;
            const double white = (static_cast<double>(noise_state >> 8 & 0xFFFF) / 32768.0) - 1.0;
            v += r.dc * 32767 + r.noise * size * white;
            v = std::fmax(-32768, std::fmin(32767, v));
            out.push_back(static_cast<int>(std::lround(v)));
        }
    }
    return out;
}

// A canonical PCM WAV file around `data` (already in the file's sample
// format), with the format fields given.
inline Bytes wav_file(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data)
{
    Bytes f = {'R', 'I', 'F', 'F'};
    put_le(f, static_cast<uint32_t>(36 + data.size()), 4);
    f.insert(f.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_le(f, 16, 4);
    put_le(f, 1, 2);
    put_le(f, channels, 2);
    put_le(f, rate, 4);
    put_le(f, rate * channels * (bits / 8u), 4);
    put_le(f, static_cast<uint32_t>(channels * (bits / 8u)), 2);
    put_le(f, bits, 2);
    f.insert(f.end(), {'d', 'a', 't', 'a'});
    put_le(f, static_cast<uint32_t>(data.size()), 4);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// The WAV file of programs recorded as `r` says. A stereo recording has the
// signal on the left and a quieter copy on the right.
inline Bytes record(const std::vector<Program>& programs, const Recording& r)
{
    const std::vector<int> s = samples(signal(programs, r), r);
    Bytes data;
    for (int v : s) {
        for (int c = 0; c < (r.stereo ? 2 : 1); ++c) {
            const int x = c == 0 ? v : v / 2;
            if (r.bits == 8)
                data.push_back(static_cast<uint8_t>((x >> 8) + 128));
            else
                put_le(data, static_cast<uint16_t>(x), 2);
        }
    }
    return wav_file(r.stereo ? 2 : 1, r.rate, static_cast<uint16_t>(r.bits), data);
}

// A readable name for a recording, for test messages.
inline std::string describe(const Recording& r)
{
    std::string d = std::to_string(r.rate) + " Hz " + std::to_string(r.bits) + "-bit" + (r.stereo ? " stereo" : "");
    if (r.speed != 1.0) d += " speed " + std::to_string(r.speed).substr(0, 4);
    if (r.noise != 0) d += " noise " + std::to_string(r.noise).substr(0, 4);
    if (r.dc != 0) d += " dc " + std::to_string(r.dc).substr(0, 5);
    if (r.inverted) d += " inverted";
    if (r.leader != 255) d += " leader " + std::to_string(r.leader);
    if (r.pause_us != 4000) d += " pause " + std::to_string(static_cast<int>(r.pause_us)) + " us";
    if (r.lowpass_hz > 0) d += " low-pass " + std::to_string(static_cast<int>(r.lowpass_hz)) + " Hz";
    if (r.highpass_hz > 0) d += " high-pass " + std::to_string(static_cast<int>(r.highpass_hz)) + " Hz";
    return d;
}

} // namespace tape_test
