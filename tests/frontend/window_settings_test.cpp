// The window's settings end to end: the built tallix in an X server of its
// own with a small screen (1000 x 740, smaller than the largest zoom step),
// its configuration folder one these tests make and keep across runs. What
// the user changes (F6, F4, F7 and the zoom) is in the settings file at once
// and in effect at the next start; the first start gives its hint and writes
// the file; the command line goes before the file for its run; a damaged
// file gives the defaults for what is bad with one line on standard error,
// and the window starts all the same; --no-settings neither reads nor
// writes; and the window, as kept or as zoomed, stays on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "window_harness.h"

#ifdef TALLIX_PROGRAM

namespace {

XServer small_screen;
constexpr int screen_width = 1000, screen_height = 740;

class WindowSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        small_screen.start(std::to_string(screen_width) + "x" + std::to_string(screen_height) + "x24");
    }
    static void TearDownTestSuite() { small_screen.stop(); }
    void SetUp() override
    {
        harness_failure = [](const std::string& what) { ADD_FAILURE() << what; };
        if (!small_screen.why().empty()) GTEST_SKIP() << "window tests skipped: " << small_screen.why();
    }
};

// A configuration folder that outlives the runs of a test.
struct Config {
    explicit Config(const std::string& name) : dir(fresh_dir(name)) {}
    ~Config()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::vector<std::pair<std::string, std::string>> env() const { return {{"XDG_CONFIG_HOME", dir.string()}}; }
    fs::path file() const { return dir / "tallix" / "settings"; }
    std::string text() const { return read_text(file()); }
    void write(const std::string& text) const
    {
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << text;
    }
    // Waits until the file holds every one of `lines`.
    bool holds(const std::vector<std::string>& lines) const
    {
        const auto end = Clock::now() + patience;
        for (;;) {
            const std::string t = text();
            if (std::all_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return t.find(l + "\n") != std::string::npos; }))
                return true;
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(30ms);
        }
    }
    fs::path dir;
};

bool has_size(Tallix& t, int w, int h)
{
    const auto end = Clock::now() + patience;
    while (t.geometry() != std::make_pair(w, h) && Clock::now() < end) std::this_thread::sleep_for(50ms);
    return t.geometry() == std::make_pair(w, h);
}

TEST_F(WindowSettingsTest, WhatTheUserChangesIsKeptForTheNextStart)
{
    const Config config("settings-kept");
    {
        // The first start: the hint in the band, and the file written with
        // the defaults, so the next start is no first one.
        Tallix t("settings-first", {}, config.env(), SettingsFile::kept);
        ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
        EXPECT_EQ(t.status().str("last_message"), "F1 HELP - F6 NATURAL TYPING");
        EXPECT_TRUE(config.holds({"volume = 4", "muted = no", "zoom = 2", "fullscreen = no", "keys = positional",
                                  "window = 512x384"}))
            << config.text();
        Status st;
        ASSERT_TRUE(t.command("F6", &st));
        EXPECT_TRUE(config.holds({"keys = natural"})) << config.text();
        ASSERT_TRUE(t.command("shift+F4", &st));
        ASSERT_TRUE(t.command("F4", &st));
        EXPECT_TRUE(config.holds({"volume = 5", "muted = yes"})) << config.text();
        ASSERT_TRUE(t.command("shift+F7", &st));
        EXPECT_TRUE(config.holds({"zoom = 3", "window = 768x576"})) << config.text();
        EXPECT_EQ(t.child().stop(), 0) << t.err();
        EXPECT_EQ(t.err(), "");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(config.file().parent_path()), fs::directory_iterator()), 1)
        << "the settings file alone: written through a temporary file renamed into place";
    {
        Tallix t("settings-second", {}, config.env(), SettingsFile::kept);
        ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
        Status st = t.status();
        EXPECT_EQ(st.num("natural"), 1);
        EXPECT_EQ(st.num("volume"), 5);
        EXPECT_EQ(st.num("muted"), 1);
        EXPECT_EQ(st.num("zoom"), 3);
        EXPECT_TRUE(has_size(t, 768, 576));
        EXPECT_EQ(st.str("last_message"), "") << "no first start";
        ASSERT_TRUE(t.command("F7", &st));
        EXPECT_TRUE(config.holds({"fullscreen = yes"})) << config.text();
        EXPECT_EQ(t.child().stop(), 0) << t.err();
        EXPECT_EQ(t.err(), "");
    }
    {
        // The command line's --keys is for its run: the file keeps its own
        // key mode when something else changes.
        Tallix t("settings-third", {"--keys", "positional"}, config.env(), SettingsFile::kept);
        ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[2] == "READY"; })) << t.err();
        Status st = t.status();
        EXPECT_EQ(st.num("natural"), 0);
        EXPECT_EQ(st.num("fullscreen"), 1);
        EXPECT_EQ(st.str("last_message"), "FULL SCREEN - F7 TO LEAVE");
        ASSERT_TRUE(t.find_window());
        ASSERT_TRUE(t.command("F4", &st));
        EXPECT_TRUE(config.holds({"muted = no", "keys = natural", "fullscreen = yes"})) << config.text();
        EXPECT_EQ(t.child().stop(), 0) << t.err();
    }
}

