// The --ram-fill option: its value read into a memory fill.
#include "memory_fill_option.h"

#include <chrono>
#include <cctype>
#include <cstdlib>

// Turns the option's text into a MemoryFill: the word random and the random: prefix are tried
// first, and anything else must be a byte. Both numeric forms go through parse_number, and `fill`
// is assigned only once the text has passed.
const char memory_fill_forms[] = "a byte (0 to 255, or 0x00 to 0xFF), random or random:SEED";

namespace {

// A whole number of at most `max`, in decimal or with 0x in hexadecimal.
bool parse_number(const std::string& text, unsigned long max, unsigned long& value)
{
    if (text.empty() || text.size() > 12) return false;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Checking each character first keeps out the signs and leading spaces strtoul would accept; a
    // bare "0x" is too short for hex, so its x fails here.
    for (char c : digits) {
        const bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : c >= '0' && c <= '9';
        if (!ok) return false;
    }
    // The base is explicit, so "010" is 10, not octal 8.
    value = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    return value <= max;
}

} // namespace

bool parse_memory_fill(const std::string& text, MemoryFill& fill)
{
    unsigned long value = 0;
    if (text == "random") {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        // Folds the clock's high half into the low 32 bits; the | 1u keeps the seed from being 0.
        fill = {true, 0, static_cast<uint32_t>(now ^ (now >> 32)) | 1u};
        return true;
    }
    if (text.rfind("random:", 0) == 0) {
        if (!parse_number(text.substr(7), 0xFFFFFFFFul, value)) return false;
        fill = {true, 0, static_cast<uint32_t>(value)};
        return true;
    }
    if (!parse_number(text, 255, value)) return false;
    fill = {false, static_cast<uint8_t>(value), 1};
    return true;
}
