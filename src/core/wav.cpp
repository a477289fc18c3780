// The WAV header check and writer. The check is a small state machine over
// the bytes as they arrive: the RIFF header, then chunk after chunk (the
// format chunk is kept, any other is skipped by its length, a pad byte after
// an odd one), up to the audio data's chunk header. Lengths are checked
// against the file's real size, so a chunk that claims more than the file
// holds can never make it read (or wait for) bytes that are not there.
#include "wav.h"

#include <algorithm>
#include <cstring>

#include "tape_decode.h"

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

constexpr uint16_t format_pcm = 1;
constexpr uint16_t format_extensible = 0xFFFE;
constexpr size_t format_kept = 40; // the longest format chunk we look into

uint64_t frame_bytes(const WavHeader& r) { return uint64_t{r.channels} * (r.bits / 8u); }

WavStatus fail(WavHeader& r, WavStatus s) { return r.status = s; }

// Bytes of the file not yet consumed (a caller handing over more than the
// size it gave leaves none).
uint64_t remaining(const WavHeader& r) { return r.file_size > r.offset ? r.file_size - r.offset : 0; }

// The format chunk, held whole (or its first 40 bytes).
WavStatus take_format(WavHeader& r, const uint8_t* f, size_t size)
{
    if (size < 16) return fail(r, WavStatus::format_bad);
    r.format_tag = le16(f);
    r.channels = le16(f + 2);
    r.rate = le32(f + 4);
    r.bits = le16(f + 14);
    uint16_t tag = r.format_tag;
    // The extensible form names the real format in the first two bytes of
    // its sub-format identifier.
    if (tag == format_extensible) tag = size >= 26 ? le16(f + 24) : 0;
    if (tag != format_pcm) return fail(r, WavStatus::not_pcm);
    if (r.channels == 0) return fail(r, WavStatus::no_channels);
    if (r.channels > 2) return fail(r, WavStatus::many_channels);
    if (r.bits != 8 && r.bits != 16) return fail(r, WavStatus::bits_bad);
    if (r.rate < recording_min_rate || r.rate > recording_max_rate) return fail(r, WavStatus::rate_bad);
    r.have_format = true;
    return r.status;
}

// The data chunk's header has just been read; `declared` is its length.
WavStatus start_data(WavHeader& r, uint64_t declared)
{
    if (!r.have_format) return fail(r, WavStatus::data_first);
    r.declared_data = declared;
    r.data_offset = r.offset;
    const uint64_t in_file = remaining(r);
    r.data_cut = declared > in_file;
    const uint64_t bytes = std::min(declared, in_file);
    r.frames = bytes / frame_bytes(r);
    if (r.frames == 0) return fail(r, WavStatus::empty);
    if (r.frames > uint64_t{recording_max_seconds} * r.rate) return fail(r, WavStatus::too_long);
    return r.status = WavStatus::done;
}

// A chunk header (id and length) has been gathered.
WavStatus take_chunk_header(WavHeader& r)
{
    const uint8_t* h = r.held;
    const uint64_t size = le32(h + 4);
    std::memcpy(r.chunk_id, h, 4);
    r.chunk_size = size;
    if (std::memcmp(h, "data", 4) == 0) return start_data(r, size);
    // Sound data cut short still plays; a chunk before it that runs past
    // the end means the sound (and maybe the format) never comes.
    if (size > remaining(r)) return fail(r, WavStatus::chunk_cut);
    if (std::memcmp(h, "fmt ", 4) == 0 && !r.have_format) {
        r.part = WavHeader::Part::format;
        r.held_len = 0;
        r.held_want = static_cast<size_t>(std::min<uint64_t>(size, format_kept));
        r.left = size - r.held_want + (size & 1);
        if (r.held_want == 0) return take_format(r, r.held, 0);
        return r.status;
    }
    // Any other chunk (and a second format chunk) is passed over, with the
    // pad byte that follows a chunk of odd length.
    r.part = WavHeader::Part::skip;
    r.left = size + (size & 1);
    return r.status;
}

} // namespace

void wav_header_begin(WavHeader& h, uint64_t file_size)
{
    h = WavHeader{};
    h.file_size = file_size;
}

