// The command prompt and the tape loader's hunt of Tallix BASIC, from the addresses the build takes out
// of the assembler's symbol tables each time it assembles the ROM, for the
// paced and for the fast build.
#include "rom_prompt.h"

#include <cstring>
#include <string>

#include "machine.h"
#include "rom_prompt_fast_symbols.h"
#include "rom_prompt_symbols.h"
#include "tallix_rom.h"

CommandPrompt rom_command_prompt(const uint8_t* rom)
{
    CommandPrompt p;
    if (rom_sym_prompt_found && std::memcmp(rom, tallix_rom_2_1, vz_rom_size) == 0) {
        p.known = true;
        p.wait_from = rom_sym_getkey;
        p.wait_to = rom_sym_getkey_got;
        p.stack_base = rom_sym_cmdsp;
        p.line = rom_sym_curline;
        p.tape = {true, rom_sym_rx_pulse, rom_sym_rx_bit, rom_sym_tape_load_hunted};
    } else if (rom_fast_sym_prompt_found && std::memcmp(rom, tallix_rom_2_1_fast, vz_rom_size) == 0) {
        p.known = true;
        p.wait_from = rom_fast_sym_getkey;
        p.wait_to = rom_fast_sym_getkey_got;
        p.stack_base = rom_fast_sym_cmdsp;
        p.line = rom_fast_sym_curline;
        p.tape = {true, rom_fast_sym_rx_pulse, rom_fast_sym_rx_bit, rom_fast_sym_tape_load_hunted};
    }
    return p;
}

const char* rom_prompt_missing_symbols()
{
    static const std::string missing = std::string(rom_sym_missing) + rom_fast_sym_missing;
    return missing.c_str();
}
