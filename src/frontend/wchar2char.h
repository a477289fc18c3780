// Host text to the machine's 8-bit characters: the clipboard's UTF-8 text
// becomes the text the typing engine types, one byte per character.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TextResult {
    ok,      // dest holds the text, zero-terminated
    empty,   // nothing to type; dest is empty
    too_long // the text does not fit with its terminator; dest is empty
};

// A character left out of a text because the machine has no key for it, and
// how many times it came (U+FFFD stands for each malformed byte).
struct DroppedChar {
    uint32_t code_point;
    size_t count;
};

// Converts `size` bytes of UTF-8 into `dest` (room for `capacity` bytes,
// terminator included), as the machine can type it: letters as capitals
// (the machine has no lower case; its "lower-case" characters are inverse
// capitals nobody means in a pasted text), line ends as RETURN (CR LF, CR
// and LF alike), and every character it has no key for left out and counted
// in `dropped` (when given), one entry per character in order of first
// appearance. A zero byte ends the text. A text that does not fit is not cut
// (a half-typed program is worse than none): dest is left empty. `length`
// receives the characters written, without the terminator.
TextResult utf8_to_machine(const char* utf8, size_t size, char* dest, size_t capacity, size_t& length,
                           std::vector<DroppedChar>* dropped = nullptr);

// One line for the user about a dropped character:
// the machine has no key for "{" (U+007B): 3 left out of the paste
std::string dropped_char_line(const DroppedChar& d, const char* where);

// UTF-8 of a code point.
std::string utf8_of(uint32_t cp);
