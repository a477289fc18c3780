// The settings file: what the program writes it reads back the same, a file
// written by hand in the usual ways is read, every kind of bad line costs
// only its own setting (with a problem naming its line), a file that cannot
// be read is told in one line and never written over, and the store writes
// a change at once (the window's size once it has settled), through a
// temporary file renamed into place, telling a failed write once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "settings_file.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void write_all(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

fs::path fresh_folder(const std::string& name)
{
    const fs::path d = fs::temp_directory_path() / ("tallix-settings-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

Settings changed_settings()
{
    Settings s;
    s.volume = 120;
    s.muted = true;
    s.zoom = 4;
    s.fullscreen = true;
    s.natural_keys = true;
    s.window_width = 1000;
    s.window_height = 700;
    s.disk_drive = true;
    s.others = {"palette = amber"};
    return s;
}

TEST(SettingsFileTest, ReadsBackWhatItWritesAndTheFormsPeopleWrite)
{
    std::vector<SettingsProblem> problems;
    EXPECT_EQ(parse_settings(format_settings(Settings{}), problems), Settings{});
    EXPECT_TRUE(problems.empty());
    // A setting this program does not know is written back, and still not
    // known when read again.
    const Settings changed = changed_settings();
    EXPECT_EQ(parse_settings(format_settings(changed), problems), changed) << format_settings(changed);
    ASSERT_EQ(problems.size(), 1u) << format_settings(changed);
    EXPECT_EQ(problems[0].what, "unknown setting \"palette\"");
    EXPECT_EQ(format_settings(Settings{}),
              "# Tallix's settings, written by the program whenever one of them changes.\n"
              "volume = 4\nmuted = no\nzoom = 2\nfullscreen = no\nkeys = positional\ndisk_drive = no\n");
    // Written by hand: a byte order mark, Windows line ends, tabs, comments
    // (after a value too), blank lines, no spaces round the '=', on/off and
    // true/false, a capital X, no line end at the end; a setting given twice
    // takes the last value.
    const Settings s = parse_settings("\xEF\xBB\xBF# mine\r\n\r\n\tvolume=7 # loud enough\r\n  muted =on#\nfullscreen= true\n"
                                      "zoom = 1\nzoom = 3\nkeys = natural\n   # indented comment\ndisk_drive=1 #\n"
                                      "window = 800X600",
                                      problems);
    EXPECT_TRUE(problems.empty()) << problems.front().what;
    EXPECT_EQ(s.volume, 7);
    EXPECT_TRUE(s.muted);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.zoom, 3);
    EXPECT_TRUE(s.natural_keys);
    EXPECT_TRUE(s.disk_drive);
    EXPECT_EQ(s.width(), 800);
    EXPECT_EQ(s.height(), 600);
    // Without a window line the window is the zoom's size.
    EXPECT_EQ(parse_settings("zoom = 3\n", problems).width(), 768);
    EXPECT_EQ(parse_settings("zoom = 3\n", problems).height(), 576);
}

// The file the README shows, comments and all, is read as it says.
TEST(SettingsFileTest, TheReadmesExampleIsASettingsFile)
{
    const std::string readme = read_all(TALLIX_README);
    const size_t section = readme.find("\n### Settings\n");
    ASSERT_NE(section, std::string::npos);
    const size_t start = readme.find("```\n", section);
    ASSERT_NE(start, std::string::npos);
    const size_t end = readme.find("```\n", start + 4);
    ASSERT_NE(end, std::string::npos);
    std::vector<SettingsProblem> problems;
    const Settings s = parse_settings(readme.substr(start + 4, end - start - 4), problems);
    EXPECT_TRUE(problems.empty()) << problems.front().what;
    Settings want;
    want.window_width = 512;
    want.window_height = 384;
    EXPECT_EQ(s, want);
}

TEST(SettingsFileTest, EachBadLineCostsOnlyItsOwnSetting)
{
    struct Case {
        std::string text;
        int line;         // of the first problem
        const char* what; // the first problem
        size_t problems;
    };
    const Case cases[] = {
        {"volume = loud\n", 1, "volume \"loud\" is not a number from 0 to 120", 1},
        {"volume = 121\n", 1, "volume \"121\" is not a number from 0 to 120", 1},
        {"volume = -1\n", 1, "volume \"-1\" is not a number from 0 to 120", 1},
        {"volume = +5\n", 1, "volume \"+5\" is not a number from 0 to 120", 1},
        {"volume = 99999999999999999999\n", 1, "volume \"99999999999999999999\" is not a number from 0 to 120", 1},
        {"volume =\n", 1, "volume \"\" is not a number from 0 to 120", 1},
        {"zoom = 0\n", 1, "zoom \"0\" is not a number from 1 to 4", 1},
        {"zoom = 2.5\n", 1, "zoom \"2.5\" is not a number from 1 to 4", 1},
        {"muted = maybe\n", 1, "muted \"maybe\" is not yes or no", 1},
        {"fullscreen = YES PLEASE\n", 1, "fullscreen \"YES PLEASE\" is not yes or no", 1},
        {"keys = qwerty\n", 1, "keys \"qwerty\" is not positional or natural", 1},
        {"disk_drive = fitted\n", 1, "disk_drive \"fitted\" is not yes or no", 1},
        {"disk_drive =\n", 1, "disk_drive \"\" is not yes or no", 1},
        {"disk_drive = YES\nkeys = natural\n", 1, "disk_drive \"YES\" is not yes or no", 1},
        {"Disk_Drive = yes\n", 1, "unknown setting \"Disk_Drive\"", 1},
        {"window = 100x100\n", 1, "window \"100x100\" is not a size from 256x192 to 16384x16384", 1},
        {"window = 512x\n", 1, "window \"512x\" is not a size from 256x192 to 16384x16384", 1},
        {"window = big\n", 1, "window \"big\" is not a size from 256x192 to 16384x16384", 1},
        {"# fine\nfrobnicate = 1\n", 2, "unknown setting \"frobnicate\"", 1},
        {"Volume = 5\n", 1, "unknown setting \"Volume\"", 1},
        {"volume 5\n", 1, "not a setting (key = value): \"volume 5\"", 1},
        {"= 5\n", 1, "not a setting (key = value): \"= 5\"", 1},
        {std::string("\x01\x02\xFF\x00garbage\n\x7F", 13), 1, "not a setting (key = value): \"???\?garbage\"", 2},
        {std::string(100, 'x') + " = 1\n", 1,
         "unknown setting \"xxxxxxxxxxxxxxxxxxxxxxxx...\"", 1},
        {"volume = loud\nzoom = 9\nkeys = natural\n", 1, "volume \"loud\" is not a number from 0 to 120", 2},
    };
    for (const Case& c : cases) {
        std::vector<SettingsProblem> problems;
        const Settings s = parse_settings(c.text, problems);
        ASSERT_EQ(problems.size(), c.problems) << c.text;
        EXPECT_EQ(problems.front().line, c.line) << c.text;
        EXPECT_EQ(problems.front().what, c.what) << c.text;
        // The bad settings keep their defaults; the good ones are taken.
        Settings want;
        want.natural_keys = c.text.find("keys = natural") != std::string::npos;
        want.others = s.others;
        EXPECT_EQ(s, want) << c.text;
    }
    // An unknown setting is kept to be written back (a later version's);
    // a line that is no text is not.
    std::vector<SettingsProblem> problems;
    EXPECT_EQ(parse_settings("palette = amber\nx\x01 = 1\n", problems).others,
              std::vector<std::string>{"palette = amber"});
}

TEST(SettingsFileTest, ReadingSaysWhatItFoundInOneLine)
{
    const fs::path dir = fresh_folder("read");
    Settings s;
    std::string complaint;
    EXPECT_EQ(read_settings_file((dir / "none").string(), s, complaint), SettingsFound::missing);
    EXPECT_EQ(s, Settings{});
    EXPECT_EQ(complaint, "");

    write_all(dir / "good", "volume = 9\n");
    EXPECT_EQ(read_settings_file((dir / "good").string(), s, complaint), SettingsFound::read);
    EXPECT_EQ(s.volume, 9);
    EXPECT_EQ(complaint, "");

    write_all(dir / "damaged", "volume = 9\nzoom = huge\nfrobnicate = 1\nkeys = none\n");
    EXPECT_EQ(read_settings_file((dir / "damaged").string(), s, complaint), SettingsFound::damaged);
    EXPECT_EQ(s.volume, 9);
    EXPECT_EQ(s.zoom, settings_default_zoom);
    EXPECT_EQ(complaint, (dir / "damaged").string() +
                             ": line 2 not used: zoom \"huge\" is not a number from 1 to 4 (and 2 more lines)");
    write_all(dir / "one-bad", "keys = none\n");
    EXPECT_EQ(read_settings_file((dir / "one-bad").string(), s, complaint), SettingsFound::damaged);
    EXPECT_EQ(complaint, (dir / "one-bad").string() + ": line 1 not used: keys \"none\" is not positional or natural");

    struct Unreadable {
        const char* name;
        const char* why;
    };
    fs::create_directories(dir / "folder");
    write_all(dir / "huge", std::string(settings_max_file_size + 1, '#'));
    for (const Unreadable& u : {Unreadable{"folder", "it is a directory, not a file"},
                                Unreadable{"huge", "the file is too large"}}) {
        const std::string path = (dir / u.name).string();
        s.volume = 77;
        EXPECT_EQ(read_settings_file(path, s, complaint), SettingsFound::unreadable) << u.name;
        EXPECT_EQ(s, Settings{}) << u.name;
        EXPECT_EQ(complaint, "cannot read " + path + ": " + u.why + " (the settings file; the defaults are used)");
    }
    fs::remove_all(dir);
}

// A store over a folder of the test's own, with the lines it tells kept.
struct Store {
    std::vector<std::pair<std::string, std::string>> told;
    SettingsStore store{[this](const std::string& band, const std::string& line) { told.emplace_back(band, line); }};
};

TEST(SettingsFileTest, StoreWritesEachChangeAtOnceAndTheSizeOnceSettled)
{
    const fs::path dir = fresh_folder("store");
    const fs::path path = dir / "config" / "tallix" / "settings";
    Store s;
    std::string complaint;
    ASSERT_EQ(s.store.open(path.string(), complaint), SettingsFound::missing);
    EXPECT_TRUE(s.store.on());
    EXPECT_FALSE(fs::exists(path)) << "opening writes nothing";

    // The folder is made as the first change is written.
    s.store.set_sound(4, true);
    EXPECT_EQ(read_all(path), format_settings(s.store.kept()));
    EXPECT_TRUE(s.store.kept().muted);
    s.store.set_zoom(3);
    s.store.set_fullscreen(true);
    s.store.set_natural_keys(true);
    s.store.set_disk_drive(true);
    Settings want;
    want.muted = true;
    want.zoom = 3;
    want.fullscreen = true;
    want.natural_keys = true;
    want.disk_drive = true;
    EXPECT_EQ(read_all(path), format_settings(want));
    // Nothing left beside it: the temporary file was renamed into place.
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);

    // A value that did not change is not written.
    fs::remove(path);
    s.store.set_zoom(3);
    s.store.set_natural_keys(true);
    s.store.set_disk_drive(true);
    EXPECT_FALSE(fs::exists(path));

    // The window's size waits until it has stood still for a while; a size
    // back where it was kept is no change.
    s.store.set_window_size(700, 500, 1000);
    s.store.tick(1000 + SettingsStore::size_settle_ms - 1);
    EXPECT_FALSE(fs::exists(path));
    s.store.set_window_size(720, 520, 1200);
    s.store.tick(1200 + SettingsStore::size_settle_ms - 1);
    EXPECT_FALSE(fs::exists(path));
    s.store.tick(1200 + SettingsStore::size_settle_ms);
    want.window_width = 720;
    want.window_height = 520;
    EXPECT_EQ(read_all(path), format_settings(want));
    s.store.set_window_size(800, 600, 5000);
    s.store.flush(); // the end of the run: whatever waits
    want.window_width = 800;
    want.window_height = 600;
    EXPECT_EQ(read_all(path), format_settings(want));
    fs::remove(path);
    s.store.set_window_size(900, 600, 6000);
    s.store.set_window_size(800, 600, 6010);
    s.store.flush();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(s.told.empty());

    // Read back in the next run.
    s.store.write();
    Store next;
    EXPECT_EQ(next.store.open(path.string(), complaint), SettingsFound::read);
    EXPECT_EQ(next.store.kept(), want);
    fs::remove_all(dir);
}

