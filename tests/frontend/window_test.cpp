// The window program end to end: the built tallix runs in an X server (Xvfb)
// that these tests start themselves, is driven with xdotool and xclip, and is
// watched through the status file it writes when TALLIX_STATUS_FILE is set
// (the text screen and the frame loop's state). Sound goes through SDL's disk
// audio driver into a file. Every wait polls for a condition with a generous
// limit, so a slow or loaded machine only makes the tests slower. Without
// Xvfb or xdotool the window tests are skipped with a message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../common/sound_measure.h"
#include "child_process.h"
#include "display.h"
#include "help_text.h"
#include "overlay.h"
#include "speaker.h"
#include "user_rom.h"
#include "window_suite.h"
#include "x11_helpers.h"

#ifdef TALLIX_PROGRAM

namespace {

class WindowTest : public WindowSuite {};

TEST_F(WindowTest, TypedKeysReachTheMachine)
{
    Tallix t("keys");
    Status st;
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    ASSERT_TRUE(t.type(keys_for("PRINT 12-5\n"))) << t.status().dump();
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[4] == " 7"; }, &st)) << st.dump();
    EXPECT_EQ(st.screen[3], "PRINT 12-5");
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

TEST_F(WindowTest, RightClickPastesTheClipboard)
{
    if (!on_path("xclip")) GTEST_SKIP() << "xclip is not installed";
    Tallix t("paste");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    // The accented letter has no key on the machine: it is skipped.
    std::unique_ptr<Child> clipboard;
    ASSERT_TRUE(t.paste("PRINT 5\xC3\xA9+1\n", clipboard));
    Status st;
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[4] == " 6"; }, &st)) << st.dump();
    EXPECT_EQ(st.screen[3], "PRINT 5+1");
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

// A pasted listing in lower case is typed in capitals (the machine has no
// lower case; its "lower-case" keys give inverse capitals), and a character
// without a key is left out with one line naming it.
TEST_F(WindowTest, PasteTypesLowerCaseAsCapitals)
{
    if (!on_path("xclip")) GTEST_SKIP() << "xclip is not installed";
    Tallix t("paste-lower");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    std::unique_ptr<Child> clipboard;
    ASSERT_TRUE(t.paste("10 print \"boxed {in}\"\r\nrun\r\n", clipboard));
    Status st;
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[5] == "BOXED IN" && s.num("typing") == 0; }, &st))
        << st.dump();
    EXPECT_EQ(st.screen[3], "10 PRINT \"BOXED IN\"");
    EXPECT_EQ(st.screen[4], "RUN");
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    EXPECT_EQ(t.err(), "tallix: the machine has no key for \"{\" (U+007B): 1 left out of the paste\n"
                       "tallix: the machine has no key for \"}\" (U+007D): 1 left out of the paste\n");
}

// A pasted line longer than the editor's 64 characters is entered cut short,
// and the band and standard error say which line.
TEST_F(WindowTest, PasteTellsOfALineTheEditorCuts)
{
    if (!on_path("xclip")) GTEST_SKIP() << "xclip is not installed";
    Tallix t("paste-long");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    std::unique_ptr<Child> clipboard;
    const std::string line = "120 REM " + std::string(63, 'X');
    ASSERT_TRUE(t.paste("110 END\n" + line + "\n", clipboard));
    Status st;
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.num("typing") == 0; }, &st)) << st.dump();
    EXPECT_EQ(st.str("last_message"), "LINE 120 TOO LONG: CUT AT 64");
    EXPECT_EQ(st.screen[4] + st.screen[5], line.substr(0, 64)) << st.dump();
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    EXPECT_EQ(t.err(), "tallix: pasted line 120 is 71 characters long; the machine's editor takes 64, so it was cut\n");
}

// What happens is told in the window's band (and the status file's message
// line), for about three seconds, or as long as it lasts (PAUSED); the
// machine's own picture never changes for it. The title is "Tallix" and
// stays so after a reset.
TEST_F(WindowTest, MessagesTellWhatHappened)
{
    Tallix t("messages");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    Status st = t.status();
    EXPECT_EQ(st.str("title"), "Tallix");
    EXPECT_EQ(st.str("message"), "");
    struct Step {
        const char* keys;
        const char* message;
    };
    const Step steps[] = {
        {"F11", "PAUSED"}, {"F4", "SOUND OFF"}, {"F4", "SOUND ON"}, {"shift+F4", "VOLUME 5"},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(t.command(s.keys, &st)) << s.keys;
        EXPECT_EQ(st.str("message"), s.message) << s.keys;
    }
    // The volume's message goes after its three seconds; PAUSED stays.
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("message") == "PAUSED"; }, &st)) << st.dump();
    const Status paused = st;
    ASSERT_TRUE(t.wait_frames(200)); // four seconds
    EXPECT_EQ(t.status().str("message"), "PAUSED");
    ASSERT_TRUE(t.command("F11", &st));
    EXPECT_EQ(st.str("message"), "");
    EXPECT_EQ(st.screen, paused.screen) << "the messages are not on the machine's screen";

    // A save: the band names the file, standard error the folder too.
    ASSERT_TRUE(t.type(keys_for("10 REM\n")));
    ASSERT_TRUE(t.type({"c", "s", "a", "v", "e", "space", "shift+2", "h", "i", "shift+2", "Return"}));
    // A message shows for three seconds of host time: a busy host may keep
    // this test from looking in time, so it waits for the latest message.
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("last_message") == "SAVED HI.VZ"; }, &st)) << st.dump();
    EXPECT_TRUE(fs::exists(t.dir() / "HI.VZ"));
    EXPECT_NE(t.err().find("tallix: SAVED HI.VZ in " + fs::canonical(t.dir()).string() + "\n"), std::string::npos)
        << t.err();

    ASSERT_TRUE(t.command("ctrl+F12", &st));
    EXPECT_EQ(st.str("message"), "RESET - F9 UNDOES IT");
    EXPECT_EQ(st.str("title"), "Tallix");
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

