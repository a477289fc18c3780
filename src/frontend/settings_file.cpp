// The settings file: each line read on its own, so one bad line costs only
// its own setting; the file written whole, atomically, from the values kept.
#include "settings_file.h"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "host_files.h"

namespace {

// Turns the settings text into a Settings value and back, and keeps that value in step with its
// file while the program runs. Reading goes from raw bytes to single lines to one value each, and
// a refused value becomes a numbered problem instead of stopping the parse. The store holds two
// copies, the settings as they are now and as the file is believed to hold them, and a difference
// between them is what leads to a write. The store has to be opened on a path before its setters
// can reach the disk.
constexpr const char* header = "# Tallix's settings, written by the program whenever one of them changes.\n";

// Strips spaces and tabs only, so the parser has to remove a carriage return before calling it.
std::string trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// A value as a problem quotes it: printable characters only, not too long.
std::string shown(const std::string& s)
{
    constexpr size_t most = 24;
    std::string q = "\"";
    for (size_t i = 0; i < s.size() && i < most; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        q += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    if (s.size() > most) q += "...";
    return q + "\"";
}

// A whole number from `low` to `high`, digits only.
bool number(const std::string& s, int low, int high, int& out)
{
    // Six digits at most cannot overflow an int, and they are enough for the largest limit, 16384.
    if (s.empty() || s.size() > 6) return false;
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops quietly at the first character that is no digit, so "12px" is caught by the
    // end check. It also takes a minus sign, and "-0" would otherwise pass as 0.
    if (ec != std::errc() || end != s.data() + s.size() || s[0] == '-' || s[0] == '+') return false;
    if (v < low || v > high) return false;
    out = v;
    return true;
}

// Accepts exactly these lower-case words; for anything else `out` keeps its value.
bool yes_no(const std::string& s, bool& out)
{
    if (s == "yes" || s == "on" || s == "true" || s == "1") return out = true, true;
    if (s == "no" || s == "off" || s == "false" || s == "0") return out = false, true;
    return false;
}

// Splits at the first x, so "800x600" gives 800 and 600. Blanks around the x or a second x are
// refused by number().
bool window_size(const std::string& s, int& w, int& h)
{
    const size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    int width = 0, height = 0;
    if (!number(s.substr(0, x), settings_min_width, settings_max_side, width) ||
        !number(s.substr(x + 1), settings_min_height, settings_max_side, height))
        return false;
    // Assigned only once both halves are good, so a bad height cannot leave a new width behind.
    w = width;
    h = height;
    return true;
}

// One setting into `s`; the reason when its value cannot be used, empty
// when it was. Unknown names are the caller's.
std::string take(Settings& s, const std::string& key, const std::string& value)
{
    // A refused value leaves `s` as it was: after "zoom = 3", a later "zoom = 9" is reported and 3
    // stays.
    const std::string v = shown(value);
    if (key == "volume") {
        if (number(value, 0, settings_max_volume, s.volume)) return {};
        return "volume " + v + " is not a number from 0 to " + std::to_string(settings_max_volume);
    }
    if (key == "muted") return yes_no(value, s.muted) ? std::string() : "muted " + v + " is not yes or no";
    if (key == "zoom") {
        if (number(value, settings_min_zoom, settings_max_zoom, s.zoom)) return {};
        return "zoom " + v + " is not a number from " + std::to_string(settings_min_zoom) + " to " +
               std::to_string(settings_max_zoom);
    }
    if (key == "fullscreen")
        return yes_no(value, s.fullscreen) ? std::string() : "fullscreen " + v + " is not yes or no";
    if (key == "keys") {
        if (value == "positional" || value == "natural") {
            s.natural_keys = value == "natural";
            return {};
        }
        return "keys " + v + " is not positional or natural";
    }
    if (key == "disk_drive")
        return yes_no(value, s.disk_drive) ? std::string() : "disk_drive " + v + " is not yes or no";
    if (key == "window") {
        if (window_size(value, s.window_width, s.window_height)) return {};
        // The limits are spelled out here by hand and must follow the settings_min and
        // settings_max constants.
        return "window " + v + " is not a size from 256x192 to 16384x16384";
    }
    return "unknown setting " + shown(key);
}

// Printable characters (UTF-8 included) and tabs, no control codes.
bool is_text(const std::string& line)
{
    for (const char ch : line) {
        // Where char is signed, UTF-8 bytes would be negative and count as control codes without
        // this cast.
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    }
    return true;
}

// Must list the same keys as take(). A key missing here would never reach take(), and its line
// would be kept among the others and written beside the one format_settings makes.
bool known(const std::string& key)
{
    for (const char* k : {"volume", "muted", "zoom", "fullscreen", "keys", "window", "disk_drive"})
        if (key == k) return true;
    return false;
}

} // namespace

Settings parse_settings(const std::string& text, std::vector<SettingsProblem>& problems)
{
    Settings s;
    problems.clear();
    // rfind from position 0 tests only the start of the text. Left in, the mark would stick to the
    // first key or hide the '#' of a first comment.
    size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; // a byte order mark an editor may add
    for (int number = 1; at < text.size(); ++number) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // For a last line without a newline this lands one past the end, which ends the loop.
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? std::string() : trimmed(line.substr(0, equals));
        if (key.empty()) {
            problems.push_back({number, "not a setting (key = value): " + shown(line)});
            continue;
        }
        if (!known(key)) {
            problems.push_back({number, "unknown setting " + shown(key)});
            // Kept for the program that wrote it, unless it is no text at all.
            if (is_text(line)) s.others.push_back(line);
            continue;
        }
        // A '#' after the value starts a comment: no value holds one.
        const std::string value = line.substr(equals + 1, line.find('#', equals) - equals - 1);
        const std::string why = take(s, key, trimmed(value));
        if (!why.empty()) problems.push_back({number, why});
    }
    return s;
}

