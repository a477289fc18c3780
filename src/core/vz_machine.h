// The whole VZ machine in one record, and the three calls that drive it:
// vz_power_on starts it from a configuration, vz_run_frame runs it one frame
// at a time, vz_reset is the user's reset. Everything that decides what the
// machine does next lives here as plain data: the board, the clocks, the
// tape, the typing engine, the light pen's button and the expansions. The
// host is reached only through the VzHost handed to vz_run_frame (the
// pointer to it is set for the frame and cleared after), so between frames
// the record holds no host pointer, and writing it out is a snapshot
// (snapshot.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "cas.h"
#include "command_prompt.h"
#include "expansion.h"
#include "frame.h"
#include "machine.h"
#include "typing.h"

class VzHost;

// What a power-on starts from. The images are the host's: the core copies
// them into the record and keeps no pointer to them.
struct VzConfig {
    const uint8_t* rom = nullptr;  // the 16 KB BASIC ROM
    const uint8_t* font = nullptr; // the character generator; null: the built-in one (fontrom)
    MemoryFill fill{};             // what RAM and video memory hold at power-on and reset
    CommandPrompt prompt{};        // where that ROM waits for a command, when the host knows
    VzFit expansions[vz_expansion_slots]{}; // what is fitted, in slot order
};

struct VzMachine {
    // The clocks first, in a cache line of their own: frame execution reads
    // and writes them after every instruction, the processor its registers
    // at the start of the board.
    alignas(64) VzClock clock; // cycles since power-on, in the slice, the save routine's window
    alignas(64) VzContext board; // processor, memory, video memory, keys, typing text, latch, bank
    VzTape tape;       // the cassette
    TypingState typing;// the typing engine's timers and a load's wait for the prompt
    CommandPrompt prompt; // where the ROM in use waits for a command (from the configuration)
    MemoryFill fill;   // what a reset fills memory with (from the configuration)
    bool light_pen_button; // the light pen's button is held (the host's left mouse button)

    // The expansions fitted, and who answers where: for each port the slot
    // (plus one) whose device answers it, 0 for the machine's own ports;
    // the slot (plus one) whose handlers answer the cartridge area, 0 when
    // its image answers (a device's ROM, or vz_unused_fill).
    VzExpansion expansions[vz_expansion_slots];
    uint8_t port_owner[256];
    uint8_t cartridge_owner;

    // The host of the frame being run (vz_run_frame); null between frames.
    VzHost* host;
};

// Power-on: every part of the record started afresh. The ROM, the font and
// the expansions' ROMs are copied in; RAM and video memory filled as the
// configuration says, the cartridge area with vz_unused_fill where no ROM
// lies; registers at their reset values; the processor at 0x0000; the clock
// at 0; no tape, nothing typed; the expansions fitted with no medium in
// them (the host inserts media afterwards, vz_insert_media). A speaker making
// sound goes on from the new clock. Expansion ROMs are placed in slot order;
// a port two devices claim answers to the first, and a kind is fitted once.
void vz_power_on(VzMachine& m, const VzConfig& config);

// The user's reset (and a drop's, on a busy machine): RAM and video memory
// filled afresh, registers, keys and expansions reset, the processor at
// 0x0000, the cassette-save window closed, the typing stopped (a paste's
// rest would otherwise land in the new machine's start-up). The ROMs, the
// clock, a playing tape and the expansions' media stay.
void vz_reset(VzMachine& m);
