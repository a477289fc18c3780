// Reading sound recordings: the format told by its mark, a WAV header checked
// by the core, then libsndfile decoding through its virtual I/O from a file
// or from memory, the samples mixed to one channel, scaled to the 16-bit
// range and handed on a block at a time.
#include "sound_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "wav.h"

namespace {

// Where libsndfile reads a recording's bytes from.
class Source {
public:
    virtual uint64_t size() const = 0;
    // Reads up to `n` bytes at the current place; fewer at the end.
    virtual size_t read(void* to, size_t n) = 0;
    virtual void seek(uint64_t at) = 0;
    uint64_t tell() const { return at_; }
    bool failed = false; // a read went wrong (not the end of the file)

protected:
    ~Source() = default;
    uint64_t at_ = 0;
};

class MemorySource final : public Source {
public:
    MemorySource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    uint64_t size() const override { return size_; }
    size_t read(void* to, size_t n) override
    {
        const size_t take = at_ >= size_ ? 0 : static_cast<size_t>(std::min<uint64_t>(n, size_ - at_));
        if (take) std::memcpy(to, bytes_ + at_, take);
        at_ += take;
        return take;
    }
    void seek(uint64_t at) override { at_ = at; }

private:
    const uint8_t* bytes_;
    size_t size_;
};

class FileSource final : public Source {
public:
    FileSource(std::FILE* f, uint64_t size) : f_(f), size_(size) {}
    uint64_t size() const override { return size_; }
    size_t read(void* to, size_t n) override
    {
        if (placed_ != at_) {
            if (fseeko(f_, static_cast<off_t>(at_), SEEK_SET) != 0) {
                failed = true;
                return 0;
            }
            placed_ = at_;
        }
        const size_t got = std::fread(to, 1, n, f_);
        if (got < n && std::ferror(f_)) failed = true;
        at_ += got;
        placed_ = at_;
        return got;
    }
    void seek(uint64_t at) override { at_ = at; }

private:
    std::FILE* f_;
    uint64_t size_;
    uint64_t placed_ = 0; // where the stream stands
};

// libsndfile's virtual I/O over a Source.
sf_count_t source_length(void* user) { return static_cast<sf_count_t>(static_cast<Source*>(user)->size()); }
sf_count_t source_seek(sf_count_t offset, int whence, void* user)
{
    Source& s = *static_cast<Source*>(user);
    const sf_count_t base = whence == SEEK_CUR   ? static_cast<sf_count_t>(s.tell())
                            : whence == SEEK_END ? static_cast<sf_count_t>(s.size())
                                                 : 0;
    if (offset < -base || offset > INT64_MAX - base) return -1;
    s.seek(static_cast<uint64_t>(base + offset));
    return base + offset;
}
sf_count_t source_read(void* to, sf_count_t count, void* user)
{
    if (count <= 0) return 0;
    return static_cast<sf_count_t>(static_cast<Source*>(user)->read(to, static_cast<size_t>(count)));
}
sf_count_t source_write(const void*, sf_count_t, void*) { return 0; }
sf_count_t source_tell(void* user) { return static_cast<sf_count_t>(static_cast<Source*>(user)->tell()); }

// The MP3 decoder under libsndfile writes notes about damaged frames
// straight to standard error, where every message of ours is one line;
// while it decodes, standard error goes nowhere. (Only the one thread that
// reads files writes there in the meantime.)
class QuietStandardError {
public:
    explicit QuietStandardError(bool on)
    {
        if (!on) return;
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int nowhere = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0) close(nowhere);
    }
    ~QuietStandardError()
    {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

// libsndfile's words for what went wrong ("Error : flac decoder lost
// sync."), without its prefix and full stop, for inside our line.
std::string decoder_words(const char* text)
{
    std::string s = text ? text : "";
    for (const char* prefix : {"Error : ", "Error: "})
        if (s.rfind(prefix, 0) == 0) s.erase(0, std::strlen(prefix));
    while (!s.empty() && (s.back() == '.' || s.back() == ' ' || s.back() == '\n')) s.pop_back();
    if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

// A file of the format that cannot be decoded; `why` is the decoder's words,
// when they say more than that.
std::string undecodable(SoundFormat f, const std::string& why = {})
{
    return std::string("the ") + sound_format_name(f) + " file cannot be decoded" +
           (why.empty() ? std::string() : " (" + why + ")") + ": it is damaged or cut short";
}

bool io_problem(SoundRead& out)
{
    out.io_failed = true;
    out.problem = "read error";
    return false;
}

// The WAV header, checked from the start of the file up to its sound.
bool check_wav_header(Source& src, WavHeader& header, SoundRead& out)
{
    wav_header_begin(header, src.size());
    src.seek(0);
    uint8_t block[4096];
    while (header.status == WavStatus::reading) {
        const size_t n = src.read(block, sizeof block);
        if (n == 0) break;
        wav_header_feed(header, block, n);
    }
    if (src.failed) return io_problem(out);
    if (wav_header_end(header) != WavStatus::done) {
        out.problem = wav_problem(header);
        return false;
    }
    return true;
}

SoundFormat format_of_info(int format, SoundFormat guess)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV: return SoundFormat::wav;
    case SF_FORMAT_FLAC: return SoundFormat::flac;
    case SF_FORMAT_OGG: return SoundFormat::ogg;
    case SF_FORMAT_MPEG: return SoundFormat::mp3;
    default: return guess;
    }
}

// Owns an open libsndfile handle.
struct SndFile {
    SNDFILE* handle = nullptr;
    ~SndFile()
    {
        if (handle) sf_close(handle);
    }
};

std::string seconds_text(uint64_t frames, uint32_t rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", rate ? double(frames) / rate : 0.0);
    return text;
}

bool read_sound(Source& src, SampleSink& sink, SoundRead& out)
{
    out = SoundRead{};
    uint8_t mark[sound_mark_size];
    src.seek(0);
    out.format = sound_format_of(mark, src.read(mark, sizeof mark));
    if (src.failed) return io_problem(out);
    if (out.format == SoundFormat::none) {
        out.problem = "not a sound recording (WAV, FLAC, Ogg or MP3)";
        return false;
    }
    WavHeader header;
    if (out.format == SoundFormat::wav && !check_wav_header(src, header, out)) return false;

    src.seek(0);
    SF_VIRTUAL_IO io{source_length, source_seek, source_read, source_write, source_tell};
    SF_INFO info{};
    const QuietStandardError quiet(out.format == SoundFormat::mp3);
    SndFile sf;
    sf.handle = sf_open_virtual(&io, SFM_READ, &info, &src);
    if (src.failed) return io_problem(out);
    if (!sf.handle) {
        // The mark was there but libsndfile finds no stream behind it. Its
        // words then are about formats and file systems ("unimplemented
        // format", "not a regular file"), not about this file.
        out.problem = undecodable(out.format);
        return false;
    }
    out.format = format_of_info(info.format, out.format);
    const std::string name = sound_format_name(out.format);
    if (info.channels <= 0) {
        out.problem = "the " + name + " file declares 0 channels";
        return false;
    }
    if (info.channels > 2) {
        out.problem = "the " + name + " file has " + std::to_string(info.channels) +
                      " channels; only mono and stereo are read";
        return false;
    }
    if (info.samplerate < int(recording_min_rate) || info.samplerate > int(recording_max_rate)) {
        out.problem = "the " + name + " sample rate is " + std::to_string(info.samplerate) +
                      " Hz; from 8000 to 96000 Hz are read";
        return false;
    }
    out.rate = static_cast<uint32_t>(info.samplerate);
    const uint64_t longest = uint64_t{recording_max_seconds} * out.rate;
    // WAV and FLAC headers count the samples; for Ogg and MP3 the count is
    // worked out from the end of the stream or its bit rate, and a damaged
    // file can give any number: only the sound decoded counts there.
    const bool counted = out.format == SoundFormat::wav || out.format == SoundFormat::flac;
    const uint64_t declared = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
    if (counted && declared > longest) {
        out.problem = "the recording lasts " + std::to_string(declared / out.rate / 60) +
                      " minutes; at most 30 minutes are played";
        return false;
    }

    sink.begin(out.rate, std::min(declared, longest));
    const int channels = info.channels;
    constexpr size_t block_frames = 4096;
    std::vector<float> in(block_frames * static_cast<size_t>(channels));
    std::vector<int16_t> mixed(block_frames);
    // A WAV file's sound is what its checked header holds and not one frame
    // more, whatever the decoder makes of chunks it reads otherwise.
    const uint64_t most = out.format == SoundFormat::wav ? header.frames : UINT64_MAX;
    while (out.frames < most) {
        const sf_count_t n = sf_readf_float(sf.handle, in.data(), block_frames);
        if (n <= 0) break;
        const size_t frames = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(n), most - out.frames));
        for (size_t i = 0; i < frames; ++i) {
            // Each channel as a 16-bit sample (exactly the file's for 8- and
            // 16-bit PCM), then the mix, as a WAV file's integers mix.
            int32_t sum = 0;
            for (int c = 0; c < channels; ++c) {
                const float x = in[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] * 32768.0f;
                sum += static_cast<int32_t>(std::lrint(std::clamp(x, -32768.0f, 32767.0f)));
            }
            mixed[i] = static_cast<int16_t>(sum / channels);
        }
        if (out.frames + frames > longest) {
            out.problem = "the recording lasts more than 30 minutes; at most 30 minutes are played";
            return false;
        }
        sink.samples(mixed.data(), frames);
        out.frames += frames;
    }
    if (src.failed) return io_problem(out);
    const int error = sf_error(sf.handle);
    if (error != SF_ERR_NO_ERROR && out.frames == 0) {
        out.problem = undecodable(out.format, decoder_words(sf_strerror(sf.handle)));
        return false;
    }
    if (out.frames == 0) {
        out.problem = "the " + name + " recording holds no sound";
        return false;
    }
    if (error != SF_ERR_NO_ERROR) {
        out.cut_note = "the " + name + " file breaks off, damaged or cut short, after " +
                       seconds_text(out.frames, out.rate) + " of sound (" + decoder_words(sf_strerror(sf.handle)) +
                       ")";
    } else if (out.format == SoundFormat::wav && header.data_cut) {
        out.cut_note = "the WAV header claims " + std::to_string(header.declared_data) +
                       " bytes of sound but the file ends before them";
    } else if (out.format == SoundFormat::flac && declared > out.frames) {
        // A FLAC file's header counts its samples exactly.
        out.cut_note = "the FLAC header declares " + std::to_string(declared) + " samples but the file ends after " +
                       std::to_string(out.frames);
    }
    return true;
}

} // namespace

