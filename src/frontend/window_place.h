// The window's place on the desktop: a window, with the frame the window
// manager draws around it, kept within the desktop's usable area (the
// screen less its panels and docks), for the zoom keys and for the size the
// settings keep. The geometry is worked out without SDL; the last three
// calls ask SDL where the window and the desktop are.
#pragma once

struct SDL_Window;

struct ScreenArea {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ScreenArea&) const = default;
};

struct FrameBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// Whether a window whose inside is `w` x `h` fits, frame and all, in `usable`.
bool window_fits(int w, int h, const FrameBorders& frame, const ScreenArea& usable);

// `window` (its inside, at its top left corner) moved up and left as far as
// it must for its frame to end within `usable`, then down and right for it
// to start there: a window larger than the area shows its top left corner,
// where its title bar is. Its size stays.
ScreenArea keep_on_screen(ScreenArea window, const FrameBorders& frame, const ScreenArea& usable);

// `w` and `h` made no larger than fits in `usable` with the frame, and no
// smaller than `min_w` x `min_h`.
void fit_size(int& w, int& h, const FrameBorders& frame, const ScreenArea& usable, int min_w, int min_h);

// The usable area of the display `window` is on, or of the first display
// when `window` is null; false when SDL cannot tell.
bool usable_area(SDL_Window* window, ScreenArea& area);
// The window manager's frame around `window`; none when SDL cannot tell.
FrameBorders frame_borders(SDL_Window* window);
// Gives the window's inside the size `w` x `h` when that fits the usable
// area, moving the window back onto the area when it would run past its
// bottom or right; false, with nothing changed, when it does not fit.
bool resize_on_screen(SDL_Window* window, int w, int h);