// A file dropped as a file manager drops it: one that is no program is
// refused with a message; a program dropped while another runs resets the
// machine first (a running program would take CLOAD as its input), then
// loads; the title follows the load and names the program loaded.
TEST_F(WindowTest, DropOnARunningProgramResetsAndLoads)
{
    Tallix t("drop");
    write_bytes(t.dir() / "HELLO.VZ", hello_program());
    {
        std::ofstream notes(t.dir() / "notes.txt");
        notes << "shopping: bread, milk\n";
    }
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    std::string why;
    ASSERT_TRUE(drop_file(t.window(), (t.dir() / "notes.txt").string(), 100, 100, 60, why)) << why;
    Status st;
    EXPECT_TRUE(
        t.wait_for([](const Status& s) { return s.str("last_message") == "NOT A VZ PROGRAM: notes.txt"; }, &st))
        << st.dump();
    EXPECT_EQ(st.str("title"), "Tallix");
    EXPECT_EQ(st.num("tape"), 0);

    ASSERT_TRUE(t.type(keys_for("10 GOTO 10\nRUN\n")));
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[4] == "RUN"; }, &st)) << st.dump();
    ASSERT_TRUE(drop_file(t.window(), (t.dir() / "HELLO.VZ").string(), 100, 100, 60, why)) << why;
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("last_message") == "RESET TO LOAD HELLO.VZ"; }, &st))
        << st.dump();
    EXPECT_TRUE(t.wait_for(
        [](const Status& s) {
            return s.str("title") == "Tallix \u2014 HELLO (BASIC, 7AE9\u20137B05)" && s.num("tape") == 0 &&
                   s.num("typing") == 0;
        },
        &st))
        << st.dump() << t.err();
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[5] == "FOUND HELLO" && s.screen[6] == "READY"; },
                           &st))
        << st.dump();
    EXPECT_EQ(st.screen[3], "CLOAD") << "typed into the restarted machine";
    // Dropped at the prompt, the program loads without a reset.
    ASSERT_TRUE(drop_file(t.window(), (t.dir() / "HELLO.VZ").string(), 100, 100, 60, why)) << why;
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.num("tape") == 1 || s.screen[9] == "FOUND HELLO"; }, &st))
        << st.dump();
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[9] == "FOUND HELLO" && s.num("tape") == 0; }, &st))
        << st.dump();
    EXPECT_EQ(st.screen[7], "CLOAD");
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    const std::string err = t.err();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("notes.txt: not loaded: not a .VZ program file"), std::string::npos) << err;
    EXPECT_NE(err.find("HELLO.VZ: the machine was not waiting for a command: reset it to type CLOAD"),
              std::string::npos)
        << err;
}

// The picture in the window's shape: 4:3 in the middle, black bars around
// it, every machine pixel the same whole number of window pixels when that
// fills at least 90 % of the space. Checked on screenshots of the window in
// full screen (this X server has no window manager, so the test moves the
// window over the screen as one would) and after resizes, once no message
// covers the bottom of the picture.
void check_letterbox(Tallix& t, int width, int height, int scale)
{
    Status st;
    ASSERT_TRUE(t.wait_for(
        [&](const Status& s) {
            std::stringstream in(s.str("picture"));
            int x, y, w, h, whole;
            return (in >> x >> y >> w >> h >> whole) && w == 256 * scale && h == 192 * scale && whole == 1 &&
                   s.str("message").empty();
        },
        &st))
        << width << "x" << height << "\n" << st.dump();
    ASSERT_TRUE(t.wait_frames(10));
    const int w = 256 * scale, h = 192 * scale;
    const int x0 = (width - w) / 2, y0 = (height - h) / 2;
    Screenshot shot;
    std::string why;
    ASSERT_TRUE(take_screenshot(t.window(), shot, why)) << why;
    ASSERT_EQ(shot.width, width);
    ASSERT_EQ(shot.height, height);
    // The bars are black.
    size_t lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x < x0 || x >= x0 + w || y < y0 || y >= y0 + h) && shot.at(x, y) != 0) ++lit;
    EXPECT_EQ(lit, 0u) << width << "x" << height << ": pixels lit in the bars";
    // The picture's edge is the machine's green (the READY screen's paper)...
    EXPECT_EQ(shot.at(x0, y0 + h - 1), 0x07FF00u);
    EXPECT_EQ(shot.at(x0 + w - 1, y0 + h - 1), 0x07FF00u);
    // ... and every machine row and column is `scale` window rows and
    // columns alike: no row taller than another.
    for (int my = 0; my < 192; ++my)
        for (int k = 1; k < scale; ++k)
            for (int x = x0; x < x0 + w; ++x)
                ASSERT_EQ(shot.at(x, y0 + my * scale), shot.at(x, y0 + my * scale + k)) << "machine row " << my;
    for (int mx = 0; mx < 256; ++mx)
        for (int k = 1; k < scale; ++k)
            for (int y = y0; y < y0 + h; y += 3)
                ASSERT_EQ(shot.at(x0 + mx * scale, y), shot.at(x0 + mx * scale + k, y)) << "machine column " << mx;
    // The text of the READY screen is there: black strokes in row 2.
    size_t ink = 0;
    for (int y = y0 + 24 * scale; y < y0 + 36 * scale; ++y)
        for (int x = x0; x < x0 + 48 * scale; ++x) ink += shot.at(x, y) == 0;
    EXPECT_GT(ink, 0u);
}

TEST_F(WindowTest, PictureKeepsItsShapeInFullScreenAndAnySize)
{
    Tallix t("shape");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    ASSERT_NO_FATAL_FAILURE(check_letterbox(t, 512, 384, 2));
    // Full screen on the 1280x1024 screen: five times, bars above and below.
    Status st;
    ASSERT_TRUE(t.command("F7", &st));
    ASSERT_EQ(st.num("fullscreen"), 1);
    EXPECT_EQ(st.str("last_message"), "FULL SCREEN - F7 TO LEAVE") << "the band says how to leave";
    run("xdotool windowmove " + t.window() + " 0 0 windowsize " + t.window() + " 1280 1024");
    ASSERT_NO_FATAL_FAILURE(check_letterbox(t, 1280, 1024, 5));
    ASSERT_TRUE(t.command("F7", &st));
    // Resized by hand: a wide window has bars at the sides, three times fills
    // 92 % of the 800x600 space.
    run("xdotool windowmove " + t.window() + " 0 0 windowsize " + t.window() + " 1000 600");
    ASSERT_NO_FATAL_FAILURE(check_letterbox(t, 1000, 600, 3));
    run("xdotool windowsize " + t.window() + " 800 700");
    ASSERT_NO_FATAL_FAILURE(check_letterbox(t, 800, 700, 3));
    // A window where no whole multiple fills enough is scaled smoothly, 4:3.
    run("xdotool windowsize " + t.window() + " 900 500");
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("picture") == "117 0 666 500 0"; }, &st)) << st.dump();
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

// --stretch fills the window whatever its shape.
TEST_F(WindowTest, StretchFillsTheWindow)
{
    Tallix t("stretch", {"--stretch"});
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    run("xdotool windowmove " + t.window() + " 0 0 windowsize " + t.window() + " 1000 500");
    Status st;
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("picture") == "0 0 1000 500 0"; }, &st)) << st.dump();
    ASSERT_TRUE(t.wait_frames(10));
    Screenshot shot;
    std::string why;
    ASSERT_TRUE(take_screenshot(t.window(), shot, why)) << why;
    EXPECT_EQ(shot.at(0, 499), 0x07FF00u);
    EXPECT_EQ(shot.at(999, 499), 0x07FF00u);
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

// Machine frames run per host frame between two statuses.
double slices_per_frame(const Status& from, const Status& to)
{
    return double(to.num("ticks") - from.num("ticks")) / double(frame_cycles) /
           double(to.num("frames") - from.num("frames"));
}

