// The machine's picture as a PNG file (the runner's --screenshot): 256x192,
// 8-bit with the display's palette, written atomically.
#pragma once
#include <string>

#include "machine.h"
#include "outcome.h"

// Draws the board's screen and writes it to `path`.
Outcome write_screenshot(const VzContext& board, const std::string& path);
