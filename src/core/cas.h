// The cassette: either a parsed program turned into the byte stream a tape
// recording of it would carry (the synthesised tape), or a real recording's
// levels played back; and the signal level at any cycle of playback. The
// machine's own ROM reads that level from bit 6 of the keyboard window.
#pragma once
#include <cstddef>
#include <cstdint>

#include "tape_decode.h"

// One signal unit lasts 983 processor cycles; a bit is six units.
constexpr uint32_t cas_unit_cycles = 983;
constexpr uint32_t cas_leading_silence_units = 7000;
constexpr uint32_t cas_gap_units = 11;
constexpr size_t cas_leader_bytes = 128;
constexpr size_t cas_sync_bytes = 5;
constexpr size_t cas_stream_max = 65536;
// Where the header's fields lie in the stream, and the longest name.
constexpr size_t cas_type_offset = cas_leader_bytes + cas_sync_bytes; // 133
constexpr size_t cas_name_offset = cas_type_offset + 1;               // 134
constexpr size_t cas_name_max = 17;

extern const int32_t cas_bit_1[6];
extern const int32_t cas_bit_0[6];

// The tape in the machine's cassette player, part of the machine record.
struct VzTape {
    uint8_t stream[cas_stream_max]; // the synthesised tape: leader, sync, header, body
    int32_t name_len;     // name bytes in the stream, terminator included (1-17)
    int32_t data_len;     // data length + 2
    uint64_t start_tick;  // the clock when the tape started; 0 when no tape plays
    int32_t progress;     // percent played; 100 once the tape has ended
    bool heard_end;       // a read fell in the tape's last byte or after it
    bool recorded;        // the tape is `recording` rather than the stream
    bool header_known;    // the stream holds a program header (always so for a
                          // synthesised tape; for a recording when its first
                          // file could be decoded)
    // A recording being played, and the sample from which a read counts as
    // the loader having followed it to its end. Set by the host (a drop, a
    // snapshot), never on the emulation path.
    TapeLevels recording;
    uint64_t heard_from;
};

// Bytes the stream of a program needs: leader, sync, type, name, addresses,
// data, checksum and the closing zero.
size_t cas_stream_size(const char* name, uint16_t len);

// Builds the stream for a program and makes it the tape (ending the playback
// of a recording), not yet played (progress 0). Returns false, changing
// nothing, when the stream would not fit. Does not start the tape: the
// caller sets start_tick to the current clock.
bool cas_set_data(VzTape& tape, const char* name, uint8_t type, uint16_t start, uint16_t len, const uint8_t* data);

// The signal level (1 or 0) `elapsed` cycles after the tape started. Updates
// the progress, and stops the tape (start_tick 0) once it has played to the end.
int cas_read(VzTape& tape, uint64_t elapsed);

// Cycles from the start of the tape to the end of its last unit.
uint64_t cas_tape_cycles(const VzTape& tape);

// Stops the tape once `elapsed` has passed its last unit, exactly as a read
// there would (progress 100, start_tick 0), so a tape ends on time even when
// nothing reads it: a program that starts right after loading and never
// looks at the keyboard window. Changes nothing before that.
void cas_check_end(VzTape& tape, uint64_t elapsed);

// Makes a recording the tape, taking over `levels`. A recording plays after
// the same leading silence as a synthesised tape, so the typed CLOAD is
// waiting when it starts; then the level of each sample follows at its moment
// of emulated time, and the tape ends with the recording's last sample. The
// scan (our decoder's view of it) gives the header of the first file a plain
// CLOAD would load, for the host to name the tape by, and the place a loader
// has read the tape to its end: the last file's checksum (or, for a
// recording it cannot decode, the last change of level). Does not start the
// tape: the caller sets start_tick.
void cas_set_recording(VzTape& tape, TapeLevels&& levels, const TapeScan& scan);

// What the host may show of the tape: its program's header as the stream
// holds it, and how far it has played.
struct TapeStatus {
    bool header_known = false;
    uint8_t type = 0;
    char name[cas_name_max + 1] = {}; // the name's bytes as the header has them, zero-terminated
    uint16_t start = 0, end = 0;      // the program's addresses
    int progress = 0;                 // percent; 100 once the tape has ended
    bool ended = false;               // progress 100
    bool playing = false;             // the tape runs (start_tick set)
};
TapeStatus cas_status(const VzTape& tape);
