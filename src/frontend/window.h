// The window program's parts, which its files work on by job: the session it
// runs (session.h), the host, the screen (window_screen), the input
// (window_input), the state the loop and the commands keep, the settings
// kept between runs, and the status file. The loop is in sdl_app.cpp, the
// function keys in window_commands, drops, loads and snapshots in
// window_files, the file picker's keys in window_picker, the settings in
// window_settings, the status file in status_file.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

#include "audio.h"
#include "file_picker.h"
#include "host_sdl.h"
#include "session.h"
#include "settings_file.h"
#include "status_file.h"
#include "window_input.h"
#include "window_options.h"
#include "window_screen.h"

// What the loop and the commands keep between frames.
struct WindowState {
    bool running = true;
    bool paused = false;
    bool help_open = false; // the help page stands in front of a paused machine
    bool picker_open = false; // so does the file picker (F5)
    FilePicker picker;        // what it shows: its folder stays for the next F5
    bool turbo = false;     // fast-forward by host time (about 15 ms a frame) instead of ten slices
    bool turbo_ran = false; // this iteration ran fast-forward by host time (--turbo, or a paste)
    bool no_disk = false;   // --no-disk: disks dropped or picked are refused, the drive never fitted
    bool fullscreen = false;
    int zoom = 2;
    uint32_t frame_count = 0; // host frames since the window opened
    uint32_t commands = 0;    // function-key presses handled, for the status file

    // The schedule: frame n is due 20 n ms after time_base (host milliseconds).
    uint64_t time_base = 0;
    uint64_t frame_no = 1;
    // The schedule starts afresh from now: no frames are made up for the time
    // the machine stood still.
    void rebase()
    {
        time_base = SDL_GetTicks64();
        frame_no = 1;
    }

    // A program named on the command line, loaded once the ROM has booted.
    bool program_pending = false;
    HeldFile pending;

    // The band offers F9 to resume the machine kept last, until the user
    // first does something.
    bool resume_offered = false;

    // The drives' words in the title as last shown (Session::disk_title).
    std::string disk_title;
};

struct Window {
    Window(SDL_Window* window, SDL_Renderer* renderer, TexturePtr picture, Session& session,
           const WindowOptions& options, bool natural_keys, SettingsStore& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Session& session;
    SdlHost host;
    AudioSink audio;
    WindowScreen screen;
    WindowInput input;
    WindowState state;
    SettingsStore& settings;
    StatusFile status;
};