// Spaces typed after RUN, as many as a paste takes: many seconds of typing
// even as fast as a host runs the machine; they reach the running program,
// not the screen.
std::string endless_loop_then_spaces()
{
    const std::string program = "10 GOTO 10\nRUN\n";
    return program + std::string(32767 - program.size(), ' ');
}

// A paste runs the machine as fast as the host allows (as --turbo does, at
// least ten frames per host frame), without --turbo too, the typing engine
// keeping its timing in the machine's frames. Escape stops it: the rest of
// the text is dropped, the machine runs at its own speed again, and the key
// still reaches the machine as BREAK, which stops the program.
TEST_F(WindowTest, PasteIsFastForwardedAndEscapeStopsIt)
{
    if (!on_path("xclip")) GTEST_SKIP() << "xclip is not installed";
    Tallix t("paste-fast");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    std::unique_ptr<Child> clipboard;
    ASSERT_TRUE(t.paste(endless_loop_then_spaces(), clipboard));
    Status from, to;
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.num("typing") == 1 && s.screen[4] == "RUN"; }, &from))
        << from.dump();
    ASSERT_TRUE(t.wait_for([&](const Status& s) { return s.num("frames") >= from.num("frames") + 25; }, &to));
    ASSERT_EQ(to.num("typing"), 1) << "the spaces take far longer than 25 frames";
    EXPECT_EQ(to.num("full_speed"), 1) << "as fast as the host allows";
    const double fast = slices_per_frame(from, to);
    EXPECT_GE(fast, 9.9) << "machine frames per host frame while typing";

    ASSERT_TRUE(t.hold_key("Escape"));
    Status broke;
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[5] == "BREAK IN 10"; }, &broke)) << broke.dump();
    EXPECT_EQ(broke.num("typing"), 0);
    ASSERT_TRUE(t.wait_for([&](const Status& s) { return s.num("frames") >= broke.num("frames") + 50; }, &to));
    EXPECT_EQ(to.num("typing"), 0) << "the rest of the text was dropped";
    EXPECT_LT(slices_per_frame(broke, to), 1.1) << "back to the machine's own speed";
    EXPECT_EQ(to.num("full_speed"), 0);
    std::printf("paste: %.2f machine frames per host frame while typing\n", fast);
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

// A reset stops the paste being typed: the restarted machine gets none of it.
TEST_F(WindowTest, CtrlF12StopsAPasteBeingTyped)
{
    if (!on_path("xclip")) GTEST_SKIP() << "xclip is not installed";
    Tallix t("paste-reset");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    std::string text;
    for (int i = 0; i < 40; ++i) text += "PRINT 1\n";
    std::unique_ptr<Child> clipboard;
    ASSERT_TRUE(t.paste(text, clipboard));
    Status st;
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.num("typing") == 1 && s.screen[4] == " 1"; }, &st))
        << st.dump();
    ASSERT_TRUE(t.command("ctrl+F12", &st));
    EXPECT_EQ(st.num("typing"), 0) << st.dump();
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[2] == "READY" && s.screen[3].empty(); }, &st))
        << st.dump();
    Status later;
    ASSERT_TRUE(t.wait_for([&](const Status& s) { return s.num("frames") >= st.num("frames") + 50; }, &later));
    EXPECT_EQ(later.num("typing"), 0);
    EXPECT_EQ(later.screen[3], "") << later.dump();
    EXPECT_LT(slices_per_frame(st, later), 1.1);
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

TEST_F(WindowTest, F11PausesAndResumes)
{
    Tallix t("pause");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    Status paused;
    ASSERT_TRUE(t.command("F11", &paused));
    ASSERT_EQ(paused.num("paused"), 1);
    // A key pressed and released while paused never reaches a running
    // machine: no slice runs, the clocks stand still, the frames go on.
    run("xdotool keydown a");
    ASSERT_TRUE(t.wait_for([](const Status& s) { return !s.keys_up(); }));
    run("xdotool keyup a");
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.keys_up(); }));
    ASSERT_TRUE(t.wait_frames(25));
    Status later = t.status();
    EXPECT_EQ(later.num("ticks"), paused.num("ticks"));
    EXPECT_GT(later.num("frames"), paused.num("frames"));
    EXPECT_EQ(later.screen, paused.screen);

    ASSERT_TRUE(t.command("F11"));
    Status resumed;
    EXPECT_TRUE(t.wait_for(
        [&](const Status& s) { return s.num("paused") == 0 && s.num("ticks") > paused.num("ticks"); },
        &resumed))
        << resumed.dump();
    ASSERT_TRUE(t.wait_frames(25));
    EXPECT_EQ(t.status().screen[3], "") << "the key pressed while paused was seen";
    ASSERT_TRUE(t.type(keys_for("A")));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[3] == "A"; }));
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

TEST_F(WindowTest, CtrlF12ResetsAndF12AloneDoesNothing)
{
    Tallix t("reset");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    ASSERT_TRUE(t.type(keys_for("PRINT")));
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[3] == "PRINT"; }));
    const long long ticks = t.status().num("ticks");

    ASSERT_TRUE(t.command("F12"));
    ASSERT_TRUE(t.wait_frames(50));
    EXPECT_EQ(t.status().screen[3], "PRINT");

    Status st;
    ASSERT_TRUE(t.command("ctrl+F12", &st));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[2] == "READY" && s.screen[3].empty(); },
                           &st))
        << st.dump();
    EXPECT_GT(st.num("ticks"), ticks) << "the clock is never reset";
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

TEST_F(WindowTest, ZoomKeysResizeTheWindowByZoomSteps)
{
    Tallix t("zoom");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    EXPECT_EQ(t.geometry(), std::make_pair(512, 384));
    struct Step {
        const char* keys;
        int zoom;
    };
    const Step steps[] = {
        {"shift+F7", 3}, {"shift+F7", 4}, {"shift+F7", 4},      // up to 1024x768, not past it
        {"ctrl+F7", 3},  {"ctrl+F7", 2},  {"ctrl+F7", 1},       // down to 256x192
        {"ctrl+F7", 1},  {"ctrl+shift+F7", 2}, {"ctrl+shift+F7", 2}, // shrink, then enlarge
    };
    for (const Step& s : steps) {
        Status done;
        ASSERT_TRUE(t.command(s.keys, &done)) << s.keys;
        EXPECT_EQ(done.num("zoom"), s.zoom) << s.keys;
        const std::pair<int, int> want{256 * s.zoom, 192 * s.zoom};
        const auto end = Clock::now() + patience;
        while (t.geometry() != want && Clock::now() < end) std::this_thread::sleep_for(50ms);
        EXPECT_EQ(t.geometry(), want) << s.keys;
    }
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

TEST_F(WindowTest, F4SetsVolumeAndMute)
{
    Tallix t("volume");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    struct Step {
        const char* keys;
        int volume, muted;
    };
    const Step steps[] = {
        {"shift+F4", 5, 0}, {"ctrl+F4", 4, 0},       {"ctrl+shift+F4", 4, 0},
        {"F4", 4, 1},       {"shift+F4", 5, 1},      {"F4", 5, 0},
    };
    for (const Step& s : steps) {
        Status st;
        ASSERT_TRUE(t.command(s.keys, &st)) << s.keys;
        EXPECT_EQ(st.num("volume"), s.volume) << s.keys;
        EXPECT_EQ(st.num("muted"), s.muted) << s.keys;
    }
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

TEST_F(WindowTest, LeftButtonIsTheLightPensButton)
{
    Tallix t("pen");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    run("xdotool mousemove --window " + t.window() + " 200 150 mousedown 1");
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.num("pen") == 1; }));
    run("xdotool mouseup 1");
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.num("pen") == 0; }));
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

