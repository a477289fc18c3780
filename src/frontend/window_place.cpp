// The window kept on the desktop: the geometry, then what SDL says of the
// display and the window manager's frame.
#include "window_place.h"

#include <SDL.h>

#include <algorithm>

// An exact fit counts: with side borders of 1 each, a width of 1022 fits an area 1024 wide.
bool window_fits(int w, int h, const FrameBorders& frame, const ScreenArea& usable)
{
    return w + frame.left + frame.right <= usable.w && h + frame.top + frame.bottom <= usable.h;
}

ScreenArea keep_on_screen(ScreenArea window, const FrameBorders& frame, const ScreenArea& usable)
{
    // How far the frame's right edge overshoots: x 900, width 200 and border 1 against an area
    // from 0 to 1024 give 77, so x becomes 823.
    const int right = window.x + window.w + frame.right - (usable.x + usable.w);
    if (right > 0) window.x -= right;
    const int bottom = window.y + window.h + frame.bottom - (usable.y + usable.h);
    if (bottom > 0) window.y -= bottom;
    // Clamped after the shifts above, so the top left corner wins when both ends cannot fit.
    window.x = std::max(window.x, usable.x + frame.left);
    window.y = std::max(window.y, usable.y + frame.top);
    return window;
}

void fit_size(int& w, int& h, const FrameBorders& frame, const ScreenArea& usable, int min_w, int min_h)
{
    // The minimum is applied last and wins over the area, so the result may still not fit.
    w = std::max(std::min(w, usable.w - frame.left - frame.right), min_w);
    h = std::max(std::min(h, usable.h - frame.top - frame.bottom), min_h);
}

bool usable_area(SDL_Window* window, ScreenArea& area)
{
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_Rect r;
    // A negative index means SDL failed; on any failure `area` keeps its old value.
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
    area = {r.x, r.y, r.w, r.h};
    return true;
}

FrameBorders frame_borders(SDL_Window* window)
{
    FrameBorders b;
    if (!window || SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0) return {};
    return b;
}

bool resize_on_screen(SDL_Window* window, int w, int h)
{
    ScreenArea usable;
    if (!usable_area(window, usable)) {
        // Nothing known of the desktop: the size as asked.
        SDL_SetWindowSize(window, w, h);
        return true;
    }
    const FrameBorders frame = frame_borders(window);
    if (!window_fits(w, h, frame, usable)) return false;
    // The old position with the new size, so the overshoot is judged before the window is touched.
    ScreenArea at{0, 0, w, h};
    SDL_GetWindowPosition(window, &at.x, &at.y);
    const ScreenArea placed = keep_on_screen(at, frame, usable);
    SDL_SetWindowSize(window, w, h);
    if (placed.x != at.x || placed.y != at.y) SDL_SetWindowPosition(window, placed.x, placed.y);
    return true;
}
