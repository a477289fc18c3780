// The typing engine, which types text into the machine key by key through a
// second key matrix, and the drop logic that loads a .VZ file the way a user
// would: by typing CLOAD and playing a tape synthesised from the file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "command_prompt.h"
#include "tape_decode.h"

struct VzMachine;

// The engine's timers and a load's wait for the prompt, part of the machine
// record (the text itself lives on the board, VzContext).
struct TypingState {
    int32_t keydown = 0;       // 1 while the engine holds a key
    int32_t held = 0;          // slices the held key has been down
    int32_t scans = 0;         // of those, the slices in which the machine read its row
    bool scanned = false;      // the machine read the held key's row in this slice (set by the bus,
                               // taken by the engine's step at the slice's end; never kept between slices)
    bool load_waiting = false; // a load waits for the machine before typing CLOAD
    uint32_t load_waited = 0;  // slices it has waited
    bool load_reset = false;   // the last load had to reset the machine first
};

// How long a key is held, in slices (frames of 20 ms). The ROM takes a key
// seen in two keyboard scans in a row, one scan a frame, and keeps only the
// last key taken: a key is held as a person holds one, 80 ms, and let go
// only once the machine has read it in three slices (a ROM with its
// interrupts off, as during a SOUND, scans nothing), but never longer than
// 200 ms, for a program that does not read the keyboard at all.
constexpr int32_t vkey_hold_slices = 4;
constexpr int32_t vkey_hold_scans = 3;
constexpr int32_t vkey_hold_limit_slices = 10;
// The first key of a line comes while BASIC may still be busy with the line
// that RETURN entered, and a key let go before its editor starts again is
// forgotten: it is held on until BASIC waits for a key again (where the
// machine knows its ROM's key-wait loop, VzMachine::prompt), or 340 ms.
constexpr int32_t vkey_line_hold_slices = 17;

// One step of the engine; vz_run_frame takes it after every slice.
void emu_vkey_step(VzMachine& m);

// Starts typing `text` (`size` bytes, no terminator needed). Refused (false,
// nothing changed) when it is empty, does not fit vkey_text, a text is still
// being typed or a load waits to type its CLOAD.
bool emu_vkey_type(VzMachine& m, const char* text, size_t size);

// True while text is being typed or a key of it is still held, or a load
// waits for the machine to be ready for CLOAD.
bool emu_vkey_busy(const VzMachine& m);

// Stops the typing in progress: releases its keys and forgets the text (and
// a load still waiting to type CLOAD).
void emu_vkey_cancel(VzMachine& m);

// True when BASIC waits for a command now, as far as the machine knows where
// its ROM waits (VzMachine::prompt; never with an unknown ROM).
bool emu_at_command_prompt(const VzMachine& m);

// How a load types its CLOAD.
enum class LoadStart {
    now,           // at once, whatever the machine does (the runner: its steps choose when)
    when_ready,    // the machine has just started: once BASIC waits for a command,
                   // or with an unknown ROM once it has had the time to boot
    reset_if_busy, // at once when BASIC waits for a command; else the machine is
                   // reset first (a program would take CLOAD as its input), then
                   // as when_ready
};

// Machine frames a ROM we know nothing of is given to boot before CLOAD; and
// at most the frames given to ours (a ROM that never reaches its prompt).
constexpr uint32_t load_boot_slices = 100;
constexpr uint32_t load_prompt_limit_slices = 500;

enum class DropResult {
    loaded,       // CLOAD is being typed and the tape is playing
    empty,        // no bytes
    too_large,    // larger than any .VZ file: cannot be a program of this machine
    not_a_program,// vz_parse refused it
    tape_too_long // the program does not fit the cassette stream
};

// What emu_drop would make of these bytes, changing nothing: `loaded` when
// they are a program that fits the cassette, else why not.
DropResult emu_drop_check(const uint8_t* bytes, size_t size);

// Loads a dropped file's bytes: parses them, builds the tape, types "CLOAD"
// and a newline and starts the tape (when `start` says). Typing in progress
// is stopped first. Nothing changes unless the result is `loaded`. (The
// words a user reads about the result are the front end's.)
DropResult emu_drop(VzMachine& m, const uint8_t* bytes, size_t size, LoadStart start = LoadStart::now);

// Plays a recording as the tape (taking over `levels`; `scan` is our
// decoder's view of it, for the title): types "CLOAD" and a newline and
// starts the tape, as emu_drop does for a .VZ file. Typing in progress is
// stopped first. The caller has read and checked the recording, so nothing
// here can fail.
void emu_drop_recording(VzMachine& m, TapeLevels&& levels, const TapeScan& scan, LoadStart start = LoadStart::now);

// True when the ROM hunts for a tape at its tape loader (CLOAD, CRUN and
// VERIFY wait there) and no tape is in play, nor a load waiting to type its
// CLOAD, as far as the machine knows where its ROM's loader waits
// (VzMachine::prompt; never with an unknown ROM). `name` (18 bytes) gets the
// name the loader asks for from the machine's tape name buffer, as its bytes
// are, zero-terminated: empty when it takes the first tape that comes.
bool emu_tape_wanted(const VzMachine& m, char* name);

// Plays a program's tape to a loader that is already running: the tape built
// from the file's bytes as a drop builds it, but carrying `tape_name` (at
// most 17 bytes) when that is not null, and started now, with nothing typed;
// typing in progress goes on. Nothing changes unless the result is `loaded`.
DropResult emu_play_tape(VzMachine& m, const uint8_t* bytes, size_t size, const char* tape_name = nullptr);

// True when the last load had to reset the machine first.
bool emu_load_reset_machine(const VzMachine& m);
// True while a load waits for the machine before typing CLOAD.
bool emu_load_waiting(const VzMachine& m);
// True while a tape plays, or waits for its load to type CLOAD.
bool emu_tape_in_play(const VzMachine& m);
