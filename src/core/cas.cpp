// The cassette signal. A synthesised tape is a pure function of the cycles
// elapsed since it started: 7000 silent units, the header section (leader,
// sync, type, name), an 11-unit gap, then the body (addresses, data,
// checksum). A recording is 7000 silent units, then its levels sample by
// sample, each lasting 1/rate of a second of emulated time.
#include "cas.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "frame.h"
#include "vz.h"

uint8_t cas_buf[65536];
int32_t cas_fn_len;
int32_t cas_dat_len;
uint64_t cas_ticks;
int32_t cas_step;
bool cas_heard_end;
bool cas_recorded;
bool cas_header_known;

namespace {
// The recording being played, and the sample from which a read counts as
// the loader having followed it to its end.
TapeLevels recording;
uint64_t recording_heard_from;
} // namespace

// A 1 bit is three short pulses; a 0 bit is a short pulse and a long one.
const int32_t cas_bit_1[6] = {1, 0, 1, 0, 1, 0};
const int32_t cas_bit_0[6] = {1, 0, 1, 1, 0, 0};

namespace {

constexpr size_t type_offset = cas_leader_bytes + cas_sync_bytes; // 133
constexpr size_t name_offset = type_offset + 1;                    // 134
constexpr size_t name_max = 17;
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

bool cas_set_data(const char* name, uint8_t type, uint16_t start, uint16_t len,
                  const uint8_t* data)
{
    if (cas_stream_size(name, len) > sizeof cas_buf) return false;

    std::memset(cas_buf, 0, sizeof cas_buf);
    std::memset(cas_buf, 0x80, cas_leader_bytes);
    std::memset(cas_buf + cas_leader_bytes, 0xFE, cas_sync_bytes);
    cas_buf[type_offset] = type;

    const size_t f = name_field_length(name);
    std::memcpy(cas_buf + name_offset, name, f);
    cas_fn_len = static_cast<int32_t>(f);

    const size_t h = name_offset + f;
    const uint16_t end = static_cast<uint16_t>(start + len);
    uint8_t* p = cas_buf + h;
    p[0] = static_cast<uint8_t>(start);
    p[1] = static_cast<uint8_t>(start >> 8);
    p[2] = static_cast<uint8_t>(end);
    p[3] = static_cast<uint8_t>(end >> 8);
    std::memcpy(p + 4, data, len);

    uint16_t sum = 0;
    for (size_t i = 0; i < 4u + len; ++i) sum = static_cast<uint16_t>(sum + p[i]);
    p[4 + len] = static_cast<uint8_t>(sum);
    p[5 + len] = static_cast<uint8_t>(sum >> 8);
    p[6 + len] = 0; // never played
    cas_dat_len = len + 2;
    cas_heard_end = false;
    cas_recorded = false;
    cas_header_known = true;
    return true;
}

namespace {

constexpr uint64_t leading_silence_cycles = uint64_t{cas_leading_silence_units} * cas_unit_cycles;

// The sample playing `t` cycles after the recording's first sample.
uint64_t recording_sample(uint64_t t) { return t * recording.rate / vz_cycles_per_second; }

int recording_read(uint64_t elapsed)
{
    cas_step = 0;
    if (elapsed < leading_silence_cycles) return 0;
    const uint64_t s = recording_sample(elapsed - leading_silence_cycles);
    if (s >= recording.samples) {
        cas_step = 100;
        cas_ticks = 0;
        cas_heard_end = true;
        return 0;
    }
    if (s >= recording_heard_from) cas_heard_end = true;
    const uint64_t share = s * 100 / recording.samples;
    cas_step = static_cast<int32_t>(share < 99 ? share : 99);
    return recording.level(s) ? 1 : 0;
}

} // namespace

void cas_set_recording(TapeLevels&& levels, const TapeScan& scan)
{
    recording = std::move(levels);
    recording_heard_from = scan.last_edge_sample;
    if (!scan.files.empty()) recording_heard_from = scan.files.back().last_byte_sample;
    // The title shows the first file a plain CLOAD would load.
    const TapeFile* f = scan.first_good();
    cas_header_known = f && cas_set_data(f->name, f->type, f->start, static_cast<uint16_t>(f->data.size()),
                                         f->data.data());
    if (!cas_header_known) std::memset(cas_buf, 0, sizeof cas_buf);
    cas_heard_end = false;
    cas_recorded = true;
}

const TapeLevels& cas_recording() { return recording; }

uint64_t cas_recording_heard_from() { return recording_heard_from; }

void cas_restore_recording(TapeLevels&& levels, uint64_t heard_from)
{
    recording = std::move(levels);
    recording_heard_from = heard_from;
}

void cas_program_name(char* out)
{
    // The machine's characters are ASCII; anything else shows as '?'.
    int n = 0;
    if (cas_header_known) {
        for (; n < cas_fn_len && n < static_cast<int>(vz_name_max) && cas_buf[name_offset + n]; ++n) {
            const uint8_t c = cas_buf[name_offset + n];
            out[n] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        }
    }
    out[n] = '\0';
}

void cas_title(char* out, size_t size, const char* file_name)
{
    // The program's name as the tape has it, or the file's when it has none.
    char name[vz_name_max + 1];
    cas_program_name(name);
    const char* shown = name[0] ? name : (file_name ? file_name : "");
    if (!cas_header_known) {
        if (cas_step == 100)
            std::snprintf(out, size, "Tallix \u2014 %s", shown);
        else
            std::snprintf(out, size, "Tallix \u2014 %s loading %d %%", shown, static_cast<int>(cas_step));
        return;
    }
    const uint8_t type = cas_buf[type_offset];
    char kind[16];
    if (type == vz_type_basic) std::snprintf(kind, sizeof kind, "BASIC");
    else if (type == vz_type_machine_code) std::snprintf(kind, sizeof kind, "machine code");
    else std::snprintf(kind, sizeof kind, "type %02X", type);
    const size_t h = name_offset + static_cast<size_t>(cas_fn_len);
    if (cas_step == 100)
        std::snprintf(out, size, "Tallix \u2014 %s (%s, %04X\u2013%04X)", shown, kind, cas_buf[h] | cas_buf[h + 1] << 8,
                      cas_buf[h + 2] | cas_buf[h + 3] << 8);
    else
        std::snprintf(out, size, "Tallix \u2014 %s (%s) loading %d %%", shown, kind, static_cast<int>(cas_step));
}

uint64_t cas_tape_cycles()
{
    if (cas_recorded) {
        // The first whole cycle after the last sample's moment.
        const uint64_t played = (recording.samples * vz_cycles_per_second + recording.rate - 1) / recording.rate;
        return leading_silence_cycles + played;
    }
    const uint64_t h = name_offset + static_cast<uint64_t>(cas_fn_len);
    const uint64_t units = cas_leading_silence_units + units_per_byte * h + cas_gap_units +
                           units_per_byte * (static_cast<uint64_t>(cas_dat_len) + 4);
    return units * cas_unit_cycles;
}

void cas_check_end(uint64_t elapsed)
{
    if (elapsed < cas_tape_cycles()) return;
    cas_step = 100;
    cas_ticks = 0;
}

int cas_read(uint64_t elapsed)
{
    if (elapsed == 0) return 0;
    if (cas_recorded) return recording_read(elapsed);
    cas_step = 0;

    uint64_t t = elapsed / cas_unit_cycles;
    if (t < cas_leading_silence_units) return 0;
    t -= cas_leading_silence_units;

    const uint64_t h = name_offset + static_cast<uint64_t>(cas_fn_len);
    uint64_t b;
    if (t < units_per_byte * h) {
        b = t / units_per_byte;
    } else {
        t -= units_per_byte * h;
        if (t < cas_gap_units) return 0;
        t -= cas_gap_units;
        if (t >= units_per_byte * static_cast<uint64_t>(cas_dat_len + 4)) {
            cas_step = 100;
            cas_ticks = 0;
            cas_heard_end = true;
            return 0;
        }
        b = h + t / units_per_byte;
        // The checksum's high byte ends the body: a loader reading it has
        // followed the tape to its end.
        if (b == h + static_cast<uint64_t>(cas_dat_len) + 3) cas_heard_end = true;
    }
    const uint64_t phase = t % units_per_byte;
    // The body's last four bytes (the end address and the checksum) lie past
    // H + cas_dat_len, so the share alone would pass 100 at the end of the
    // tape; 100 is kept for "ended", so a tape still playing shows at most 99.
    const uint64_t share = b * 100 / (h + static_cast<uint64_t>(cas_dat_len));
    cas_step = static_cast<int32_t>(share < 99 ? share : 99);
    const bool bit = (cas_buf[b] >> (7 - phase / 6)) & 1;
    return bit ? cas_bit_1[phase % 6] : cas_bit_0[phase % 6];
}
