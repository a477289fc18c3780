// The text of the help page that F1 shows over the picture: every key of the
// window program and what it does on the machine or in the emulator; and the
// short page for a window too small to show it.
#pragma once
#include <string>
#include <vector>

// Lines of at most 64 characters, at most 32 of them, in capitals and the
// machine's symbols: the page is drawn with the display's character generator.
// {KEYS} stands for the key mode in use.
extern const char help_text[];
constexpr int help_text_columns = 64;
constexpr int help_text_rows = 32;

// The short page, for a window smaller than the page at its own size (the
// page shrunk would be unreadable): how to enlarge the window, and the key
// mode. Lines of at most 32 characters, at most 16 of them: the picture's
// own cells, so it is legible in the smallest window.
extern const char help_short_text[];
constexpr int help_short_columns = 32;
constexpr int help_short_rows = 16;

// The lines of `text` (help_text or help_short_text) with the key mode in
// use for {KEYS}.
std::vector<std::string> help_lines(const char* text, bool natural_keys);