// A damaged file never stops the window: what is bad gets its default, the
// rest is used, and one line on standard error names the file and what is
// wrong. The next change writes the file afresh, keeping a setting this
// program does not know; a file that cannot be read is never written over.
TEST_F(WindowSettingsTest, ADamagedFileGivesTheDefaultsAndOneLine)
{
    struct Case {
        std::string text; // empty: a folder where the file should be
        const char* line;
        int zoom, volume, natural;
        bool rewritten;
    };
    const Case cases[] = {
        {"volume = loud\nzoom = 3\n", ": line 1 not used: volume \"loud\" is not a number from 0 to 120", 3, 4, 0,
         true},
        {"frobnicate = 1\nkeys = natural\nvolume = 9\n", ": line 1 not used: unknown setting \"frobnicate\"", 2, 9, 1,
         true},
        {std::string("\x00\xFF\xFE\x01garbage\x00\n", 13), ": line 1 not used: not a setting", 2, 4, 0, true},
        {"", ": it is a directory, not a file (the settings file; the defaults are used); not written over this time",
         2, 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Config config("settings-damaged");
        if (c.text.empty()) fs::create_directories(config.file());
        else config.write(c.text);
        Tallix t("settings-damaged-run", {}, config.env(), SettingsFile::kept);
        ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
        Status st = t.status();
        EXPECT_EQ(st.num("zoom"), c.zoom);
        EXPECT_TRUE(has_size(t, 256 * c.zoom, 192 * c.zoom));
        EXPECT_EQ(st.num("volume"), c.volume);
        EXPECT_EQ(st.num("natural"), c.natural);
        EXPECT_NE(st.str("last_message"), "F1 HELP - F6 NATURAL TYPING") << "not a first start";
        const std::string err = t.err();
        EXPECT_EQ(err.rfind("tallix: " + config.file().string(), 0) == 0 ||
                      err.rfind("tallix: cannot read " + config.file().string(), 0) == 0,
                  true)
            << err;
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

        ASSERT_TRUE(t.command("F4", &st));
        if (c.rewritten) {
            EXPECT_TRUE(config.holds({"muted = yes", "zoom = " + std::to_string(c.zoom)})) << config.text();
            if (c.text.find("frobnicate") != std::string::npos) {
                EXPECT_TRUE(config.holds({"frobnicate = 1"})) << config.text();
            }
        } else {
            ASSERT_TRUE(t.wait_frames(30));
            EXPECT_TRUE(fs::is_directory(config.file()));
        }
        EXPECT_EQ(t.child().stop(), 0) << t.err();
        EXPECT_EQ(t.err(), err) << "nothing more said";
    }
}

// --no-settings (which every other window test runs with) reads nothing and
// writes nothing: no hint, the defaults whatever the file says, the file as
// it was after changes.
TEST_F(WindowSettingsTest, NoSettingsNeitherReadsNorWrites)
{
    const Config kept("settings-ignored");
    kept.write("zoom = 3\nkeys = natural\n");
    const Config none("settings-none");
    for (const Config* config : {&kept, &none}) {
        Tallix t("settings-ignored-run", {}, config->env()); // --no-settings
        ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
        Status st = t.status();
        EXPECT_EQ(st.num("zoom"), 2);
        EXPECT_EQ(st.num("natural"), 0);
        EXPECT_EQ(st.str("last_message"), "");
        ASSERT_TRUE(t.command("F6", &st));
        ASSERT_TRUE(t.command("shift+F7", &st));
        ASSERT_TRUE(has_size(t, 768, 576));
        EXPECT_EQ(t.child().stop(), 0) << t.err();
        EXPECT_EQ(t.err(), "");
    }
    EXPECT_EQ(kept.text(), "zoom = 3\nkeys = natural\n");
    EXPECT_FALSE(fs::exists(none.dir / "tallix"));
}

// The window never outgrows the screen's usable area: a size kept from a
// larger screen opens within this one, a zoom step that would run past the
// bottom or right moves the window back onto the screen, and the step to
// 1024 x 768, which this screen cannot hold, is not taken.
TEST_F(WindowSettingsTest, TheWindowStaysOnTheScreen)
{
    const Config config("settings-large");
    config.write("window = 2000x1500\n");
    {
        Tallix t("settings-large-run", {}, config.env(), SettingsFile::kept);
        ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
        EXPECT_TRUE(has_size(t, screen_width, screen_height));
        EXPECT_EQ(t.position(), std::make_pair(0, 0));
        EXPECT_EQ(t.child().stop(), 0) << t.err();
        EXPECT_EQ(t.err(), "");
    }

    Tallix t("settings-zoom");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    ASSERT_TRUE(has_size(t, 512, 384));
    run("xdotool windowmove " + t.window() + " 600 400");
    const auto end = Clock::now() + patience;
    while (t.position() != std::make_pair(600, 400) && Clock::now() < end) std::this_thread::sleep_for(50ms);
    ASSERT_EQ(t.position(), std::make_pair(600, 400));
    Status st;
    ASSERT_TRUE(t.command("shift+F7", &st));
    EXPECT_EQ(st.num("zoom"), 3);
    EXPECT_TRUE(has_size(t, 768, 576));
    const auto moved = Clock::now() + patience;
    while (t.position() != std::make_pair(screen_width - 768, screen_height - 576) && Clock::now() < moved)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(t.position(), std::make_pair(screen_width - 768, screen_height - 576));
    ASSERT_TRUE(t.command("shift+F7", &st));
    EXPECT_EQ(st.num("zoom"), 3);
    EXPECT_EQ(st.str("last_message"), "NO LARGER WINDOW FITS THE SCREEN");
    ASSERT_TRUE(t.wait_frames(25));
    EXPECT_EQ(t.geometry(), std::make_pair(768, 576));
    // Smaller again, it stays where it is.
    ASSERT_TRUE(t.command("ctrl+F7", &st));
    EXPECT_EQ(st.num("zoom"), 2);
    EXPECT_TRUE(has_size(t, 512, 384));
    EXPECT_EQ(t.position(), std::make_pair(screen_width - 768, screen_height - 576));
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

} // namespace

#endif // TALLIX_PROGRAM
