// Xlib for the window tests: a screenshot of a window, and a file dropped onto
// it as a file manager drops one (the XDND protocol, as the source).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, row by row
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The window's contents now (the window is given by its X id, in decimal as
// xdotool prints it). False, with `why`, when it cannot be read.
bool take_screenshot(const std::string& window, Screenshot& shot, std::string& why);

// Drops the file at `path` (absolute) onto the window at (x, y) of the
// window, waiting up to `seconds` for each answer of the target. False, with
// `why`, when the drop did not go through.
bool drop_file(const std::string& window, const std::string& path, int x, int y, double seconds, std::string& why);

// Asks the window to close as a window manager does on Alt+F4 (the
// WM_DELETE_WINDOW message). False, with `why`, when it cannot be sent.
bool close_window(const std::string& window, std::string& why);