// F1 shows the help page over the picture, in full screen too, with the
// machine paused behind it; any key closes it and does nothing else.
TEST_F(WindowTest, F1ShowsHelpOverThePausedMachine)
{
    Tallix t("help");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    Status st;
    ASSERT_TRUE(t.command("F1", &st));
    ASSERT_EQ(st.num("help"), 1) << st.dump();
    // The page is drawn in white letters: the machine's picture at READY has
    // none (green, black), so white pixels are the page.
    Screenshot shot;
    const auto white_pixels = [&] {
        std::string why;
        if (!take_screenshot(t.window(), shot, why)) {
            ADD_FAILURE() << why;
            return size_t{0};
        }
        return static_cast<size_t>(std::count(shot.pixels.begin(), shot.pixels.end(), 0xFFFFFFu));
    };
    const auto end = Clock::now() + patience;
    while (white_pixels() < 1000 && Clock::now() < end) std::this_thread::sleep_for(50ms);
    EXPECT_GE(white_pixels(), 1000u) << "no help page on the window";
    // The machine stands still behind the page.
    ASSERT_TRUE(t.wait_frames(25));
    Status later = t.status();
    EXPECT_EQ(later.num("ticks"), st.num("ticks"));
    EXPECT_EQ(later.num("help"), 1);
    // A key closes it, and the machine does not see the key.
    run("xdotool key a");
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.num("help") == 0; }, &st)) << st.dump();
    ASSERT_TRUE(t.wait_for([&](const Status& s) { return s.num("ticks") > later.num("ticks") + 25 * frame_cycles; }, &st));
    EXPECT_EQ(st.screen[3], "") << "the key that closed the page reached the machine";
    EXPECT_EQ(white_pixels(), 0u) << "the page is still drawn";
    // In full screen the page shows over the machine in the same way, and
    // full screen stays.
    ASSERT_TRUE(t.command("F7", &st));
    ASSERT_TRUE(t.command("F1", &st));
    EXPECT_EQ(st.num("help"), 1);
    EXPECT_EQ(st.num("fullscreen"), 1);
    run("xdotool key space");
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.num("help") == 0 && s.num("fullscreen") == 1; }, &st))
        << st.dump();
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

// The dots of the machine's characters in `lines`: the white pixels of a page
// drawn at its own size (the picture at READY has none).
size_t ink_dots(const std::vector<std::string>& lines)
{
    size_t dots = 0;
    for (const std::string& line : lines)
        for (char c : line)
            for (int y = 0; y < glyph_height; ++y)
                dots += static_cast<size_t>(__builtin_popcount(fontrom[glyph_height * overlay_code(c) + y]));
    return dots;
}

// The help page is drawn at its own size or a whole multiple of it, never
// shrunk into a blur: a window too small for it (the smallest, 256 x 192)
// shows the short page in the picture's own cells, which says how to enlarge
// the window. Both name the key mode in use. Every white pixel of the window
// is then a dot of the page's characters, and every dot is there.
TEST_F(WindowTest, HelpPageIsLegibleInEveryWindowSize)
{
    Tallix t("help-size");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    Screenshot shot;
    const auto white_pixels = [&] {
        std::string why;
        if (!take_screenshot(t.window(), shot, why)) {
            ADD_FAILURE() << why;
            return size_t{0};
        }
        return static_cast<size_t>(std::count(shot.pixels.begin(), shot.pixels.end(), 0xFFFFFFu));
    };
    const auto page_shows = [&](const std::vector<std::string>& lines, const char* what) {
        Status st;
        ASSERT_TRUE(t.command("F1", &st));
        ASSERT_EQ(st.num("help"), 1) << st.dump();
        const size_t dots = ink_dots(lines);
        const auto end = Clock::now() + patience;
        while (white_pixels() != dots && Clock::now() < end) std::this_thread::sleep_for(50ms);
        EXPECT_EQ(white_pixels(), dots) << what;
        run("xdotool key space");
        ASSERT_TRUE(t.wait_for([](const Status& s) { return s.num("help") == 0; }, &st)) << st.dump();
    };
    page_shows(help_lines(help_text, false), "the page at 512x384");
    Status st;
    ASSERT_TRUE(t.command("ctrl+F7", &st));
    const auto end = Clock::now() + patience;
    while (t.geometry() != std::make_pair(256, 192) && Clock::now() < end) std::this_thread::sleep_for(50ms);
    ASSERT_EQ(t.geometry(), std::make_pair(256, 192));
    page_shows(help_lines(help_short_text, false), "the short page at 256x192");
    ASSERT_TRUE(t.command("F6", &st));
    page_shows(help_lines(help_short_text, true), "the short page naming natural typing");
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

// F6 switches at once between keys by place and natural typing, and the
// band says which is on and how to go back. By place, the host's
// Shift+apostrophe is the machine's SHIFT with its colon key, an asterisk;
// typed naturally it is the double quote it shows on a US keyboard.
TEST_F(WindowTest, F6SwitchesBetweenKeysByPlaceAndNaturalTyping)
{
    Tallix t("f6");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    Status st = t.status();
    EXPECT_EQ(st.num("natural"), 0);
    ASSERT_TRUE(t.command("F6", &st));
    EXPECT_EQ(st.num("natural"), 1);
    EXPECT_EQ(st.str("last_message"), "NATURAL TYPING: F6 KEYS BY PLACE");
    // Typed while the machine is paused, the key waits in natural typing's
    // queue and is typed once when it runs again.
    ASSERT_TRUE(t.command("F11", &st));
    run("xdotool key shift+apostrophe");
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.num("natural_typed") == 1 && s.num("natural_held") == 0; },
                           &st))
        << st.dump();
    ASSERT_TRUE(t.command("F11", &st));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[3] == "\""; }, &st)) << st.dump();

    ASSERT_TRUE(t.command("F6", &st));
    EXPECT_EQ(st.num("natural"), 0);
    EXPECT_EQ(st.str("last_message"), "KEYS BY PLACE: F6 NATURAL TYPING");
    ASSERT_TRUE(t.type({"shift+apostrophe"}));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[3] == "\"*"; }, &st)) << st.dump();
    EXPECT_EQ(st.num("natural_typed"), 1);
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    EXPECT_EQ(t.err(), "");
}

