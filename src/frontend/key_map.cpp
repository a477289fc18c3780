// The key map: host scancodes to positions of the machine's key matrix. The
// matrix rows are the keyboard lines A0-A7 (a key pulls data bit n low while
// its address line is low); only bits 0-5 exist on the machine. Row 8 is ours,
// for host keys that the keyboard read turns into key pairs or the first
// joystick's lines, and row 9 for the second joystick's.
#include "key_map.h"

#include <array>
#include <cstdlib>

#include "machine.h"

namespace {

struct Position {
    signed char row = -1;
    signed char col = -1;
};

constexpr std::array<Position, SDL_NUM_SCANCODES> build_map()
{
    std::array<Position, SDL_NUM_SCANCODES> m{};
    const auto put = [&m](SDL_Scancode s, int row, int col) {
        m[s] = Position{static_cast<signed char>(row), static_cast<signed char>(col)};
    };
    // Row by row, bits 0 to 5 (a dash on the machine where no host key is listed).
    put(SDL_SCANCODE_T, 0, 0), put(SDL_SCANCODE_W, 0, 1), put(SDL_SCANCODE_E, 0, 3);
    put(SDL_SCANCODE_Q, 0, 4), put(SDL_SCANCODE_R, 0, 5);

    put(SDL_SCANCODE_G, 1, 0), put(SDL_SCANCODE_S, 1, 1), put(SDL_SCANCODE_LCTRL, 1, 2);
    put(SDL_SCANCODE_RCTRL, 1, 2), put(SDL_SCANCODE_D, 1, 3), put(SDL_SCANCODE_A, 1, 4);
    put(SDL_SCANCODE_F, 1, 5);

    put(SDL_SCANCODE_B, 2, 0), put(SDL_SCANCODE_X, 2, 1), put(SDL_SCANCODE_LSHIFT, 2, 2);
    put(SDL_SCANCODE_RSHIFT, 2, 2), put(SDL_SCANCODE_C, 2, 3), put(SDL_SCANCODE_Z, 2, 4);
    put(SDL_SCANCODE_V, 2, 5);

    put(SDL_SCANCODE_5, 3, 0), put(SDL_SCANCODE_2, 3, 1), put(SDL_SCANCODE_3, 3, 3);
    put(SDL_SCANCODE_1, 3, 4), put(SDL_SCANCODE_4, 3, 5);

    put(SDL_SCANCODE_N, 4, 0), put(SDL_SCANCODE_PERIOD, 4, 1), put(SDL_SCANCODE_COMMA, 4, 3);
    put(SDL_SCANCODE_SPACE, 4, 4), put(SDL_SCANCODE_M, 4, 5);

    put(SDL_SCANCODE_6, 5, 0), put(SDL_SCANCODE_9, 5, 1), put(SDL_SCANCODE_MINUS, 5, 2);
    put(SDL_SCANCODE_8, 5, 3), put(SDL_SCANCODE_0, 5, 4), put(SDL_SCANCODE_7, 5, 5);

    put(SDL_SCANCODE_Y, 6, 0), put(SDL_SCANCODE_O, 6, 1), put(SDL_SCANCODE_RETURN, 6, 2);
    put(SDL_SCANCODE_I, 6, 3), put(SDL_SCANCODE_P, 6, 4), put(SDL_SCANCODE_U, 6, 5);

    // The machine's colon key sits where the host's apostrophe is.
    put(SDL_SCANCODE_H, 7, 0), put(SDL_SCANCODE_L, 7, 1), put(SDL_SCANCODE_APOSTROPHE, 7, 2);
    put(SDL_SCANCODE_K, 7, 3), put(SDL_SCANCODE_SEMICOLON, 7, 4), put(SDL_SCANCODE_J, 7, 5);

    put(SDL_SCANCODE_UP, 8, 0), put(SDL_SCANCODE_DOWN, 8, 1), put(SDL_SCANCODE_LEFT, 8, 2);
    put(SDL_SCANCODE_RIGHT, 8, 3), put(SDL_SCANCODE_BACKSPACE, 8, 4), put(SDL_SCANCODE_TAB, 8, 5);
    put(SDL_SCANCODE_DELETE, 8, 4); // rubout too
    put(SDL_SCANCODE_ESCAPE, 8, 6), put(SDL_SCANCODE_NONUSHASH, 8, 7);
    // The first stick's second button is the key beside RETURN: on ISO
    // keyboards the one left of it, on US ones the backslash above it.
    put(SDL_SCANCODE_BACKSLASH, 8, 7);

    // Row 9, the second stick: the numeric keypad (8 2 4 6, 0 to fire, its
    // full stop the second button); and the host's Insert, CTRL+L.
    const auto stick2 = [&put](SDL_Scancode s, uint8_t line) {
        int bit = 0;
        while (!(line & (1u << bit))) ++bit;
        put(s, stick2_row, bit);
    };
    stick2(SDL_SCANCODE_KP_8, stick::up), stick2(SDL_SCANCODE_KP_2, stick::down);
    stick2(SDL_SCANCODE_KP_4, stick::left), stick2(SDL_SCANCODE_KP_6, stick::right);
    stick2(SDL_SCANCODE_KP_0, stick::fire), stick2(SDL_SCANCODE_KP_PERIOD, stick::second);
    put(SDL_SCANCODE_INSERT, stick2_row, 6);
    return m;
}

constexpr std::array<Position, SDL_NUM_SCANCODES> KEY_MAP = build_map();

static_assert(KEY_MAP[SDL_SCANCODE_A].row == 1 && KEY_MAP[SDL_SCANCODE_A].col == 4);
static_assert(KEY_MAP[SDL_SCANCODE_RETURN].row == 6 && KEY_MAP[SDL_SCANCODE_RETURN].col == 2);
static_assert(KEY_MAP[SDL_SCANCODE_F1].row == -1);
static_assert(KEY_MAP[SDL_SCANCODE_KP_0].row == stick2_row && KEY_MAP[SDL_SCANCODE_KP_0].col == 5);
static_assert(KEY_MAP[SDL_SCANCODE_INSERT].row == stick2_row && (1 << KEY_MAP[SDL_SCANCODE_INSERT].col) == hostkey::insert);

} // namespace