std::string format_settings(const Settings& s)
{
    std::string text = header;
    text += "volume = " + std::to_string(s.volume) + "\n";
    text += std::string("muted = ") + (s.muted ? "yes" : "no") + "\n";
    text += "zoom = " + std::to_string(s.zoom) + "\n";
    text += std::string("fullscreen = ") + (s.fullscreen ? "yes" : "no") + "\n";
    text += std::string("keys = ") + (s.natural_keys ? "natural" : "positional") + "\n";
    // An unknown size is left out, since the parser would refuse a 0 when reading it back.
    if (s.window_width > 0 && s.window_height > 0)
        text += "window = " + std::to_string(s.window_width) + "x" + std::to_string(s.window_height) + "\n";
    text += std::string("disk_drive = ") + (s.disk_drive ? "yes" : "no") + "\n";
    for (const std::string& line : s.others) text += line + "\n";
    return text;
}

std::string settings_file_path()
{
    const std::string folder = host_config_folder();
    return folder.empty() ? std::string() : folder + "/settings";
}

SettingsFound read_settings_file(const std::string& path, Settings& s, std::string& complaint)
{
    s = Settings{};
    complaint.clear();
    std::error_code ec;
    // Other errors from status() fall through to the read, so only a file known to be absent
    // counts as missing.
    if (std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found)
        return SettingsFound::missing;
    std::string text(settings_max_file_size, '\0');
    size_t size = 0;
    const ReadResult r =
        read_file_into(path.c_str(), reinterpret_cast<uint8_t*>(text.data()), text.size(), size);
    if (r != ReadResult::ok) {
        complaint = read_failure_message(path.c_str(), r) + " (the settings file; the defaults are used)";
        return SettingsFound::unreadable;
    }
    // Cuts the unused zero bytes, which would otherwise be parsed as one more bad line.
    text.resize(size);
    std::vector<SettingsProblem> problems;
    s = parse_settings(text, problems);
    if (problems.empty()) return SettingsFound::read;
    // Only the first problem is quoted; with three, the line ends "(and 2 more lines)".
    const SettingsProblem& first = problems.front();
    complaint = path + ": line " + std::to_string(first.line) + " not used: " + first.what;
    if (problems.size() > 1) {
        const size_t more = problems.size() - 1;
        complaint += " (and " + std::to_string(more) + (more == 1 ? " more line" : " more lines") + ")";
    }
    return SettingsFound::damaged;
}

