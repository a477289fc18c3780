// The window program's settings at work: read before the window opens (the
// command line's options over them for this run), turned into the window's
// first size, full screen, sound and key mode, and each change the user
// makes in the window kept in the settings file (settings_file.h).
#pragma once
#include "settings_file.h"

struct Window;
struct WindowOptions;

// How the window starts.
struct WindowStart {
    bool natural_keys = false;
    int zoom = settings_default_zoom;
    int width = 256 * settings_default_zoom; // the window's inside, within the desktop's usable area
    int height = 192 * settings_default_zoom;
    bool fullscreen = false;
    bool first_start = false; // no settings file yet: the band gives the first hints
};

// What the band says at the user's first start, and in full screen.
constexpr const char* first_start_text = "F1 HELP - F6 NATURAL TYPING";
constexpr const char* fullscreen_text = "FULL SCREEN - F7 TO LEAVE";

// Opens the store on the settings file unless --no-settings (one line on
// standard error when the file is damaged, or when there is no folder for
// it): before the machine is powered on, which the file's disk drive
// setting may fit with the drive.
SettingsFound open_settings(SettingsStore& store, const WindowOptions& options);

// Sets the sound's volume and mute from the settings `found` by
// open_settings, and works out the start. Expects SDL's video to be up (for
// the desktop's size). A first start writes the file, so the next start is
// not one.
WindowStart start_settings(SettingsStore& store, const WindowOptions& options, SettingsFound found);

// The window's size changed (a window event): kept once it has settled,
// unless the window is in full screen or maximised.
void keep_window_size(Window& w);
