// Where the ROM in use waits for a command and for a tape: Tallix BASIC's
// key-wait loop, its command-level variables and its tape loader's hunt for a
// leader, from the assembler's symbol table of the ROM the
// build assembled, when the image in use is that ROM byte for byte; nothing
// for any other image.
#pragma once
#include <cstdint>

#include "command_prompt.h"

CommandPrompt rom_command_prompt(const uint8_t* rom);

// The names of the symbols the build could not find (empty when all were
// found), for a test to name what went missing.
const char* rom_prompt_missing_symbols();
