// The host keyboard as the machine's keyboard: each host key, by its physical
// position (the SDL scancode), is given a place in the machine's key matrix.
#pragma once
#include <SDL_keyboard.h>
#include <SDL_scancode.h>

// Sets row and col to -1, then to the key's matrix row (0-8) and data bit
// (0-7) when the scancode has a place. Returns 1 when it has, 0 when not.
// Row 8 holds host keys the machine lacks (cursor keys, BACKSPACE, TAB,
// ESCAPE and the key beside RETURN), which the keyboard and joystick reads
// turn into machine keys and joystick lines.
int key_map(SDL_Scancode scancode, int& row, int& col);
inline int key_map(const SDL_Keysym& keysym, int& row, int& col) { return key_map(keysym.scancode, row, col); }
