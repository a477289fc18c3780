// The window's commands: the function keys (F1 help, F2 and F3 snapshots, F4
// sound, F5 the file picker, F6 natural typing or keys by place, F7 full
// screen and zoom, F8 the tape recorder, F9 resume, F11 pause, Ctrl+F12
// reset) and the right mouse
// button's paste.
#pragma once
#include <SDL.h>

struct Window;

// What the band says when F6 switches: the mode now, and how to go back.
constexpr const char* natural_keys_text = "NATURAL TYPING: F6 KEYS BY PLACE";
constexpr const char* positional_keys_text = "KEYS BY PLACE: F6 NATURAL TYPING";

// A key went down (after the machine has seen it): the command it stands
// for, if any. The modifiers are those held when the key went down.
void command_key(Window& w, const SDL_Keysym& k);

void set_paused(Window& w, bool on);
// F1: the help page over the picture, the machine standing still behind it
// until any key (or a click) closes it.
void open_help(Window& w);
void close_help(Window& w);
// Types the clipboard's text into the machine.
void paste_clipboard(Window& w);
