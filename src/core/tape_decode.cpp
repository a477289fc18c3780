// The level detector, our tape decoder and the tape renderer.
//
// The decoder reads a track of levels as a run of half-cycles. A bit starts
// with a short cycle; a long cycle after it makes a 0, two more short cycles
// a 1. Cycles are judged by the length of a whole cycle (two half-cycles),
// which a lopsided signal (one half stretched, the other shrunk, as a
// detector's threshold does to a slow edge) leaves as it is. Long halves
// only ever come in pairs at the end of a 0 bit, so two of them in a row
// mark a bit boundary, and the leader's 0x80 bytes, then the first 0xFE
// after them, mark a byte boundary, as the machine's own loader finds them.
#include "tape_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// --- level detector --------------------------------------------------------

namespace {

// Time constants of the detector: an extreme is reached within a cycle and
// let go of over a tenth of a second, so the pause between a file's name and
// its body (4 ms) does not lose it.
constexpr double rise_time_s = 0.0005;
constexpr double sink_time_s = 0.1;
// The signal must pass the middle by this share of the distance from the
// middle to the extremes to change level, and by at least this much (1% of
// full scale) whatever its size, so the hiss of a silent stretch makes no
// edges.
constexpr double hysteresis_share = 0.2;
constexpr double hysteresis_floor = 320;

double follow_share(double seconds, uint32_t rate) { return 1.0 - std::exp(-1.0 / (seconds * rate)); }

} // namespace

void TapeLevelDetector::begin(uint32_t rate, uint64_t frames)
{
    levels = TapeLevels{};
    levels.rate = rate;
    levels.bits.reserve(static_cast<size_t>((frames + 7) / 8));
    started_ = false;
    high_ = false;
    rise_ = follow_share(rise_time_s, rate);
    sink_ = follow_share(sink_time_s, rate);
}

void TapeLevelDetector::samples(const int16_t* s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const double x = s[i];
        if (!started_) {
            // Start from the first sample: a recording that opens on a DC
            // offset is not one long edge.
            top_ = bottom_ = x;
            started_ = true;
        }
        top_ += (x - top_) * (x > top_ ? rise_ : sink_);
        bottom_ += (x - bottom_) * (x < bottom_ ? rise_ : sink_);
        const double middle = (top_ + bottom_) / 2;
        const double h = std::max((top_ - bottom_) / 2 * hysteresis_share, hysteresis_floor);
        if (x > middle + h) high_ = true;
        else if (x < middle - h) high_ = false;
        levels.push(high_);
    }
}

// --- decoder ----------------------------------------------------------------

int TapeScan::good_files() const
{
    int n = 0;
    for (const TapeFile& f : files) n += f.problem.empty() ? 1 : 0;
    return n;
}

const TapeFile* TapeScan::first_good() const
{
    for (const TapeFile& f : files)
        if (f.problem.empty()) return &f;
    return nullptr;
}

std::string tape_type_name(uint8_t type)
{
    if (type == 0xF0) return "BASIC program";
    if (type == 0xF1) return "machine-code program";
    char t[32];
    std::snprintf(t, sizeof t, "file of type %02X", type);
    return t;
}

namespace {

// Nominal lengths in microseconds, between the machine's own (a unit of 983
// cycles: 277 us short, 554 us long) and those of real recordings (272 us,
// 590 us).
constexpr double nominal_short_half_us = 274;
constexpr double nominal_short_cycle_us = 2 * nominal_short_half_us;
constexpr int leader_needed = 8; // 0x80 bytes before the sync counts as a leader

class Decoder {
public:
    explicit Decoder(const TapeLevels& l) : l_(l), us_per_sample_(1e6 / l.rate) {}

    TapeScan scan()
    {
        TapeScan result;
        bool saw_leader = false;
        while (find_file(saw_leader)) {
            TapeFile f;
            read_file(f);
            result.files.push_back(std::move(f));
        }
        result.leader_found = saw_leader || !result.files.empty();
        if (result.files.empty())
            result.problem = saw_leader ? "a leader but no sync bytes after it" : "no leader found";
        result.last_edge_sample = last_edge_;
        return result;
    }

private:
    enum class Bit { zero, one, bad };
    struct Half {
        double us;
        uint64_t start;
    };

    // The next run of one level; false at the end of the recording. The
    // last run, cut off by the end, counts only when it is as long as a
    // pause: a recording may stop right after a file's last bit.
    bool next_half(Half& h)
    {
        if (pos_ >= l_.samples) return false;
        const uint64_t from = pos_;
        const bool level = l_.level(pos_);
        // Whole bytes of one level at a time where the track is steady.
        while (pos_ < l_.samples) {
            if ((pos_ & 7) == 0 && pos_ + 8 <= l_.samples) {
                const uint8_t b = l_.bits[pos_ >> 3];
                if (b == (level ? 0xFF : 0x00)) {
                    pos_ += 8;
                    continue;
                }
            }
            if (l_.level(pos_) != level) break;
            ++pos_;
        }
        h.us = static_cast<double>(pos_ - from) * us_per_sample_;
        h.start = from;
        if (pos_ >= l_.samples) return pause(h.us);
        last_edge_ = pos_;
        return true;
    }

