// Whether the machine's BASIC waits for a command, or for any key of its
// line editor, or at its tape loader for a tape, told from the processor's
// state. Tallix BASIC's command level and INPUT read each line through its
// line editor, which waits for keys in a loop that halts until the next
// frame interrupt; its tape loader, with interrupts off, times the signal's
// pulses in a loop while it hunts for a tape's leader. The host knows the
// loops' addresses and two of the ROM's variables from the assembler's
// symbol table of the ROM in use. Of another ROM nothing is known, and it
// never counts as waiting.
#pragma once
#include <cstdint>

#include "machine.h"

// Where the tape loader hunts for a leader: its pulse timer, pulse_from <= pc
// < pulse_to, which waits for the signal to go high and tests BREAK while it
// waits, and the return address of the loader's call of its hunt, which
// stays on the stack for as long as the hunt goes on (the hunt calls the
// timer itself, or through the bit and byte readers it calls).
struct TapeLoaderWait {
    bool known = false;       // the addresses below belong to the ROM in use
    uint16_t pulse_from = 0;
    uint16_t pulse_to = 0;
    uint16_t hunt_return = 0;
};

struct CommandPrompt {
    bool known = false;      // the addresses below belong to the ROM in use
    uint16_t wait_from = 0;  // the key-wait loop, wait_from <= pc < wait_to
    uint16_t wait_to = 0;
    uint16_t stack_base = 0; // RAM word: the processor stack at the command level
    uint16_t line = 0;       // RAM word: the line being run, 0xFFFF at the command level
    TapeLoaderWait tape;     // the tape loader's hunt for a leader
};

namespace command_prompt_detail {

// Where the key-wait loop is on the stack: the processor in the loop itself,
// or in a routine the loop called (between frames the processor has usually
// just taken the frame interrupt): then the loop is the return address on
// top of the stack. `sp` receives the stack pointer as the loop has it.
inline bool in_key_wait(const VzContext& m, const CommandPrompt& p, uint16_t& sp)
{
    if (!p.known) return false;
    uint16_t at = m.cpu.pc;
    sp = m.cpu.regs.word[6];
    if (at < p.wait_from || at >= p.wait_to) {
        at = vz_peek_word(m, sp);
        sp = static_cast<uint16_t>(sp + 2);
    }
    return at >= p.wait_from && at < p.wait_to;
}

} // namespace command_prompt_detail

// True when BASIC's line editor waits for a key: for a command, or for a
// program's INPUT.
inline bool emu_waiting_for_key(const VzContext& m, const CommandPrompt& p)
{
    uint16_t sp = 0;
    return command_prompt_detail::in_key_wait(m, p, sp);
}

// True when the processor is in the key-wait loop called by the line editor
// called by the command level itself (two calls below its stack base), with
// no program line running: typing there types a command. A program's INPUT
// waits in the same loop but deeper in the stack, or with its line number set.
inline bool emu_at_command_prompt(const VzContext& m, const CommandPrompt& p)
{
    uint16_t sp = 0;
    if (!command_prompt_detail::in_key_wait(m, p, sp)) return false;
    if (vz_peek_word(m, p.line) != 0xFFFF) return false;
    return sp == static_cast<uint16_t>(vz_peek_word(m, p.stack_base) - 4);
}

// True when the processor is in the tape loader's hunt for a leader: in the
// pulse timer, or in a routine it called (the BREAK test: the timer is the
// return address on top of the stack), with the hunt's return address among
// the next three calls' return addresses. Loading a tape's header or body,
// the loader times pulses too, but from deeper in its own code, where the
// hunt has long returned: a tape started then would not be read as a tape.
inline bool emu_at_tape_hunt(const VzContext& m, const TapeLoaderWait& w)
{
    if (!w.known) return false;
    uint16_t sp = m.cpu.regs.word[6];
    if (m.cpu.pc < w.pulse_from || m.cpu.pc >= w.pulse_to) {
        const uint16_t at = vz_peek_word(m, sp);
        if (at < w.pulse_from || at >= w.pulse_to) return false;
        sp = static_cast<uint16_t>(sp + 2);
    }
    // The timer's caller (the hunt, the bit reader or the byte reader), then
    // up to two more callers before the loader's own call of the hunt.
    for (int depth = 0; depth < 4; ++depth, sp = static_cast<uint16_t>(sp + 2))
        if (vz_peek_word(m, sp) == w.hunt_return) return true;
    return false;
}
