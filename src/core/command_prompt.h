// Whether the machine's BASIC waits for a command, told from the processor's
// state. Tallix BASIC's command level reads each line through its line
// editor, which waits for keys in a loop that halts until the next frame
// interrupt; the host knows the loop's addresses and two of the ROM's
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

// True when the processor is in the key-wait loop called by the line editor
// called by the command level itself (two calls below its stack base), with
// no program line running: typing there types a command. A program's INPUT
// waits in the same loop but deeper in the stack, or with its line number set.
// Between frames the processor has usually just taken the frame interrupt,
// or is in a routine the loop called: the loop is then the return address on
// top of the stack.
inline bool emu_at_command_prompt(const VzContext& m, const CommandPrompt& p)
{
    if (!p.known) return false;
    uint16_t at = m.cpu.pc;
    uint16_t sp = m.cpu.regs.word[6];
    if (at < p.wait_from || at >= p.wait_to) {
        at = vz_peek_word(m, sp);
        sp = static_cast<uint16_t>(sp + 2);
    }
    if (at < p.wait_from || at >= p.wait_to) return false;
    if (vz_peek_word(m, p.line) != 0xFFFF) return false;
    return sp == static_cast<uint16_t>(vz_peek_word(m, p.stack_base) - 4);
}