WavStatus wav_header_feed(WavHeader& r, const uint8_t* bytes, size_t n)
{
    using Part = WavHeader::Part;
    while (n > 0 && r.status == WavStatus::reading) {
        if (r.part == Part::skip || (r.part == Part::format && r.held_len == r.held_want)) {
            // Bytes to pass over: the rest of a chunk we do not read.
            const size_t take = static_cast<size_t>(std::min<uint64_t>(r.left, n));
            r.left -= take;
            r.offset += take;
            bytes += take;
            n -= take;
            if (r.left == 0) {
                r.part = Part::chunk_header;
                r.held_len = 0;
                r.held_want = 8;
            }
            continue;
        }
        // Gather a header or the format chunk, which may be split between
        // blocks.
        const size_t take = std::min(r.held_want - r.held_len, n);
        std::memcpy(r.held + r.held_len, bytes, take);
        r.held_len += take;
        r.offset += take;
        bytes += take;
        n -= take;
        if (r.held_len < r.held_want) continue;
        switch (r.part) {
        case Part::riff:
            if (std::memcmp(r.held, "RIFF", 4) != 0 || std::memcmp(r.held + 8, "WAVE", 4) != 0)
                return fail(r, WavStatus::not_wav);
            r.part = Part::chunk_header;
            r.held_len = 0;
            r.held_want = 8;
            break;
        case Part::chunk_header:
            take_chunk_header(r);
            break;
        case Part::format:
            take_format(r, r.held, r.held_len);
            if (r.status == WavStatus::reading && r.left == 0) {
                r.part = Part::chunk_header;
                r.held_len = 0;
                r.held_want = 8;
            }
            break;
        case Part::skip: break;
        }
    }
    return r.status;
}

WavStatus wav_header_end(WavHeader& r)
{
    if (r.status != WavStatus::reading) return r.status;
    // The file ended while more was wanted. Inside the header or the format
    // the file is cut; between chunks or inside a skipped one, the data never
    // came.
    if (r.part == WavHeader::Part::riff) return fail(r, WavStatus::header_cut);
    if (r.part == WavHeader::Part::format || !r.have_format) return fail(r, WavStatus::header_cut);
    return fail(r, WavStatus::no_data);
}

std::string wav_problem(const WavHeader& r)
{
    switch (r.status) {
    case WavStatus::reading:
    case WavStatus::done: return {};
    case WavStatus::not_wav: return "not a WAV recording (no RIFF/WAVE header)";
    case WavStatus::header_cut: return "the WAV file is cut short: it ends inside its header";
    case WavStatus::format_bad: return "the WAV format chunk is too short to describe the sound";
    case WavStatus::not_pcm:
        return "the WAV file holds compressed or floating-point sound (format " + std::to_string(r.format_tag) +
               "); only PCM is read";
    case WavStatus::no_channels: return "the WAV file declares 0 channels";
    case WavStatus::many_channels:
        return "the WAV file has " + std::to_string(r.channels) + " channels; only mono and stereo are read";
    case WavStatus::bits_bad:
        return "the WAV samples are " + std::to_string(r.bits) + " bits; only 8 and 16 bits are read";
    case WavStatus::rate_bad:
        return "the WAV sample rate is " + std::to_string(r.rate) + " Hz; from 8000 to 96000 Hz are read";
    case WavStatus::chunk_cut: {
        std::string id;
        for (char c : r.chunk_id) {
            if (c == 0) break;
            id += c >= 0x20 && c < 0x7F ? c : '?';
        }
        return "the WAV file is cut short: its '" + id + "' chunk claims " + std::to_string(r.chunk_size) +
               " bytes, more than the file holds";
    }
    case WavStatus::data_first: return "the WAV sound data comes before its format chunk";
    case WavStatus::no_data: return "the WAV file holds no sound data";
    case WavStatus::empty: return "the WAV recording holds no sound";
    case WavStatus::too_long:
        return "the recording lasts " + std::to_string(r.frames / r.rate / 60) +
               " minutes; at most 30 minutes are played";
    }
    return "unreadable WAV file";
}

void wav_put_header(uint8_t* out, uint32_t rate, int bits, uint32_t data_size)
{
    const uint32_t bytes_per_sample = bits == 8 ? 1 : 2;
    auto put = [&out](uint32_t v, int size) {
        for (int i = 0; i < size; ++i) *out++ = static_cast<uint8_t>(v >> (8 * i));
    };
    auto tag = [&out](const char* t) {
        for (int i = 0; i < 4; ++i) *out++ = static_cast<uint8_t>(t[i]);
    };
    tag("RIFF");
    put(36 + data_size + (data_size & 1), 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(format_pcm, 2);
    put(1, 2); // mono
    put(rate, 4);
    put(rate * bytes_per_sample, 4);
    put(bytes_per_sample, 2);
    put(static_cast<uint32_t>(bits == 8 ? 8 : 16), 2);
    tag("data");
    put(data_size, 4);
}

std::vector<uint8_t> wav_make(const int16_t* samples, size_t n, uint32_t rate, int bits)
{
    const uint32_t bytes_per_sample = bits == 8 ? 1 : 2;
    const uint32_t data_size = static_cast<uint32_t>(n * bytes_per_sample);
    std::vector<uint8_t> out(wav_header_size);
    out.reserve(wav_header_size + data_size + 1);
    wav_put_header(out.data(), rate, bits, data_size);
    for (size_t i = 0; i < n; ++i) {
        if (bits == 8) {
            out.push_back(static_cast<uint8_t>((samples[i] >> 8) + 128));
        } else {
            out.push_back(static_cast<uint8_t>(samples[i]));
            out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8));
        }
    }
    if (data_size & 1) out.push_back(0);
    return out;
}
