// The text of the help page that F1 shows over the picture: every key of the
// window program and what it does on the machine or in the emulator.
#pragma once

// Lines of at most 64 characters, at most 32 of them, in capitals and the
// machine's symbols: the page is drawn with the display's character generator.
extern const char help_text[];
constexpr int help_text_columns = 64;
constexpr int help_text_rows = 32;