// A key held down while F6 switches never stays down on the machine: Shift
// held by place goes up with the switch to natural typing (which would
// never let go of it), and the letter natural typing holds goes up with the
// switch back. Letting go of the host keys afterwards changes nothing.
TEST_F(WindowTest, SwitchingTheKeyModeLeavesNoKeyHeld)
{
    Tallix t("f6-held");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    Status st;
    ASSERT_TRUE(t.command("F11", &st));
    run("xdotool keydown shift");
    ASSERT_TRUE(t.wait_for([](const Status& s) { return !s.keys_up(); }, &st)) << st.dump();
    ASSERT_TRUE(t.command("F6", &st));
    EXPECT_EQ(st.num("natural"), 1);
    EXPECT_TRUE(st.keys_up()) << st.dump();
    run("xdotool keyup shift");
    ASSERT_TRUE(t.wait_frames(5));
    st = t.status();
    EXPECT_TRUE(st.keys_up()) << st.dump();
    EXPECT_EQ(st.num("natural_held"), 0);
    ASSERT_TRUE(t.command("F11", &st));

    run("xdotool keydown a");
    ASSERT_TRUE(t.wait_for([](const Status& s) { return !s.keys_up() && s.screen[3].rfind('A', 0) == 0; }, &st))
        << st.dump();
    ASSERT_TRUE(t.command("F6", &st));
    EXPECT_EQ(st.num("natural"), 0);
    EXPECT_TRUE(st.keys_up()) << st.dump();
    run("xdotool keyup a");
    ASSERT_TRUE(t.wait_frames(5));
    st = t.status();
    EXPECT_TRUE(st.keys_up()) << st.dump();
    EXPECT_EQ(st.num("natural_held"), 0);
    EXPECT_EQ(st.num("natural_waiting"), 0);
    // The machine's line holds the A typed and its repeats, and no more
    // come once the switch has let go of it.
    const std::string line = st.screen[3];
    ASSERT_TRUE(t.wait_frames(60));
    EXPECT_EQ(t.status().screen[3], line);
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

// Without a sound device the machine runs silent, after one line saying so.
TEST_F(WindowTest, NoSoundDeviceGivesOneLineAndRunsOn)
{
    Tallix t("no-sound", {}, {{"SDL_AUDIODRIVER", "no-such-driver"}});
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    EXPECT_EQ(t.status().str("last_message"), "NO SOUND: NO AUDIO DEVICE") << "said in the band at start";
    Status st;
    ASSERT_TRUE(t.command("F4", &st));
    EXPECT_EQ(st.str("last_message"), "NO SOUND: NO AUDIO DEVICE") << "F4 claims no sound";
    ASSERT_TRUE(t.command("shift+F4", &st));
    EXPECT_EQ(st.str("last_message"), "NO SOUND: NO AUDIO DEVICE");
    ASSERT_TRUE(t.type(keys_for("PRINT 2\n")));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[4] == " 2"; }));
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    const std::string err = t.err();
    EXPECT_EQ(err.rfind("tallix: no sound: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// A file named on the command line is loaded as a drop loads it: CLOAD is
// typed and the tape played, and the title ends with the program's addresses.
TEST_F(WindowTest, ProgramOnTheCommandLineLoadsThroughTheTape)
{
    const fs::path dir = fresh_dir("program-file");
    write_bytes(dir / "HELLO.VZ", hello_program());
    Tallix t("program", {(dir / "HELLO.VZ").string()});
    Status st;
    EXPECT_TRUE(t.wait_for(
        [](const Status& s) {
            return s.str("title") == "Tallix \u2014 HELLO (BASIC, 7AE9\u20137B05)" && s.num("tape") == 0;
        },
        &st))
        << st.dump() << t.err();
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[5] == "FOUND HELLO" && s.screen[6] == "READY"; },
                           &st))
        << st.dump();
    EXPECT_EQ(st.screen[3], "CLOAD");
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    fs::remove_all(dir);
}

// The title reaches the desktop as a window manager reads it: _NET_WM_NAME
// in UTF-8, and the old WM_NAME without mangled dashes, while the tape loads
// and after it, whatever locale the program was started in.
TEST_F(WindowTest, TitleReachesTheWindowManager)
{
    if (!on_path("xprop")) GTEST_SKIP() << "xprop is not installed (scripts/setup.sh installs it)";
    const fs::path dir = fresh_dir("title-files");
    unsigned end = 0;
    write_bytes(dir / "BIG.VZ", big_program(end));
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        // At ten-fold speed, not --turbo: the load lasts long enough for the
        // title of a loading tape to be read however busy the host is.
        Tallix t("title", {(dir / "BIG.VZ").string()}, {{"LC_ALL", locale}, {"LANG", locale}});
        ASSERT_TRUE(t.find_window()) << t.err();
        auto names = [&] { return run("xprop -id " + t.window() + " _NET_WM_NAME WM_NAME"); };
        std::string seen;
        Status st;
        EXPECT_TRUE(t.wait_for(
            [&](const Status& s) {
                if (s.str("title").find(" loading ") == std::string::npos) return false;
                seen = names();
                return seen.find("_NET_WM_NAME(UTF8_STRING) = \"Tallix \u2014 BIG (BASIC) loading ") != std::string::npos;
            },
            &st))
            << seen << st.dump();
        EXPECT_NE(seen.find("WM_NAME(UTF-8) = \"Tallix \u2014 BIG"), std::string::npos) << seen;
        char done[80];
        std::snprintf(done, sizeof done, "_NET_WM_NAME(UTF8_STRING) = \"Tallix \u2014 BIG (BASIC, 7AE9\u2013%04X)\"", end);
        EXPECT_TRUE(t.wait_for(
            [&](const Status& s) {
                if (s.num("tape") != 0) return false;
                seen = names();
                return seen.find(done) != std::string::npos;
            },
            &st))
            << seen << st.dump();
        EXPECT_EQ(t.child().stop(), 0) << t.err();
    }
    fs::remove_all(dir);
}

