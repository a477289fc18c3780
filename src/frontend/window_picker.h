// The file picker in the window (F5): opened over the paused machine in the
// folder it showed last (the current folder at first), moved in with the
// arrow keys, PageUp, PageDown, Home and End; RETURN opens a folder or loads
// a file as a drop does, Escape (or F5 again) closes it. What it lists and
// means is its model's (file_picker.h), the drawing the screen's.
#pragma once
#include <SDL.h>

struct Window;

void open_picker(Window& w);
void close_picker(Window& w);
// A key went down while the picker is open (`repeat`: held, the host
// repeats it); the machine does not see it. Moves repeat, RETURN and Escape
// do not.
void picker_key(Window& w, const SDL_Keysym& k, bool repeat);
