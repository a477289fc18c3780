// Whether the machine's BASIC waits for a command, or for any key of its
// line editor, told from the processor's state. Tallix BASIC's command level
// and INPUT read each line through its line editor, which waits for keys in
// a loop that halts until the next frame interrupt; the host knows the loop's addresses and two of the ROM's
// variables from the assembler's symbol table of the ROM in use. Of another
// ROM nothing is known, and it never counts as waiting.
#pragma once
#include <cstdint>

#include "machine.h"

struct CommandPrompt {
    bool known = false;      // the addresses below belong to the ROM in use
    uint16_t wait_from = 0;  // the key-wait loop, wait_from <= pc < wait_to
    uint16_t wait_to = 0;
    uint16_t stack_base = 0; // RAM word: the processor stack at the command level
    uint16_t line = 0;       // RAM word: the line being run, 0xFFFF at the command level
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