SoundFormat sound_format_of(const uint8_t* head, size_t n)
{
    if (n < sound_mark_size) return SoundFormat::none;
    if (std::memcmp(head, "RIFF", 4) == 0) return SoundFormat::wav;
    if (std::memcmp(head, "fLaC", 4) == 0) return SoundFormat::flac;
    if (std::memcmp(head, "OggS", 4) == 0) return SoundFormat::ogg;
    if (std::memcmp(head, "ID3", 3) == 0) return SoundFormat::mp3;
    // An MPEG audio frame header: eleven sync bits, a version and a layer
    // that exist, and a bit rate and sample rate that are not the reserved
    // ones.
    const bool sync = head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
    const bool version = (head[1] & 0x18) != 0x08;
    const bool layer = (head[1] & 0x06) != 0;
    const bool bit_rate = (head[2] & 0xF0) != 0xF0;
    const bool sample_rate = (head[2] & 0x0C) != 0x0C;
    if (sync && version && layer && bit_rate && sample_rate) return SoundFormat::mp3;
    return SoundFormat::none;
}

SoundFormat sound_format_named(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return SoundFormat::none;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "wav") return SoundFormat::wav;
    if (ext == "flac") return SoundFormat::flac;
    if (ext == "ogg" || ext == "oga" || ext == "opus") return SoundFormat::ogg;
    if (ext == "mp3") return SoundFormat::mp3;
    return SoundFormat::none;
}

