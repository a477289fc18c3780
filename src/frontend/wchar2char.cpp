// Host text to the machine's characters. The machine's keyboard carries only
// capitals, digits and some symbols; a pasted text is typed as a person would
// type it on the machine: letters as capitals, and characters without a key
// left out, with a line saying which, rather than turned into some other,
// typeable character.
#include "wchar2char.h"

#include <cstdio>

#include "vkey.h"

namespace {

// Length of the UTF-8 sequence starting at `p` (at most `left` bytes), or 0
// when the bytes there do not form a valid character; `cp` receives it.
size_t sequence_length(const unsigned char* p, size_t left, uint32_t& cp)
{
    const unsigned char b = p[0];
    size_t n;
    uint32_t min;
    cp = b;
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

void count_dropped(std::vector<DroppedChar>* dropped, uint32_t cp)
{
    if (!dropped) return;
    for (DroppedChar& d : *dropped) {
        if (d.code_point == cp) {
            ++d.count;
            return;
        }
    }
    dropped->push_back({cp, 1});
}

} // namespace

TextResult utf8_to_machine(const char* utf8, size_t size, char* dest, size_t capacity, size_t& length,
                           std::vector<DroppedChar>* dropped)
{
    length = 0;
    if (dropped) dropped->clear();
    if (capacity == 0) return TextResult::too_long;
    dest[0] = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0;
    size_t out = 0;
    while (i < size && p[i] != 0) {
        uint32_t cp = 0;
        const size_t n = sequence_length(p + i, size - i, cp);
        if (n == 0) {
            // One byte of a broken sequence.
            count_dropped(dropped, 0xFFFD);
            ++i;
            continue;
        }
        i += n;
        if (cp == '\r') {
            // CR LF is one line end, and so is a CR alone.
            if (i < size && p[i] == '\n') continue;
            cp = '\n';
        }
        if (cp >= 'a' && cp <= 'z') cp -= 'a' - 'A';
        if (cp >= 0x80 || vkey[cp].row < 0) {
            count_dropped(dropped, cp);
            continue;
        }
        if (out + 1 >= capacity) {
            dest[0] = 0;
            length = 0;
            return TextResult::too_long;
        }
        dest[out++] = static_cast<char>(cp);
    }
    dest[out] = 0;
    length = out;
    return out ? TextResult::ok : TextResult::empty;
}

std::string utf8_of(uint32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | cp >> 12);
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | cp >> 18);
        s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

std::string dropped_char_line(const DroppedChar& d, const char* where)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(d.code_point));
    // Control characters (a tab) are named by their code alone.
    const std::string shown = d.code_point < 0x20 || d.code_point == 0x7F ? "" : "\"" + utf8_of(d.code_point) + "\" ";
    return "the machine has no key for " + shown + "(" + code + "): " + std::to_string(d.count) + " left out of " +
           where;
}
