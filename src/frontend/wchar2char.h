// Host text to the machine's 8-bit characters: the clipboard's UTF-8 text
// becomes the text the typing engine types, one byte per character.
#pragma once
#include <cstddef>

// Stand-in for a character the machine has no key for. The typing engine
// skips it, giving it the time of one character with no key pressed.
constexpr char machine_no_key_char = 0x7F;

enum class TextResult {
    ok,      // dest holds the text, zero-terminated
    empty,   // nothing to type; dest is empty
    too_long // the text does not fit with its terminator; dest is empty
};

// Converts `size` bytes of UTF-8 into `dest` (room for `capacity` bytes,
// terminator included): ASCII characters stay as they are; every other
// character, and every byte of a malformed sequence, becomes one
// machine_no_key_char. A zero byte ends the text. A text that does not fit is
// not cut (a half-typed program is worse than none): dest is left empty.
// `length` receives the characters written, without the terminator.
TextResult utf8_to_machine(const char* utf8, size_t size, char* dest, size_t capacity, size_t& length);