// With --turbo a 16 KB program, far too long for ten-fold fast-forward to
// be pleasant, loads through the same tape: the ROM reads every byte, the
// title ends with the program's addresses, and the program runs.
TEST_F(WindowTest, TurboLoadsA16KProgramThroughTheTape)
{
    const fs::path dir = fresh_dir("turbo-file");
    unsigned end = 0;
    const std::vector<uint8_t> program = big_program(end);
    ASSERT_GE(program.size(), 24u + 16000u);
    write_bytes(dir / "BIG.VZ", program);
    char title[64];
    std::snprintf(title, sizeof title, "Tallix \u2014 BIG (BASIC, 7AE9\u2013%04X)", end);
    Tallix t("turbo", {"--turbo", (dir / "BIG.VZ").string()});
    Status st;
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.num("tape") == 1; }, &st)) << st.dump() << t.err();
    const auto started = Clock::now();
    const long long f0 = st.num("frames"), t0 = st.num("ticks");
    // Never slower than ten-fold fast-forward, which takes 22 s for this
    // tape; a slow host (sanitizers, a busy machine) may need longer.
    EXPECT_TRUE(t.wait_for([&](const Status& s) { return s.str("title") == title && s.num("tape") == 0; }, &st,
                           std::chrono::seconds(600)))
        << st.dump() << t.err();
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    const double speed = double(st.num("ticks") - t0) / double(frame_cycles) / double(st.num("frames") - f0);
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[5] == "FOUND BIG" && s.screen[6] == "READY"; }, &st))
        << st.dump();
    ASSERT_TRUE(t.booted());
    ASSERT_TRUE(t.type(keys_for("RUN\n")));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[8] == "LOADED"; }, &st)) << st.dump();
    std::printf("turbo: %zu-byte program loaded in %.1f s, %.0f machine frames per host frame\n", program.size() - 24,
                wall, speed);
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    fs::remove_all(dir);
}

// With --keys natural the characters a US keyboard types reach the machine
// as those characters, wherever the machine has their keys. xdotool types
// them as a user would, Shift and all, at ten characters a second, while the
// machine is paused: the program takes them into its queue, and once the
// machine runs again each is typed exactly once, however busy the host.
TEST_F(WindowTest, NaturalKeysTypeTheCharactersOfTheHostKeyboard)
{
    Tallix t("natural", {"--keys", "natural"});
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    Status st;
    ASSERT_TRUE(t.command("F11", &st));
    ASSERT_EQ(st.num("paused"), 1);
    const std::string line = "PRINT \"A*(2+3)/5\"";
    int rc = 0;
    run("xdotool type --delay 100 '" + line + "'", &rc);
    ASSERT_EQ(rc, 0);
    run("xdotool key Return", &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(t.wait_for(
        [&](const Status& s) { return s.num("natural_typed") == 18 && s.num("natural_held") == 0; }, &st))
        << st.dump();
    ASSERT_TRUE(t.command("F11", &st));
    EXPECT_TRUE(t.wait_for([&](const Status& s) { return s.screen[3] == line && s.screen[4] == "A*(2+3)/5"; }, &st))
        << st.dump();
    EXPECT_EQ(st.num("natural_typed"), 18);
    // A character the machine has no key for is dropped, with one line for
    // the first of its kind.
    run("xdotool type --delay 100 '{{'", &rc);
    ASSERT_EQ(rc, 0);
    const auto end = Clock::now() + patience;
    while (t.err().empty() && Clock::now() < end) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    EXPECT_EQ(t.err(), "tallix: the machine has no key for \"{\" (U+007B): not typed\n");
    EXPECT_EQ(t.status().num("natural_typed"), 18);
}

// By default keys are the machine's by place: the host's Shift+apostrophe
// (a double quote on the host) is the machine's SHIFT with its colon key, an
// asterisk, and Shift+2 is the machine's double quote.
TEST_F(WindowTest, PositionalKeysStayTheMachinesKeysByPlace)
{
    Tallix t("positional");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    ASSERT_TRUE(t.type({"shift+apostrophe", "shift+2", "shift+8"}));
    Status st;
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[3] == "*\"("; }, &st)) << st.dump();
    EXPECT_EQ(st.num("natural_typed"), 0);
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

// The speaker toggled every 1774 cycles gives a square wave of 1000.28 Hz
// (3,549,000 / 3,548), and the device plays it at that pitch: the rising zero
// crossings of the 16-bit samples give it to 0.1%, at the level of volume 4
// (4 * 256).
TEST_F(WindowTest, SpeakerLoopGivesASquareWaveOfItsRate)
{
    const fs::path dir = fresh_dir("speaker-rom");
    write_bytes(dir / "speaker.rom", speaker_rom());
    const fs::path raw = dir / "sound.raw";
    // The disk driver writes what the device plays, 16-bit samples as they
    // are queued. It takes 4,096 samples every 10 ms, faster than the machine
    // makes them, so the queue runs dry between frames: the sound comes in
    // stretches of a frame or so with silence between, and a tone is found
    // in each stretch.
    Tallix t("speaker", {"--rom", (dir / "speaker.rom").string()},
             {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw.string()}, {"SDL_DISKAUDIODELAY", "10"}});
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.num("frames") >= 150; })) << t.err();
    ASSERT_EQ(t.child().stop(), 0) << t.err();

    const std::string bytes = read_text(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    const std::vector<sound::Tone> tones =
        sound::tones(sound::rising_crossings(samples, 0, samples.size(), 256), 10);
    double length = 0, cycles = 0, loud = 0;
    size_t loud_samples = 0;
    for (const sound::Tone& tone : tones) {
        length += tone.length;
        cycles += double(tone.cycles);
        for (auto i = static_cast<size_t>(tone.start); i < static_cast<size_t>(tone.start + tone.length); ++i) {
            loud += std::abs(int{samples[i]});
            ++loud_samples;
        }
    }
    // 150 frames are three seconds: about 3,000 cycles, fewer when the host
    // was busy and the queue's bound dropped some.
    ASSERT_GT(cycles, 1000) << tones.size() << " tones";
    const double hz = 96000.0 * cycles / length, expected = 3549000.0 / (2 * speaker_rom_half_period);
    EXPECT_NEAR(hz, expected, expected * 0.001);
    EXPECT_NEAR(loud / double(loud_samples), 4 * 256, 4 * 256 * 0.03);
    std::printf("square wave: %.2f Hz through the device (the machine's %.2f Hz), %.0f cycles in %zu stretches, "
                "mean level %.0f\n",
                hz, expected, cycles, tones.size(), loud / double(loud_samples));
    fs::remove_all(dir);
}

