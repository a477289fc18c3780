// The text of the help box that F1 shows: every key of the window program and
// what it does on the machine or in the emulator.
#pragma once

// Plain lines laid out with spaces (the box's font does not show tabs), one
// key or key group a line.
extern const char help_text[];