const char* sound_format_name(SoundFormat f)
{
    switch (f) {
    case SoundFormat::wav: return "WAV";
    case SoundFormat::flac: return "FLAC";
    case SoundFormat::ogg: return "Ogg";
    case SoundFormat::mp3: return "MP3";
    case SoundFormat::none: break;
    }
    return "sound";
}

std::string not_a_recording_reason(SoundFormat f)
{
    switch (f) {
    case SoundFormat::wav: return "not a WAV recording (no RIFF header)";
    case SoundFormat::flac: return "not a FLAC recording (no fLaC mark)";
    case SoundFormat::ogg: return "not an Ogg recording (no OggS page)";
    case SoundFormat::mp3: return "not an MP3 recording (no MPEG audio frame or ID3 tag at its start)";
    case SoundFormat::none: break;
    }
    return "not a sound recording";
}

std::string not_a_recording_band(SoundFormat f)
{
    switch (f) {
    case SoundFormat::wav: return "NOT A WAV RECORDING";
    case SoundFormat::flac: return "NOT A FLAC RECORDING";
    case SoundFormat::ogg: return "NOT AN OGG RECORDING";
    case SoundFormat::mp3: return "NOT AN MP3 RECORDING";
    case SoundFormat::none: break;
    }
    return "NOT A SOUND RECORDING";
}

bool read_sound_bytes(const uint8_t* bytes, size_t size, SampleSink& sink, SoundRead& result)
{
    MemorySource src(bytes, size);
    return read_sound(src, sink, result);
}

bool read_sound_file(std::FILE* file, uint64_t size, SampleSink& sink, SoundRead& result)
{
    FileSource src(file, size);
    return read_sound(src, sink, result);
}
