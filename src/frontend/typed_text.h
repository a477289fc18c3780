// Text a user has the machine type, from the window's paste or the runner's
// --type: turned into the machine's characters (utf8_to_machine, the one
// conversion both use) and what the user is told about it: the characters
// the machine has no key for, and the lines longer than the machine's line
// editor takes, which it cuts.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "outcome.h"

// Who has the text typed, for the words the user reads.
enum class TypedBy { paste, runner };

// The characters the machine's line editor takes in one line (two rows of
// the screen); it refuses the rest of a longer line with a beep.
constexpr size_t editor_line_max = 64;

// Converts `utf8` into `text` (the machine's characters, at most
// `capacity` - 1 of them, as the typing engine takes them). Done, with a note
// for each kind of character left out and one for the lines the editor
// cuts; refused, with `text` empty, when the text does not fit.
Outcome typed_text(std::string_view utf8, TypedBy by, size_t capacity, std::string& text);

// A line for the user: its line number when it starts with one ("120"),
// else its first characters in quotes, at most `shown` of them.
std::string line_name(std::string_view line, size_t shown);