SettingsStore::SettingsStore(std::function<void(const std::string&, const std::string&)> tell)
    : tell_(std::move(tell))
{
}

SettingsFound SettingsStore::open(const std::string& path, std::string& complaint)
{
    kept_ = Settings{};
    written_ = kept_;
    complaint.clear();
    path_.clear();
    if (path.empty()) return SettingsFound::ignored;
    const SettingsFound found = read_settings_file(path, kept_, complaint);
    // After a missing or damaged file the values in use count as written, so opening alone changes
    // nothing on disk.
    written_ = kept_;
    // A file that could not be read may hold what the user wants kept.
    if (found != SettingsFound::unreadable) path_ = path;
    else complaint += "; not written over this time";
    return found;
}

// Compares with what was last written, not with the previous value, so after a failed write even a
// setter repeating the same value tries again.
void SettingsStore::change(const Settings& next)
{
    kept_ = next;
    if (kept_ != written_) write();
}

// Like the setters below, starts from a copy of kept_, so a window size still waiting is written
// along with the change.
void SettingsStore::set_sound(int volume, bool muted)
{
    Settings next = kept_;
    next.volume = volume;
    next.muted = muted;
    change(next);
}

void SettingsStore::set_zoom(int zoom)
{
    Settings next = kept_;
    next.zoom = zoom;
    change(next);
}

void SettingsStore::set_fullscreen(bool on)
{
    Settings next = kept_;
    next.fullscreen = on;
    change(next);
}

void SettingsStore::set_natural_keys(bool on)
{
    Settings next = kept_;
    next.natural_keys = on;
    change(next);
}

void SettingsStore::set_disk_drive(bool fitted)
{
    Settings next = kept_;
    next.disk_drive = fitted;
    change(next);
}

void SettingsStore::set_window_size(int width, int height, uint64_t now_ms)
{
    // Kept at once, though written later. Each call restarts the wait: sizes at 1000 and 1300 ms
    // are written by the first tick from 1800 on.
    kept_.window_width = width;
    kept_.window_height = height;
    // Back at the size the file holds: nothing to write.
    size_waiting_ = kept_ != written_;
    size_since_ms_ = now_ms;
}

void SettingsStore::tick(uint64_t now_ms)
{
    // The subtraction is unsigned, so `now_ms` must come from the same clock as set_window_size's
    // and not run behind it.
    if (size_waiting_ && now_ms - size_since_ms_ >= size_settle_ms) write();
}

void SettingsStore::flush()
{
    if (size_waiting_) write();
}

bool SettingsStore::write()
{
    // Cleared before the attempt, so a failing write is not repeated at every tick.
    size_waiting_ = false;
    if (!on()) return false;
    const std::string text = format_settings(kept_);
    std::string error;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    // A folder that exists already is no error, hence the check of `ec` rather than of the
    // returned bool.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    bool ok = !ec;
    if (ec) error = "cannot write " + path_ + ": cannot make the folder " + folder.string() + ": " + ec.message();
    else ok = write_file_replacing(path_.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size(), error);
    // Only a success updates written_; after a failure the difference remains and causes the next
    // attempt.
    if (ok) written_ = kept_;
    if (!ok && !failure_told_) {
        failure_told_ = true;
        if (tell_) tell_("SETTINGS NOT SAVED", error + " (the settings are not kept)");
    }
    return ok;
}
