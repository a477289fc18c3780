// The cassette signal. A synthesised tape is a pure function of the cycles
// elapsed since it started: 7000 silent units, the header section (leader,
// sync, type, name), an 11-unit gap, then the body (addresses, data,
// checksum). A recording is 7000 silent units, then its levels sample by
// sample, each lasting 1/rate of a second of emulated time.
#include "cas.h"

#include <cstring>
#include <utility>

#include "frame.h"

// A 1 bit is three short pulses; a 0 bit is a short pulse and a long one.
const int32_t cas_bit_1[6] = {1, 0, 1, 0, 1, 0};
const int32_t cas_bit_0[6] = {1, 0, 1, 1, 0, 0};

namespace {

constexpr size_t type_offset = cas_type_offset;
constexpr size_t name_offset = cas_name_offset;
constexpr size_t name_max = cas_name_max;
constexpr uint64_t units_per_byte = 48;

size_t name_field_length(const char* name)
{
    size_t f = 0;
    while (f < name_max) {
        ++f;
        if (name[f - 1] == 0) break; // the terminator is part of the field
    }
    return f;
}

} // namespace

size_t cas_stream_size(const char* name, uint16_t len)
{
    // header (name_offset + F), 4 address bytes, data, 2 checksum bytes, trailing 0
    return name_offset + name_field_length(name) + 4 + len + 2 + 1;
}

bool cas_set_data(VzTape& tape, const char* name, uint8_t type, uint16_t start, uint16_t len, const uint8_t* data)
{
    if (cas_stream_size(name, len) > sizeof tape.stream) return false;

    uint8_t* stream = tape.stream;
    std::memset(stream, 0, sizeof tape.stream);
    std::memset(stream, 0x80, cas_leader_bytes);
    std::memset(stream + cas_leader_bytes, 0xFE, cas_sync_bytes);
    stream[type_offset] = type;

    const size_t f = name_field_length(name);
    std::memcpy(stream + name_offset, name, f);
    tape.name_len = static_cast<int32_t>(f);

    const size_t h = name_offset + f;
    const uint16_t end = static_cast<uint16_t>(start + len);
    uint8_t* p = stream + h;
    p[0] = static_cast<uint8_t>(start);
    p[1] = static_cast<uint8_t>(start >> 8);
    p[2] = static_cast<uint8_t>(end);
    p[3] = static_cast<uint8_t>(end >> 8);
    if (len) std::memcpy(p + 4, data, len);

    uint16_t sum = 0;
    for (size_t i = 0; i < 4u + len; ++i) sum = static_cast<uint16_t>(sum + p[i]);
    p[4 + len] = static_cast<uint8_t>(sum);
    p[5 + len] = static_cast<uint8_t>(sum >> 8);
    p[6 + len] = 0; // never played
    tape.data_len = len + 2;
    tape.progress = 0;
    tape.heard_end = false;
    tape.recorded = false;
    tape.header_known = true;
    return true;
}

namespace {

constexpr uint64_t leading_silence_cycles = uint64_t{cas_leading_silence_units} * cas_unit_cycles;

// The sample playing `t` cycles after the recording's first sample.
uint64_t recording_sample(const VzTape& tape, uint64_t t)
{
    return t * tape.recording.rate / vz_cycles_per_second;
}

int recording_read(VzTape& tape, uint64_t elapsed)
{
    tape.progress = 0;
    if (elapsed < leading_silence_cycles) return 0;
    const uint64_t s = recording_sample(tape, elapsed - leading_silence_cycles);
    if (s >= tape.recording.samples) {
        tape.progress = 100;
        tape.start_tick = 0;
        tape.heard_end = true;
        return 0;
    }
    if (s >= tape.heard_from) tape.heard_end = true;
    const uint64_t share = s * 100 / tape.recording.samples;
    tape.progress = static_cast<int32_t>(share < 99 ? share : 99);
    return tape.recording.level(s) ? 1 : 0;
}

} // namespace