    double short_cycle() const { return nominal_short_cycle_us * scale_; }
    bool long_half(double us) const { return us >= 0.75 * short_cycle(); }
    bool long_cycle(double us) const { return us >= 1.5 * short_cycle(); }
    // A pause: far longer than any half-cycle.
    bool pause(double us) const { return us >= 2.75 * short_cycle(); }

    // One bit from a bit boundary. A pause may stand in for the last half of
    // a bit (the signal rests at that level until the next bit).
    Bit read_bit()
    {
        Half h[6];
        if (!next_half(h[0]) || !next_half(h[1])) return Bit::bad;
        if (pause(h[0].us) || pause(h[1].us) || long_cycle(h[0].us + h[1].us)) return Bit::bad;
        last_short_cycle_ = h[0].us + h[1].us;
        if (!next_half(h[2]) || pause(h[2].us) || !next_half(h[3])) return Bit::bad;
        if (pause(h[3].us)) return long_half(h[2].us) ? Bit::zero : Bit::bad;
        if (long_cycle(h[2].us + h[3].us)) return Bit::zero;
        if (!next_half(h[4]) || pause(h[4].us) || !next_half(h[5])) return Bit::bad;
        if (pause(h[5].us)) return long_half(h[4].us) ? Bit::bad : Bit::one;
        return long_cycle(h[4].us + h[5].us) ? Bit::bad : Bit::one;
    }

    // Eight bits, most significant first; false on a broken bit.
    bool read_byte(uint8_t& b, uint64_t* first_sample = nullptr)
    {
        if (first_sample) *first_sample = pos_;
        b = 0;
        for (int i = 0; i < 8; ++i) {
            const Bit bit = read_bit();
            if (bit == Bit::bad) return false;
            b = static_cast<uint8_t>(b << 1 | (bit == Bit::one ? 1 : 0));
        }
        return true;
    }

    // Moves to a bit boundary: just after two long halves in a row, or
    // after a pause. False at the end of the recording.
    bool align()
    {
        Half h;
        bool previous_long = false;
        while (next_half(h)) {
            if (pause(h.us)) return true;
            const bool is_long = long_half(h.us);
            if (is_long && previous_long) return true;
            previous_long = is_long;
        }
        return false;
    }

    // Finds the next leader and its sync bytes, leaving the type byte in
    // type_ and its first sample in type_sample_. The speed of the tape is
    // taken from the leader's short cycles.
    bool find_file(bool& saw_leader)
    {
        for (;;) {
            scale_ = 1.0;
            if (!align()) return false;
            uint8_t c = 0;
            int leader = 0, since = 0, ones = 0;
            double short_sum = 0;
            int short_count = 0;
            for (;;) {
                const Bit bit = read_bit();
                if (bit == Bit::bad) break;
                c = static_cast<uint8_t>(c << 1 | (bit == Bit::one ? 1 : 0));
                ++since;
                // Read half a cycle out of step, a leader of a fast tape
                // comes out as nothing but short cycles, all 1s: no leader
                // holds that many, so look for the boundary again.
                ones = bit == Bit::one ? ones + 1 : 0;
                if (ones >= 16 && leader < leader_needed) break;
                if (leader > 0) {
                    short_sum += last_short_cycle_;
                    ++short_count;
                }
                if (c == 0x80) {
                    leader = std::min(leader + 1, 1 << 20);
                    since = 0;
                    if (leader >= leader_needed) saw_leader = true;
                    // Judge the rest by this tape's own speed.
                    if (short_count >= 32) scale_ = std::clamp(short_sum / short_count / nominal_short_cycle_us, 0.6, 1.6);
                } else if (c == 0xFE && leader >= leader_needed) {
                    uint8_t b = 0xFE;
                    bool intact = true;
                    while (intact && b == 0xFE) intact = read_byte(b, &type_sample_);
                    if (!intact) break; // broken during the sync bytes: look again
                    type_ = b;
                    return true;
                } else if (since >= 9) {
                    leader = 0;
                    short_sum = 0;
                    short_count = 0;
                }
            }
        }
    }

    static std::string quoted(const char* name) { return std::string("\"") + name + "\""; }

