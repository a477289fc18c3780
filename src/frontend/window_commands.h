// The window's commands: the function keys (F1 help, F2 and F3 snapshots, F4
// sound, F7 full screen and zoom, F8 the tape recorder, F11 pause, Ctrl+F12
// reset) and the right mouse button's paste.
#pragma once
#include <SDL.h>

struct Window;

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