// While a tape plays the machine runs up to ten times faster than real time
// (its CLOAD typed at that pace too: it is no paste), or with --turbo as fast
// as the host allows, and so does its sound; the queue still never holds
// more than 100 ms. The speaker ROM never reads the
// tape, so the tape plays on until the end (turbo gets the long one).
TEST_F(WindowTest, SoundQueueStaysBoundedDuringFastForward)
{
    const fs::path dir = fresh_dir("bounded-files");
    write_bytes(dir / "speaker.rom", speaker_rom());
    write_bytes(dir / "HELLO.VZ", hello_program());
    unsigned end = 0;
    write_bytes(dir / "BIG.VZ", big_program(end));
    const struct {
        const char* what;
        std::vector<std::string> options;
        const char* program;
    } cases[] = {
        {"fast-forward", {}, "HELLO.VZ"},
        {"turbo", {"--turbo"}, "BIG.VZ"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--rom", (dir / "speaker.rom").string(), (dir / c.program).string()});
        Tallix t("bounded", args,
                 {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", (dir / "sound.raw").string()}});
        Status st;
        ASSERT_TRUE(t.wait_for([](const Status& s) { return s.num("tape") == 1; }, &st)) << st.dump() << t.err();
        const long long f0 = st.num("frames"), t0 = st.num("ticks");
        long long most = 0, full_speed = 0;
        ASSERT_TRUE(t.wait_for(
            [&](const Status& s) {
                most = std::max(most, s.num("audio_queued"));
                full_speed = std::max(full_speed, s.num("full_speed"));
                return s.num("frames") >= f0 + 150;
            },
            &st));
        EXPECT_LE(most, 9600) << c.what << ": samples queued";
        EXPECT_EQ(full_speed, c.options.empty() ? 0 : 1) << c.what;
        std::printf("%s: %.1f machine frames per host frame, largest queue seen %lld samples\n", c.what,
                    double(st.num("ticks") - t0) / 70980.0 / double(st.num("frames") - f0), most);
        EXPECT_EQ(t.child().stop(), 0) << t.err();
    }
    fs::remove_all(dir);
}

// --- snapshots ---------------------------------------------------------------

// The runner boots the machine (on the ROM `options` choose), types `line`
// and saves a snapshot to `file`; the screen must then show `shown`.
void runner_snapshot(const std::vector<std::string>& options, const std::string& line, const fs::path& file,
                     const std::string& shown)
{
    std::string command = std::string(TALLIX_PROGRAM) + " --headless";
    for (const std::string& o : options) command += " " + o;
    command += " --frames 150 --type '" + line + "\\n' --frames 20 --save-state " + file.string() + " --screen-text -";
    int rc = -1;
    const std::string out = run(command, &rc);
    ASSERT_EQ(rc, 0) << command << "\n" << out;
    ASSERT_NE(out.find("\n" + shown + std::string(32 - shown.size(), ' ') + "\n"), std::string::npos) << out;
}

// F2 saves TALLIX-1.vzs, TALLIX-2.vzs, ... in the current folder; F3 brings
// back the last one saved, Shift+F3 the newest in the folder, and a dropped
// snapshot is restored. The keys the host holds are the machine's keys
// after a restore (a Shift held when the snapshot was saved is not held
// afterwards). A damaged snapshot, or one taken with a ROM the program does
// not have, changes nothing but the message.
TEST_F(WindowTest, F2SavesSnapshotsAndF3AndDropsRestoreThem)
{
    Tallix t("snapshots");
    const fs::path dir = t.dir();
    write_bytes(dir / "user.rom", user_rom());
    runner_snapshot({"--rom", (dir / "user.rom").string()}, "PRINT 42", dir / "OTHER-ROM.bin", " 42");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    Status st;
    ASSERT_TRUE(t.command("F3", &st));
    EXPECT_EQ(st.str("last_message"), "NO SNAPSHOT SAVED YET: F2 SAVES ONE");

    ASSERT_TRUE(t.command("F2", &st));
    EXPECT_EQ(st.str("last_message"), "SNAPSHOT TALLIX-1.VZS SAVED");
    EXPECT_TRUE(fs::exists(dir / "TALLIX-1.vzs"));
    EXPECT_NE(t.err().find("tallix: SNAPSHOT TALLIX-1.vzs SAVED in " + fs::canonical(dir).string() + "\n"),
              std::string::npos)
        << t.err();
    const std::vector<std::string> first = st.screen;

    ASSERT_TRUE(t.type(keys_for("PRINT 7\n")));
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[4] == " 7" && s.screen[5] == "READY"; }, &st))
        << st.dump();
    ASSERT_TRUE(t.command("shift+F2", &st)); // Shift is held in the snapshot
    EXPECT_EQ(st.str("last_message"), "SNAPSHOT TALLIX-2.VZS SAVED");
    const std::vector<std::string> second = st.screen;

    ASSERT_TRUE(t.type(keys_for("PRINT 8\n")));
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[7] == " 8"; }, &st)) << st.dump();
    ASSERT_TRUE(t.command("F3", &st));
    EXPECT_EQ(st.str("last_message"), "RESTORED TALLIX-2.VZS");
    EXPECT_EQ(st.screen, second) << st.dump();
    EXPECT_TRUE(st.keys_up()) << st.dump();
    EXPECT_EQ(st.str("title"), "Tallix");
    // The machine runs on from the snapshot.
    ASSERT_TRUE(t.type(keys_for("PRINT 9\n")));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[7] == " 9"; }, &st)) << st.dump();

    // Shift+F3: the most recently written .vzs in the folder, whatever its name.
    fs::copy_file(dir / "TALLIX-1.vzs", dir / "copied.vzs");
    fs::last_write_time(dir / "copied.vzs", fs::last_write_time(dir / "TALLIX-2.vzs") + 10s);
    ASSERT_TRUE(t.command("shift+F3", &st));
    EXPECT_EQ(st.str("last_message"), "RESTORED COPIED.VZS");
    EXPECT_EQ(st.screen, first) << st.dump();

    // Dropped onto the window.
    std::string why;
    ASSERT_TRUE(drop_file(t.window(), (dir / "TALLIX-2.vzs").string(), 100, 100, 60, why)) << why;
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("last_message") == "RESTORED TALLIX-2.VZS"; }, &st))
        << st.dump();
    EXPECT_EQ(st.screen, second) << st.dump();

    // Refused: a byte changed (its CRC no longer matches), and a snapshot
    // taken with a ROM this program was not given (whatever the file's name:
    // its mark tells it is a snapshot).
    std::vector<uint8_t> damaged;
    {
        const std::string bytes = read_text(dir / "TALLIX-1.vzs");
        damaged.assign(bytes.begin(), bytes.end());
        damaged[damaged.size() / 2] ^= 0x01;
    }
    write_bytes(dir / "damaged.vzs", damaged);
    struct Refused {
        const char* file;
        const char* message;
        const char* why;
    };
    const Refused refused[] = {
        {"damaged.vzs", "NOT RESTORED: DAMAGED.VZS - DAMAGED", ": not restored: damaged: its CRC-32 is "},
        {"OTHER-ROM.bin", "NOT RESTORED: OTHER-ROM.BIN - TAKEN WITH THE ROM FILE USER.ROM", ": not restored: taken with the ROM file user.rom"},
    };
    for (const Refused& r : refused) {
        const std::string path = (dir / r.file).string();
        ASSERT_TRUE(drop_file(t.window(), path, 100, 100, 60, why)) << why;
        EXPECT_TRUE(t.wait_for([&](const Status& s) { return s.str("last_message") == r.message; }, &st))
            << st.dump();
        EXPECT_NE(t.err().find("tallix: " + path + r.why), std::string::npos) << t.err();
        EXPECT_EQ(st.screen, second) << r.file << "\n" << st.dump();
        EXPECT_EQ(st.str("title"), "Tallix");
    }

    // Saved while a tape plays (the machine paused so that it still plays),
    // the snapshot is named after the program; restored after a reset, the
    // title follows the tape again, and the tape plays on.
    unsigned end = 0;
    write_bytes(dir / "big.vz", big_program(end));
    ASSERT_TRUE(drop_file(t.window(), (dir / "big.vz").string(), 100, 100, 60, why)) << why;
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.num("tape") == 1; }, &st)) << st.dump();
    ASSERT_TRUE(t.command("F11", &st));
    ASSERT_EQ(st.num("tape"), 1) << "the 22 s tape ended before the pause";
    ASSERT_TRUE(t.command("F2", &st));
    EXPECT_EQ(st.str("last_message"), "SNAPSHOT BIG-1.VZS SAVED");
    ASSERT_TRUE(t.command("ctrl+F12", &st));
    EXPECT_EQ(st.str("title"), "Tallix");
    ASSERT_TRUE(t.command("F3", &st));
    EXPECT_EQ(st.str("last_message"), "RESTORED BIG-1.VZS");
    EXPECT_EQ(st.num("paused"), 0);
    EXPECT_EQ(st.num("tape"), 1);
    EXPECT_EQ(st.str("title").rfind("Tallix \u2014 BIG (BASIC) loading ", 0), 0u) << st.dump();
    const long long restored_at = st.num("ticks");
    EXPECT_TRUE(t.wait_for(
        [&](const Status& s) { return s.num("ticks") > restored_at + 20 * frame_cycles && s.num("tape") == 1; }, &st))
        << st.dump();
    EXPECT_EQ(t.child().stop(), 0) << t.err();
}