TEST(SettingsFileTest, StoreKeepsWhatItCannotUse)
{
    const fs::path dir = fresh_folder("keep");
    std::string complaint;
    // A damaged file: the good settings are taken, the unknown ones written
    // back as they were, the bad ones with their defaults.
    write_all(dir / "settings", "palette = amber\nvolume = 9\nzoom = huge\n");
    Store damaged;
    EXPECT_EQ(damaged.store.open((dir / "settings").string(), complaint), SettingsFound::damaged);
    damaged.store.set_natural_keys(true);
    EXPECT_EQ(read_all(dir / "settings"),
              "# Tallix's settings, written by the program whenever one of them changes.\n"
              "volume = 9\nmuted = no\nzoom = 2\nfullscreen = no\nkeys = natural\ndisk_drive = no\npalette = amber\n");

    // A file that could not be read is never written over.
    fs::create_directories(dir / "folder");
    Store unreadable;
    EXPECT_EQ(unreadable.store.open((dir / "folder").string(), complaint), SettingsFound::unreadable);
    EXPECT_NE(complaint.find("; not written over this time"), std::string::npos) << complaint;
    EXPECT_FALSE(unreadable.store.on());
    unreadable.store.set_zoom(4);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(unreadable.told.empty());

    // --no-settings: nothing read, nothing written.
    Store ignored;
    EXPECT_EQ(ignored.store.open("", complaint), SettingsFound::ignored);
    ignored.store.set_zoom(4);
    EXPECT_FALSE(ignored.store.write());

    // A folder that cannot be made (a file stands where it would be): told
    // once, however many changes follow, and nothing half written.
    write_all(dir / "file", "");
    Store failing;
    EXPECT_EQ(failing.store.open((dir / "file" / "tallix" / "settings").string(), complaint), SettingsFound::missing);
    failing.store.set_zoom(3);
    failing.store.set_zoom(4);
    failing.store.set_sound(9, false);
    ASSERT_EQ(failing.told.size(), 1u);
    EXPECT_EQ(failing.told[0].first, "SETTINGS NOT SAVED");
    EXPECT_EQ(failing.told[0].second.rfind("cannot write " + (dir / "file" / "tallix" / "settings").string() + ": ", 0),
              0u)
        << failing.told[0].second;
    EXPECT_EQ(read_all(dir / "file"), "");
    fs::remove_all(dir);
}

} // namespace
