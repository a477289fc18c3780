// WAV files built chunk by chunk in every layout real files come in (chunks
// before and after the sound, odd sizes with their pad byte, longer and
// extensible format chunks), for the tests of the WAV header check and of
// the host's reading of the sound behind it.
#pragma once
#include <cstdint>
#include <vector>

#include "test_recording.h"

namespace tape_test {

inline Bytes chunk(const char* id, const Bytes& body)
{
    Bytes c(id, id + 4);
    put_le(c, static_cast<uint32_t>(body.size()), 4);
    c.insert(c.end(), body.begin(), body.end());
    if (body.size() & 1) c.push_back(0);
    return c;
}

inline Bytes riff(const std::vector<Bytes>& chunks)
{
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes f = {'R', 'I', 'F', 'F'};
    put_le(f, static_cast<uint32_t>(body.size()), 4);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

inline Bytes format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16)
{
    Bytes f;
    put_le(f, tag, 2);
    put_le(f, channels, 2);
    put_le(f, rate, 4);
    put_le(f, rate * channels * (bits / 8u), 4);
    put_le(f, static_cast<uint32_t>(channels * (bits / 8u)), 2);
    put_le(f, bits, 2);
    if (size >= 18) put_le(f, static_cast<uint32_t>(size - 18), 2);
    if (size >= 40) {
        put_le(f, bits, 2);          // valid bits
        put_le(f, 4, 4);             // channel mask
        put_le(f, 1, 2);             // sub-format: PCM ...
        // ... and the rest of its identifier, the one every PCM file has.
        const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        f.insert(f.end(), rest, rest + 14);
    }
    f.resize(size, 0);
    return f;
}

// Eight sample values in the 16-bit range, chosen so that 8-bit files keep
// them exactly (low byte 0).
inline const std::vector<int16_t> values = {0, 256, -256, 32512, -32768, 1280, -12800, 25600};

// 16-bit samples; a second channel holds minus the first (rounded to even),
// so the two mix to half the value rounded to even.
inline Bytes pcm16(const std::vector<int16_t>& v, int channels)
{
    Bytes d;
    for (int16_t x : v)
        for (int c = 0; c < channels; ++c) put_le(d, static_cast<uint16_t>(c == 0 ? x : x / 2 * 2 - x), 2);
    return d;
}

inline Bytes pcm8(const std::vector<int16_t>& v)
{
    Bytes d;
    for (int16_t x : v) d.push_back(static_cast<uint8_t>((x >> 8) + 128));
    return d;
}

// Every good layout, each holding `values` at 22,050 Hz (the stereo one
// mixing to `mixed_values()`).
struct WavLayout {
    const char* what;
    Bytes file;
    bool stereo;
};
inline std::vector<WavLayout> wav_layouts()
{
    const Bytes list = chunk("LIST", Bytes(7, 'x'));
    return {
        {"16-bit mono", riff({chunk("fmt ", format(1, 1, 22050, 16)), chunk("data", pcm16(values, 1))}), false},
        {"8-bit mono", riff({chunk("fmt ", format(1, 1, 22050, 8)), chunk("data", pcm8(values))}), false},
        {"chunks around",
         riff({list, chunk("fmt ", format(1, 1, 22050, 16)), list, chunk("data", pcm16(values, 1)), list}), false},
        {"18-byte format", riff({chunk("fmt ", format(1, 1, 22050, 16, 18)), chunk("data", pcm16(values, 1))}), false},
        {"extensible format", riff({chunk("fmt ", format(0xFFFE, 1, 22050, 16, 40)), chunk("data", pcm16(values, 1))}),
         false},
        {"stereo mixed", riff({chunk("fmt ", format(1, 2, 22050, 16)), chunk("data", pcm16(values, 2))}), true},
    };
}

// What the stereo layout mixes to: the mix, not one channel.
inline std::vector<int16_t> mixed_values()
{
    std::vector<int16_t> m(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i)
        m[i] = static_cast<int16_t>((values[i] + (values[i] / 2 * 2 - values[i])) / 2);
    return m;
}

} // namespace tape_test
