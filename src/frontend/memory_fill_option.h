// The --ram-fill option of the window and the runner: what RAM and video
// memory hold at power-on, for testing programs against other memory than
// the zeros the machine starts with.
#pragma once
#include <string>

#include "machine.h"

// Reads "0".."255", "0x00".."0xFF", "random" (a new pattern each start) or
// "random:SEED" (the same pattern for the same seed). False, with `fill`
// unchanged, for anything else.
bool parse_memory_fill(const std::string& text, MemoryFill& fill);

// What the option's value must be, for the message about a wrong one.
extern const char memory_fill_forms[];