void cas_set_recording(VzTape& tape, TapeLevels&& levels, const TapeScan& scan)
{
    tape.recording = std::move(levels);
    tape.heard_from = scan.last_edge_sample;
    if (!scan.files.empty()) tape.heard_from = scan.files.back().last_byte_sample;
    // The header shown is the first file a plain CLOAD would load.
    const TapeFile* f = scan.first_good();
    tape.header_known = f && cas_set_data(tape, f->name, f->type, f->start, static_cast<uint16_t>(f->data.size()),
                                          f->data.data());
    if (!tape.header_known) std::memset(tape.stream, 0, sizeof tape.stream);
    tape.progress = 0;
    tape.heard_end = false;
    tape.recorded = true;
}

TapeStatus cas_status(const VzTape& tape)
{
    TapeStatus s;
    s.progress = tape.progress;
    s.ended = tape.progress == 100;
    s.playing = tape.start_tick != 0;
    s.header_known = tape.header_known;
    if (!tape.header_known) return s;
    s.type = tape.stream[type_offset];
    for (int n = 0; n < tape.name_len && n < static_cast<int>(name_max) && tape.stream[name_offset + n]; ++n)
        s.name[n] = static_cast<char>(tape.stream[name_offset + n]);
    const size_t h = name_offset + static_cast<size_t>(tape.name_len);
    s.start = static_cast<uint16_t>(tape.stream[h] | tape.stream[h + 1] << 8);
    s.end = static_cast<uint16_t>(tape.stream[h + 2] | tape.stream[h + 3] << 8);
    return s;
}

uint64_t cas_tape_cycles(const VzTape& tape)
{
    if (tape.recorded) {
        // The first whole cycle after the last sample's moment.
        const TapeLevels& rec = tape.recording;
        const uint64_t played = (rec.samples * vz_cycles_per_second + rec.rate - 1) / rec.rate;
        return leading_silence_cycles + played;
    }
    const uint64_t h = name_offset + static_cast<uint64_t>(tape.name_len);
    const uint64_t units = cas_leading_silence_units + units_per_byte * h + cas_gap_units +
                           units_per_byte * (static_cast<uint64_t>(tape.data_len) + 4);
    return units * cas_unit_cycles;
}

void cas_check_end(VzTape& tape, uint64_t elapsed)
{
    if (elapsed < cas_tape_cycles(tape)) return;
    tape.progress = 100;
    tape.start_tick = 0;
}

int cas_read(VzTape& tape, uint64_t elapsed)
{
    if (elapsed == 0) return 0;
    if (tape.recorded) return recording_read(tape, elapsed);
    tape.progress = 0;

    uint64_t t = elapsed / cas_unit_cycles;
    if (t < cas_leading_silence_units) return 0;
    t -= cas_leading_silence_units;

    const uint64_t h = name_offset + static_cast<uint64_t>(tape.name_len);
    const uint64_t body = static_cast<uint64_t>(tape.data_len);
    uint64_t b;
    if (t < units_per_byte * h) {
        b = t / units_per_byte;
    } else {
        t -= units_per_byte * h;
        if (t < cas_gap_units) {
            // In the gap after the header: as far as the header took it.
            tape.progress = static_cast<int32_t>(h * 100 / (h + body));
            return 0;
        }
        t -= cas_gap_units;
        if (t >= units_per_byte * (body + 4)) {
            tape.progress = 100;
            tape.start_tick = 0;
            tape.heard_end = true;
            return 0;
        }
        b = h + t / units_per_byte;
        // The checksum's high byte ends the body: a loader reading it has
        // followed the tape to its end.
        if (b == h + body + 3) tape.heard_end = true;
    }
    const uint64_t phase = t % units_per_byte;
    // The body's last four bytes (the end address and the checksum) lie past
    // H + data_len, so the share alone would pass 100 at the end of the
    // tape; 100 is kept for "ended", so a tape still playing shows at most 99.
    const uint64_t share = b * 100 / (h + body);
    tape.progress = static_cast<int32_t>(share < 99 ? share : 99);
    const bool bit = (tape.stream[b] >> (7 - phase / 6)) & 1;
    return bit ? cas_bit_1[phase % 6] : cas_bit_0[phase % 6];
}