int key_map(SDL_Scancode scancode, int& row, int& col)
{
    row = -1;
    col = -1;
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    const Position p = KEY_MAP[scancode];
    if (p.row < 0) return 0;
    row = p.row;
    col = p.col;
    return 1;
}

uint8_t pad_joystick_lines(const PadState& pad)
{
    uint8_t lines = 0;
    const int64_t x = pad.stick_x, y = pad.stick_y;
    if (x * x + y * y > int64_t{pad_dead_zone} * pad_dead_zone) {
        // An axis counts when the stick is within 67.5 degrees of it, that
        // is when the other axis is less than tan(67.5) = 2.414 times this
        // one: eight sectors of 45 degrees each.
        const int64_t ax = std::llabs(x), ay = std::llabs(y);
        if (ax * 2414 > ay * 1000) lines |= x < 0 ? stick::left : stick::right;
        if (ay * 2414 > ax * 1000) lines |= y < 0 ? stick::up : stick::down;
    }
    if (pad.up) lines |= stick::up;
    if (pad.down) lines |= stick::down;
    if (pad.left) lines |= stick::left;
    if (pad.right) lines |= stick::right;
    if (pad.south) lines |= stick::fire;
    if (pad.east) lines |= stick::second;
    return lines;
}

uint8_t joystick_row_after(uint8_t row, uint8_t before, uint8_t now, uint8_t other)
{
    const uint8_t taken = now & ~before;
    const uint8_t let_go = before & ~now & ~other;
    return static_cast<uint8_t>((row | taken) & ~let_go);
}
