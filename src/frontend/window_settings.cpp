// The settings applied to the window at its start, the command line before
// them, and the window's size followed as the user changes it.
#include "window_settings.h"

#include <SDL.h>

#include "audio.h"
#include "user_message.h"
#include "window.h"
#include "window_place.h"

static_assert(settings_max_volume == audio_max_volume && settings_default_volume == audio_start_volume,
              "the settings file keeps the sound's own steps");

SettingsFound open_settings(SettingsStore& store, const WindowOptions& options)
{
    if (options.no_settings) return SettingsFound::ignored;
    const std::string path = settings_file_path();
    if (path.empty()) {
        report_line("no folder for the settings (neither XDG_CONFIG_HOME nor HOME is set): they are not kept");
        return SettingsFound::ignored;
    }
    std::string complaint;
    const SettingsFound found = store.open(path, complaint);
    if (!complaint.empty()) report_line(complaint);
    return found;
}

WindowStart start_settings(SettingsStore& store, const WindowOptions& options, SettingsFound found)
{
    WindowStart start;
    const Settings& s = store.kept();
    volume = static_cast<uint8_t>(s.volume);
    muted = s.muted;
    // The command line's --keys is for this run: the file keeps its own.
    start.natural_keys = options.keys_given ? options.natural_keys : s.natural_keys;
    start.zoom = s.zoom;
    start.fullscreen = s.fullscreen;
    start.width = s.width();
    start.height = s.height();
    // The window opens on the first display: no larger than its usable area.
    ScreenArea usable;
    if (usable_area(nullptr, usable))
        fit_size(start.width, start.height, {}, usable, settings_min_width, settings_min_height);
    start.first_start = found == SettingsFound::missing;
    if (start.first_start) {
        store.set_window_size(start.width, start.height, 0);
        store.write();
    }
    return start;
}

void keep_window_size(Window& w)
{
    SDL_Window* window = w.screen.window();
    if (w.state.fullscreen || (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width < settings_min_width || height < settings_min_height) return;
    w.settings.set_window_size(width, height, SDL_GetTicks64());
}
