// The window program's settings that stay from one run to the next (volume,
// mute, zoom, full screen, key mode, the window's size, the disk drive) and the small text
// file they are kept in, `settings` in the configuration folder
// (host_config_folder): one "key = value" a line, '#' starting a comment
// (on a line of its own or after the value).
// Reading never fails a start: a missing file is a first start, and a damaged
// one gives the defaults for what is bad, with one line for the user.
// Written whole through a temporary file renamed into place, so a reader
// never finds half a file. No SDL here; the window applies the values.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The ranges and the first start's values.
constexpr int settings_max_volume = 120; // the sound's steps (audio.h)
constexpr int settings_default_volume = 4;
constexpr int settings_min_zoom = 1; // 256x192, the machine's picture pixel for pixel
constexpr int settings_max_zoom = 4; // 1024x768
constexpr int settings_default_zoom = 2;
constexpr int settings_min_width = 256; // the window is never smaller than the picture
constexpr int settings_min_height = 192;
constexpr int settings_max_side = 16384;
// A settings file is a few lines; anything longer is not one.
constexpr size_t settings_max_file_size = 64 * 1024;

struct Settings {
    int volume = settings_default_volume;
    bool muted = false;
    int zoom = settings_default_zoom;
    bool fullscreen = false;
    bool natural_keys = false;
    // The window's size when not in full screen; 0 when not known, and then
    // the zoom's size (256 x 192 times the zoom).
    int window_width = 0;
    int window_height = 0;
    // The machine starts with the disk drive and its DOS fitted: once the
    // window has fitted it (a disk or a DOS ROM given), until --no-disk.
    bool disk_drive = false;
    // Lines naming settings this program does not know (a later version's),
    // kept as they were when the file is written again.
    std::vector<std::string> others;

    bool operator==(const Settings&) const = default;
    int width() const { return window_width > 0 ? window_width : 256 * zoom; }
    int height() const { return window_height > 0 ? window_height : 192 * zoom; }
};

// A line of the file that could not be used, and why ("volume \"loud\" is
// not a number from 0 to 120").
struct SettingsProblem {
    int line = 0;
    std::string what;
};

// The settings `text` gives, the defaults for every line that cannot be used
// (each one a problem). Blank lines and comments are skipped; a setting given
// twice takes the last value.
Settings parse_settings(const std::string& text, std::vector<SettingsProblem>& problems);

// The file's text for `s`: a comment, then every setting, then the others.
std::string format_settings(const Settings& s);

// The settings file in the configuration folder; empty when there is no
// such folder.
std::string settings_file_path();

enum class SettingsFound {
    ignored,    // none looked for (--no-settings)
    missing,    // no file yet: the user's first start
    read,       // every line used
    damaged,    // read, with the defaults for what is bad
    unreadable, // there, but could not be read (a folder, a file far too long)
};

// Reads the file at `path` into `s` (defaults for what is missing or bad).
// `complaint` is the one line for standard error when damaged or unreadable.
SettingsFound read_settings_file(const std::string& path, Settings& s, std::string& complaint);

// The settings as the window keeps them: read once at the start, written
// whenever one of them changes. A store opened on an empty path (the
// --no-settings option) reads and writes nothing. A write that fails is told
// once and tried again at the next change.
class SettingsStore {
public:
    // The window's size is written once it has stood still this long: a
    // window dragged to a new size goes through many.
    static constexpr uint64_t size_settle_ms = 500;

    // `tell` gets the line for the user when a write fails (the band's text,
    // the line for standard error).
    explicit SettingsStore(std::function<void(const std::string&, const std::string&)> tell);

    // Reads the settings at `path`; an empty path keeps none (ignored). What
    // was found comes back; `complaint` as read_settings_file gives it. A file that
    // could not be read is not written over in this run.
    SettingsFound open(const std::string& path, std::string& complaint);
    bool on() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    const Settings& kept() const { return kept_; }

    // Each writes the file when its value changed.
    void set_sound(int volume, bool muted);
    void set_zoom(int zoom);
    void set_fullscreen(bool on);
    void set_natural_keys(bool on);
    void set_disk_drive(bool fitted);
    // The window's size at host time `now_ms`, written once it has settled.
    void set_window_size(int width, int height, uint64_t now_ms);
    // Writes a size that has settled by `now_ms`; at the end, whatever waits.
    void tick(uint64_t now_ms);
    void flush();
    // Writes the settings as they are (a first start's defaults).
    bool write();

private:
    void change(const Settings& next);

    std::function<void(const std::string&, const std::string&)> tell_;
    std::string path_;
    Settings kept_;
    Settings written_; // what the file holds (as read, or as last written)
    bool size_waiting_ = false;
    uint64_t size_since_ms_ = 0;
    bool failure_told_ = false;
};
