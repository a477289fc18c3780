// Host text to the machine's characters. The machine's keyboard carries only
// ASCII letters, digits and symbols; anything else in a pasted text has no key,
// so each such character keeps its place (and its typing time) as a character
// the engine skips, rather than turning into some other, typeable character.
#include "wchar2char.h"

#include <cstdint>

namespace {

// Length of the UTF-8 sequence starting at `p` (at most `left` bytes), or 0
// when the bytes there do not form a valid character.
size_t sequence_length(const unsigned char* p, size_t left)
{
    const unsigned char b = p[0];
    size_t n;
    uint32_t min;
    uint32_t cp;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) n = 2, min = 0x80, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) n = 3, min = 0x800, cp = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4) n = 4, min = 0x10000, cp = b & 0x07;
    else return 0;
    if (n > left) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return n;
}

} // namespace

TextResult utf8_to_machine(const char* utf8, size_t size, char* dest, size_t capacity, size_t& length)
{
    length = 0;
    if (capacity == 0) return TextResult::too_long;
    dest[0] = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0;
    size_t out = 0;
    while (i < size && p[i] != 0) {
        if (out + 1 >= capacity) {
            dest[0] = 0;
            return TextResult::too_long;
        }
        const size_t n = sequence_length(p + i, size - i);
        if (n == 1) {
            dest[out++] = static_cast<char>(p[i]);
            ++i;
        } else {
            // A whole character, or one byte of a broken sequence.
            dest[out++] = machine_no_key_char;
            i += n ? n : 1;
        }
    }
    dest[out] = 0;
    length = out;
    return out ? TextResult::ok : TextResult::empty;
}
