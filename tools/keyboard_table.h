// The machine's keyboard as the host keyboard reaches it by position: for
// every character the machine types, the host key (named as on a US
// keyboard) and the modifier that give it, printed as the Markdown table
// the README shows. Built from the key map and the character-to-key table,
// so the page cannot drift from what the program does.
#pragma once
#include <string>

// The lines around the table in the README. The table is the text between
// them; `keytable --update README.md` rewrites it.
constexpr const char* keyboard_table_begin =
    "<!-- The table below is printed by the keytable tool; do not edit it by hand. -->";
constexpr const char* keyboard_table_end = "<!-- End of the printed keyboard table. -->";

// The table: a header and rows of four (character, host key) pairs, each
// line ended by a newline.
std::string keyboard_table_markdown();

// The host key (and Shift) that types `c` on the machine, as the table shows
// it ("Shift+2"), or an empty string when the machine has no key for it.
std::string host_keys_for(char c);

// `document` with the text between the two marker lines replaced by
// `table`. False (document unchanged) when the markers are missing.
bool replace_keyboard_table(std::string& document, const std::string& table);

// The joystick keys, from the key map: for each line of the two sticks the
// host keys that hold it, between their own marker lines in the README.
constexpr const char* joystick_table_begin =
    "<!-- The joystick table below is printed by the keytable tool; do not edit it by hand. -->";
constexpr const char* joystick_table_end = "<!-- End of the printed joystick table. -->";
std::string joystick_table_markdown();

// The same for any pair of marker lines.
bool replace_between_markers(std::string& document, const char* begin, const char* end, const std::string& table);