// A snapshot named on the command line starts the machine where it was, with
// no boot and no CLOAD: on the fast built-in ROM it was taken with (no
// option needed), and on a ROM of the user's given with --rom. Without that
// ROM the program refuses it before any window opens.
TEST_F(WindowTest, SnapshotOnTheCommandLineStartsFromIt)
{
    const fs::path dir = fresh_dir("snapshot-start");
    write_bytes(dir / "mine.rom", user_rom());
    runner_snapshot({"--basic-speed", "fast"}, "PRINT 6", dir / "fast.vzs", " 6");
    runner_snapshot({"--rom", (dir / "mine.rom").string()}, "PRINT 42", dir / "mine.vzs", " 42");

    Child::Launch s;
    s.argv = {TALLIX_PROGRAM, (dir / "mine.vzs").string()};
    s.env = sanitizer_env();
    for (auto& e : private_home_env(dir)) s.env.push_back(e);
    s.env.emplace_back("DISPLAY", ":none"); // must not get as far as a window
    s.err = dir / "err";
    Child refused(s);
    EXPECT_EQ(refused.wait(60s), 2);
    const std::string err = read_text(dir / "err");
    EXPECT_EQ(err.rfind("tallix: " + (dir / "mine.vzs").string() + ": not restored: taken with the ROM file mine.rom",
                        0),
              0u)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    struct Start {
        std::vector<std::string> args;
        const char* line; // the screen's line 4
        const char* message;
    };
    const Start starts[] = {
        {{(dir / "fast.vzs").string()}, " 6", "RESTORED FAST.VZS"},
        {{"--rom", (dir / "mine.rom").string(), (dir / "mine.vzs").string()}, " 42", "RESTORED MINE.VZS"},
    };
    for (const Start& start : starts) {
        Tallix t("snapshot-start-window", start.args);
        Status st;
        EXPECT_TRUE(t.wait_for([](const Status& x) { return x.num("frames") >= 1; }, &st)) << st.dump() << t.err();
        EXPECT_EQ(st.screen[4], start.line) << st.dump();
        EXPECT_EQ(st.screen[5], "READY") << st.dump();
        EXPECT_EQ(st.str("last_message"), start.message);
        EXPECT_EQ(st.str("title"), "Tallix");
        // It runs on.
        ASSERT_TRUE(t.find_window());
        ASSERT_TRUE(t.type(keys_for("PRINT 3\n")));
        EXPECT_TRUE(t.wait_for([](const Status& x) { return x.screen[7] == " 3"; }, &st)) << st.dump();
        EXPECT_EQ(t.child().stop(), 0) << t.err();
    }
    fs::remove_all(dir);
}

// F8 records what the machine sends to the cassette: a CSAVE recorded in the
// window is a tape the converter decodes to the file the save wrote. The
// recording is named like a saved program (001.WAV, ... with no program
// loaded), never over a file already there, and one still on when the
// window closes is written then.
TEST_F(WindowTest, F8RecordsTheTapeTheMachineSaves)
{
    Tallix t("tape-recording");
    const fs::path dir = t.dir();
    write_bytes(dir / "001.WAV", {'m', 'i', 'n', 'e'});
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    Status st;
    ASSERT_TRUE(t.type(keys_for("10 PRINT 42\n")));
    ASSERT_TRUE(t.command("F8", &st));
    EXPECT_EQ(st.str("last_message"), "RECORDING TAPE TO 002.WAV");
    EXPECT_EQ(st.str("tape_recording"), "002.WAV");
    std::vector<std::string> csave = keys_for("CSAVE");
    for (const char* k : {"shift+2", "h", "i", "shift+2", "Return"}) csave.push_back(k); // CSAVE"HI"
    ASSERT_TRUE(t.type(csave));
    // The save writes HI.VZ once the leader has gone out, and BASIC is back
    // once the trailer has.
    ASSERT_TRUE(t.wait_for([&](const Status& s) { return fs::exists(dir / "HI.VZ") && s.screen[5] == "READY"; }, &st))
        << st.dump();
    ASSERT_TRUE(t.command("F8", &st));
    EXPECT_EQ(st.str("last_message"), "TAPE RECORDED: 002.WAV");
    EXPECT_EQ(st.str("tape_recording"), "");
    EXPECT_NE(t.err().find("tallix: TAPE RECORDED: 002.WAV in " + fs::canonical(dir).string() + " ("),
              std::string::npos)
        << t.err();
    const std::string convert = "cd '" + dir.string() + "' && '" TALLIX_PROGRAM "' --convert 002.WAV out.vz >/dev/null";
    EXPECT_EQ(0, std::system(convert.c_str()));
    EXPECT_EQ(read_text(dir / "HI.VZ"), read_text(dir / "out.vz"));
    EXPECT_EQ(read_text(dir / "001.WAV"), "mine");

    // On again, into the next free name; written as the window closes.
    ASSERT_TRUE(t.command("F8", &st));
    EXPECT_EQ(st.str("last_message"), "RECORDING TAPE TO 003.WAV");
    ASSERT_TRUE(t.wait_frames(5));
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    EXPECT_TRUE(fs::exists(dir / "003.WAV"));
    EXPECT_NE(t.err().find("tallix: 003.WAV: nothing was sent to the cassette while it recorded ("), std::string::npos)
        << t.err();
    EXPECT_NE(t.err().find("tallix: TAPE RECORDED: 003.WAV in "), std::string::npos) << t.err();
}

} // namespace

#endif // TALLIX_PROGRAM
