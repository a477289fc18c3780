// The typing engine, which types text into the machine key by key through a
// second key matrix, and the drop logic that loads a .VZ file the way a user
// would: by typing CLOAD and playing a tape synthesised from the file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "command_prompt.h"
#include "tape_decode.h"

extern int32_t vkey_keydown;     // 1 while the engine holds a key
extern int32_t vkey_delay;       // slices left until the held key is released
extern int32_t vkey_enter_delay; // extra slices before that countdown, after a newline

// Slices a key is held, and the extra hold of the first key after a newline
// (the ROM is still busy with the line that RETURN entered).
constexpr int32_t vkey_hold_slices = 10;
constexpr int32_t vkey_line_wait_slices = 10;
constexpr int32_t vkey_line_hold_slices = 7;

// One step of the engine; the frame loop calls it after every slice.
void emu_vkey_step();
// Presses the key of the current character (SHIFT too when needed). Returns 1
// when a key went down, 0 when the character has no key and was skipped.
int emu_vkey_keydown();
// Releases every engine key and moves to the next character. Returns 0.
int emu_vkey_keyup();

// Starts typing `text` (`size` bytes, no terminator needed). Refused (false,
// nothing changed) when it is empty, does not fit vkey_text, a text is still
// being typed or a load waits to type its CLOAD.
bool emu_vkey_type(const char* text, size_t size);

// True while text is being typed or a key of it is still held, or a load
// waits for the machine to be ready for CLOAD.
bool emu_vkey_busy();

// Stops the typing in progress: releases its keys and forgets the text (and
// a load still waiting to type CLOAD).
void emu_vkey_cancel();

// The engine's timers and a load's wait for the prompt, as a snapshot keeps
// them (the text itself lives in the machine record).
struct TypingState {
    int32_t keydown = 0;     // vkey_keydown
    int32_t delay = 0;       // vkey_delay
    int32_t enter_delay = 0; // vkey_enter_delay
    bool load_waiting = false;
    uint32_t load_waited = 0;
    bool load_reset = false;
};
TypingState emu_typing_state();
void emu_set_typing_state(const TypingState& s);

// The ROM in use, as far as the host knows where it waits for a command
// (unknown by default).
void emu_set_command_prompt(const CommandPrompt& p);
// True when BASIC waits for a command now (never with an unknown ROM).
bool emu_at_command_prompt();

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
    too_large,    // larger than the file buffer: cannot be a program of this machine
    not_a_program,// vz_parse refused it
    tape_too_long // the program does not fit the cassette stream
};

// Loads a dropped file's bytes: parses them, builds the tape, types "CLOAD"
// and a newline and starts the tape (when `start` says). Typing in progress
// is stopped first. Nothing changes unless the result is `loaded`.
DropResult emu_drop(const uint8_t* bytes, size_t size, LoadStart start = LoadStart::now);

// Plays a recording as the tape (taking over `levels`; `scan` is our
// decoder's view of it, for the title): types "CLOAD" and a newline and
// starts the tape, as emu_drop does for a .VZ file. Typing in progress is
// stopped first. The caller has read and checked the recording, so nothing
// here can fail.
void emu_drop_recording(TapeLevels&& levels, const TapeScan& scan, LoadStart start = LoadStart::now);

// True when the last load had to reset the machine first.
bool emu_load_reset_machine();
// True while a load waits for the machine before typing CLOAD.
bool emu_load_waiting();
// True while a tape plays, or waits for its load to type CLOAD.
bool emu_tape_in_play();

// A one-line description of a drop's result for the user.
const char* emu_drop_message(DropResult r);
