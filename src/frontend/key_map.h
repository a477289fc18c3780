// The host keyboard as the machine's keyboard: each host key, by its physical
// position (the SDL scancode), is given a place in the machine's key matrix.
// A game controller is the machine's joystick, beside the keyboard's
// joystick keys.
#pragma once
#include <SDL_keyboard.h>
#include <SDL_scancode.h>

#include <cstdint>

// Sets row and col to -1, then to the key's matrix row (0-9) and data bit
// (0-7) when the scancode has a place. Returns 1 when it has, 0 when not.
// Row 8 holds host keys the machine lacks (cursor keys, BACKSPACE, TAB,
// ESCAPE and the key beside RETURN), which the keyboard and joystick reads
// turn into machine keys and the first joystick's lines; row 9 holds the
// second joystick's keys (the keypad) and the host's Insert (CTRL+L).
int key_map(SDL_Scancode scancode, int& row, int& col);
inline int key_map(const SDL_Keysym& keysym, int& row, int& col) { return key_map(keysym.scancode, row, col); }

// A game controller as the joystick sees it: the left stick (SDL's axis
// values, -32768 to 32767, y growing downwards), the D-pad, the south button
// (fire) and the east button (the stick's second button).
struct PadState {
    int16_t stick_x = 0;
    int16_t stick_y = 0;
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool south = false;
    bool east = false;
};

// Stick positions nearer the centre than this (about a quarter of the way
// out) are no direction: a stick at rest never sits exactly at 0.
constexpr int pad_dead_zone = 8000;

// The joystick lines a controller holds, as bits of a stick's key matrix row
// (stick::up, down, left, right, fire, second). The machine's joystick has
// eight directions, so the stick's angle picks one of eight sectors of 45
// degrees: a push a little off straight up is up alone, not a diagonal. The
// D-pad adds its directions; the south button is fire, the east button the
// second button.
uint8_t pad_joystick_lines(const PadState& pad);

// A stick's key matrix row after one source of joystick lines (the keyboard's
// joystick keys, or a game controller) goes from holding `before` to
// holding `now` while the other source holds `other`. A line goes down when
// either source takes it and comes up only when neither holds it, so letting
// go on one never cancels the other; bits neither source changed stay.
uint8_t joystick_row_after(uint8_t row, uint8_t before, uint8_t now, uint8_t other);