    void read_file(TapeFile& f)
    {
        f.type = type_;
        f.first_sample = type_sample_;
        int at = 1; // bytes of the file read so far, the type being byte 0
        auto broken = [&f, &at]() { f.problem = "the signal breaks off at byte " + std::to_string(at); };
        size_t n = 0;
        for (;;) {
            uint8_t b;
            if (!read_byte(b)) return broken();
            ++at;
            if (b == 0) break;
            f.name[n++] = static_cast<char>(b);
            if (n == 17) break;
        }
        f.name[n] = 0;
        uint8_t a[4];
        uint16_t sum = 0;
        for (uint8_t& b : a) {
            if (!read_byte(b)) return broken();
            ++at;
            sum = static_cast<uint16_t>(sum + b);
        }
        f.start = static_cast<uint16_t>(a[0] | a[1] << 8);
        f.end = static_cast<uint16_t>(a[2] | a[3] << 8);
        if (f.end < f.start) {
            char t[80];
            std::snprintf(t, sizeof t, "the end address %04X lies before the start address %04X", f.end, f.start);
            f.problem = t;
            return;
        }
        f.data.reserve(f.end - f.start);
        for (unsigned i = f.start; i < f.end; ++i) {
            uint8_t b;
            if (!read_byte(b)) return broken();
            ++at;
            f.data.push_back(b);
            sum = static_cast<uint16_t>(sum + b);
        }
        const int sum_at = at;
        uint8_t lo, hi;
        if (!read_byte(lo)) return broken();
        ++at;
        if (!read_byte(hi, &f.last_byte_sample)) return broken();
        const uint16_t tape_sum = static_cast<uint16_t>(lo | hi << 8);
        if (tape_sum != sum) {
            char t[120];
            std::snprintf(t, sizeof t, "checksum wrong at byte %d (the tape says %04X, the bytes add up to %04X)",
                          sum_at, tape_sum, sum);
            f.problem = t;
        }
    }

    const TapeLevels& l_;
    const double us_per_sample_;
    uint64_t pos_ = 0;
    uint64_t last_edge_ = 0;
    double scale_ = 1.0;
    double last_short_cycle_ = 0;
    uint8_t type_ = 0;
    uint64_t type_sample_ = 0;
};

} // namespace

TapeScan tape_scan(const TapeLevels& levels)
{
    if (levels.rate == 0 || levels.samples == 0) {
        TapeScan s;
        s.problem = "no leader found";
        return s;
    }
    return Decoder(levels).scan();
}

// --- renderer ---------------------------------------------------------------

namespace {

class Renderer {
public:
    Renderer(std::vector<int16_t>& out, uint32_t rate, int16_t amplitude, double scale)
        : out_(out), rate_(rate), amplitude_(amplitude), scale_(scale)
    {
    }

    // A stretch of one level (+1 high, -1 low, 0 silence). Samples take the
    // level at their own moment, so lengths come out right on average
    // whatever the rate, with no drift along the tape.
    void level(int sign, double us)
    {
        t_us_ += us * scale_;
        const uint64_t until = static_cast<uint64_t>(std::llround(t_us_ * rate_ / 1e6));
        const int16_t v = static_cast<int16_t>(sign * amplitude_);
        while (out_.size() < until) out_.push_back(v);
    }

    void byte(uint8_t b, const TapeTiming& t)
    {
        for (int i = 7; i >= 0; --i) {
            level(+1, t.short_half_us);
            level(-1, t.short_half_us);
            if ((b >> i) & 1) {
                for (int k = 0; k < 2; ++k) {
                    level(+1, t.short_half_us);
                    level(-1, t.short_half_us);
                }
            } else {
                level(+1, t.long_half_us);
                level(-1, t.long_half_us);
            }
        }
    }

private:
    std::vector<int16_t>& out_;
    const uint32_t rate_;
    const int16_t amplitude_;
    const double scale_;
    double t_us_ = 0;
};

} // namespace

std::vector<int16_t> tape_render(const TapeProgram* programs, size_t count, uint32_t rate, int16_t amplitude,
                                 double time_scale, const TapeTiming& timing)
{
    std::vector<int16_t> out;
    Renderer r(out, rate, amplitude, time_scale);
    r.level(0, timing.silence_s * 1e6);
    for (size_t p = 0; p < count; ++p) {
        const TapeProgram& prog = programs[p];
        for (int i = 0; i < timing.leader_bytes; ++i) r.byte(0x80, timing);
        for (int i = 0; i < 5; ++i) r.byte(0xFE, timing);
        r.byte(prog.type, timing);
        size_t n = 0;
        while (n < 17 && prog.name[n] != 0) r.byte(static_cast<uint8_t>(prog.name[n++]), timing);
        if (n < 17) r.byte(0, timing);
        // The pause rests at the level the last bit ended on.
        r.level(-1, timing.pause_us);
        const uint16_t end = static_cast<uint16_t>(prog.start + prog.len);
        const uint8_t head[4] = {static_cast<uint8_t>(prog.start), static_cast<uint8_t>(prog.start >> 8),
                                 static_cast<uint8_t>(end), static_cast<uint8_t>(end >> 8)};
        uint16_t sum = 0;
        for (uint8_t b : head) {
            r.byte(b, timing);
            sum = static_cast<uint16_t>(sum + b);
        }
        for (size_t i = 0; i < prog.len; ++i) {
            r.byte(prog.data[i], timing);
            sum = static_cast<uint16_t>(sum + prog.data[i]);
        }
        r.byte(static_cast<uint8_t>(sum), timing);
        r.byte(static_cast<uint8_t>(sum >> 8), timing);
        for (int i = 0; i < timing.trailer_bytes; ++i) r.byte(0, timing);
        r.level(0, timing.silence_s * 1e6);
    }
    return out;
}
