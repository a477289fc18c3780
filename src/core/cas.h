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

extern uint8_t cas_buf[65536];
extern int32_t cas_fn_len;   // name bytes in the stream, terminator included (1-17)
extern int32_t cas_dat_len;  // data length + 2
extern uint64_t cas_ticks;   // `ticks` when the tape started; 0 when no tape plays
extern int32_t cas_step;     // load progress in percent; 100 once the tape has ended
extern bool cas_heard_end;   // a read fell in the tape's last byte or after it
extern const int32_t cas_bit_1[6];
extern const int32_t cas_bit_0[6];

// Bytes the stream of a program needs: leader, sync, type, name, addresses,
// data, checksum and the closing zero.
size_t cas_stream_size(const char* name, uint16_t len);

// Builds the stream for a program and makes it the tape (ending the playback
// of a recording). Returns false, changing nothing, when the stream would not
// fit in cas_buf. Does not start the tape: the caller sets cas_ticks to the
// current `ticks`.
bool cas_set_data(const char* name, uint8_t type, uint16_t start, uint16_t len,
                  const uint8_t* data);

// The signal level (1 or 0) `elapsed` cycles after the tape started. Updates
// cas_step, and stops the tape (cas_ticks = 0) once it has played to the end.
int cas_read(uint64_t elapsed);

// Cycles from the start of the tape to the end of its last unit.
uint64_t cas_tape_cycles();

// Stops the tape once `elapsed` has passed its last unit, exactly as a read
// there would (cas_step 100, cas_ticks 0), so a tape ends on time even when
// nothing reads it: a program that starts right after loading and never
// looks at the keyboard window. Changes nothing before that.
void cas_check_end(uint64_t elapsed);

// --- recordings ----------------------------------------------------------

// True while the tape is a recording (cas_set_recording) rather than the
// stream in cas_buf.
extern bool cas_recorded;
// True when the recording's first file could be decoded: cas_buf then holds
// its header (type, name, addresses) for the title, as for a synthesised tape.
extern bool cas_header_known;

// Makes a recording the tape, taking over `levels`. A recording plays after
// the same leading silence as a synthesised tape, so the typed CLOAD is
// waiting when it starts; then the level of each sample follows at its moment
// of emulated time, and the tape ends with the recording's last sample. The
// scan (our decoder's view of it) gives the title's header and the place a
// loader has read the tape to its end: the last file's checksum (or, for a
// recording it cannot decode, the last change of level). Does not start the
// tape: the caller sets cas_ticks.
void cas_set_recording(TapeLevels&& levels, const TapeScan& scan);

// The recording in play (empty when there is none) and the sample from
// which a read counts as the loader having heard it to its end; and the
// same put back by a snapshot. cas_recorded and the rest are set apart.
const TapeLevels& cas_recording();
uint64_t cas_recording_heard_from();
void cas_restore_recording(TapeLevels&& levels, uint64_t heard_from);

// The window title while a tape plays or just after, in UTF-8: the program's
// name (or `file_name` when the tape gives none) and type, and the progress
// in percent while it plays ("Tallix — HELLO (BASIC) loading 42 %"); once
// the tape has ended (cas_step 100) its addresses instead
// ("Tallix — HELLO (BASIC, 7AE9–7B09)").
void cas_title(char* out, size_t size, const char* file_name);

// The program's name as the tape's header gives it (characters outside
// printable ASCII as '?'); empty when no header is known or it has no name.
// `out` holds at least vz_name_max + 1 bytes.
void cas_program_name(char* out);
