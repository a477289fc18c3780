// The README's keyboard table, worked out from the two tables the program
// types with: the character-to-key table gives the machine key (and SHIFT)
// of each character, and the key map gives the host key at that place.
#include "keyboard_table.h"

#include <SDL_scancode.h>

#include <cstdint>
#include <string>
#include <vector>

#include "key_map.h"
#include "machine.h"
#include "vkey.h"

namespace {

// The label of a host key as a US keyboard prints it. Only keys that reach a
// character of the machine are asked for.
std::string us_label(SDL_Scancode s)
{
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return std::string(1, static_cast<char>('A' + (s - SDL_SCANCODE_A)));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return std::string(1, static_cast<char>('1' + (s - SDL_SCANCODE_1)));
    switch (s) {
    case SDL_SCANCODE_0: return "0";
    case SDL_SCANCODE_SPACE: return "Space";
    case SDL_SCANCODE_RETURN: return "Return";
    case SDL_SCANCODE_MINUS: return "-";
    case SDL_SCANCODE_COMMA: return ",";
    case SDL_SCANCODE_PERIOD: return ".";
    case SDL_SCANCODE_SEMICOLON: return ";";
    case SDL_SCANCODE_APOSTROPHE: return "'";
    case SDL_SCANCODE_UP: return "Up";
    case SDL_SCANCODE_DOWN: return "Down";
    case SDL_SCANCODE_LEFT: return "Left";
    case SDL_SCANCODE_RIGHT: return "Right";
    case SDL_SCANCODE_TAB: return "Tab";
    case SDL_SCANCODE_BACKSLASH: return "\\";
    case SDL_SCANCODE_NONUSHASH: return "the ISO key left of Return";
    case SDL_SCANCODE_KP_0: return "Keypad 0";
    case SDL_SCANCODE_KP_2: return "Keypad 2";
    case SDL_SCANCODE_KP_4: return "Keypad 4";
    case SDL_SCANCODE_KP_6: return "Keypad 6";
    case SDL_SCANCODE_KP_8: return "Keypad 8";
    case SDL_SCANCODE_KP_PERIOD: return "Keypad .";
    case SDL_SCANCODE_HOME: return "Home";
    case SDL_SCANCODE_END: return "End";
    case SDL_SCANCODE_DELETE: return "Delete";
    case SDL_SCANCODE_PAGEDOWN: return "Page Down";
    case SDL_SCANCODE_INSERT: return "Insert";
    case SDL_SCANCODE_PAGEUP: return "Page Up";
    default: return "?";
    }
}

// The host key that reaches a place of the machine's matrix (the first one
// when two do, as both Shift keys do).
bool host_key_at(int row, int col, SDL_Scancode& found)
{
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        int r, c;
        if (key_map(static_cast<SDL_Scancode>(s), r, c) && r == row && c == col) {
            found = static_cast<SDL_Scancode>(s);
            return true;
        }
    }
    return false;
}

// The character as the table shows it.
std::string shown(char c)
{
    if (c == '\n') return "RETURN";
    if (c == ' ') return "space";
    return "`" + std::string(1, c) + "`";
}

} // namespace

std::string host_keys_for(char c)
{
    const vkeymap& k = vkey[static_cast<uint8_t>(c)];
    SDL_Scancode s;
    if (k.row < 0 || !host_key_at(k.row, k.col, s)) return {};
    return (k.shift ? "Shift+" : "") + us_label(s);
}

std::string keyboard_table_markdown()
{
    // Symbols in character order, then space and RETURN, the digits, the
    // capital letters and the lower-case letters the machine has.
    std::vector<char> order;
    const auto add_if = [&order](auto wanted) {
        for (int c = 1; c < 128; ++c)
            if (wanted(static_cast<char>(c)) && vkey[c].row >= 0) order.push_back(static_cast<char>(c));
    };
    add_if([](char c) { return c > ' ' && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z'); });
    add_if([](char c) { return c == ' ' || c == '\n'; });
    add_if([](char c) { return c >= '0' && c <= '9'; });
    add_if([](char c) { return c >= 'A' && c <= 'Z'; });
    add_if([](char c) { return c >= 'a' && c <= 'z'; });

    constexpr size_t pairs_per_row = 4;
    std::string out;
    for (size_t i = 0; i < pairs_per_row; ++i) out += "| Machine | Host key ";
    out += "|\n";
    for (size_t i = 0; i < pairs_per_row; ++i) out += "|---|---";
    out += "|\n";
    for (size_t i = 0; i < order.size(); i += pairs_per_row) {
        for (size_t j = i; j < i + pairs_per_row; ++j) {
            if (j < order.size()) out += "| " + shown(order[j]) + " | `" + host_keys_for(order[j]) + "` ";
            else out += "| | ";
        }
        out += "|\n";
    }
    return out;
}

std::string joystick_table_markdown()
{
    const struct {
        const char* name;
        uint8_t line;
    } lines[] = {{"up", stick::up},       {"down", stick::down}, {"left", stick::left},
                 {"right", stick::right}, {"fire", stick::fire}, {"second button", stick::second}};
    // The host keys at a line's place, in the key map's order of scancodes
    // (letters, then the keypad's own keys after the others).
    const auto keys_at = [](int row, uint8_t line) {
        std::string keys;
        for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
            int r, c;
            if (!key_map(static_cast<SDL_Scancode>(s), r, c) || r != row || (1u << c) != line) continue;
            keys += (keys.empty() ? "`" : ", `") + us_label(static_cast<SDL_Scancode>(s)) + "`";
        }
        return keys;
    };
    std::string out = "| Line | Joystick 1 | Joystick 2 |\n|---|---|---|\n";
    for (const auto& l : lines)
        out += std::string("| ") + l.name + " | " + keys_at(stick1_row, l.line) + " | " + keys_at(stick2_row, l.line) +
               " |\n";
    return out;
}

bool replace_between_markers(std::string& document, const char* begin_marker, const char* end_marker,
                             const std::string& table)
{
    const std::string begin = std::string(begin_marker) + "\n";
    const size_t b = document.find(begin);
    if (b == std::string::npos) return false;
    const size_t from = b + begin.size();
    const size_t e = document.find(end_marker, from);
    if (e == std::string::npos) return false;
    document.replace(from, e - from, table);
    return true;
}

bool replace_keyboard_table(std::string& document, const std::string& table)
{
    return replace_between_markers(document, keyboard_table_begin, keyboard_table_end, table);
}
