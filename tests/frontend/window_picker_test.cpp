// The file picker in the window end to end (F5): drawn over the machine,
// which stands still behind it and never sees its keys; the arrow keys move
// in it, RETURN opens folders, goes up and loads a file as a drop does,
// Escape closes it; a folder gone meanwhile says it cannot be read. Driven
// in an X server of the tests' own and watched through the status file, as
// the other window tests are.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "window_suite.h"
#include "x11_helpers.h"

#ifdef TALLIX_PROGRAM

namespace {

class WindowPickerTest : public WindowSuite {};

// The picture's white pixels: the READY screen has none, so they are a page
// drawn over it.
size_t white_pixels(const Tallix& t)
{
    Screenshot shot;
    std::string why;
    if (!take_screenshot(t.window(), shot, why)) {
        ADD_FAILURE() << why;
        return 0;
    }
    return static_cast<size_t>(std::count(shot.pixels.begin(), shot.pixels.end(), 0xFFFFFFu));
}

TEST_F(WindowPickerTest, F5ListsTheFolderAndReturnLoadsAFileAsADropDoes)
{
    // The program's configuration and state go to a folder of their own,
    // so that the folder it starts in holds only what the test puts there.
    const fs::path home = fresh_dir("picker-home");
    Tallix t("picker", {},
             {{"XDG_CONFIG_HOME", (home / "config").string()},
              {"XDG_STATE_HOME", (home / "state").string()},
              {"HOME", home.string()}});
    const fs::path dir = t.dir();
    for (const char* unused : {"config", "state", "home"}) fs::remove_all(dir / unused);
    write_bytes(dir / "HELLO.VZ", hello_program());
    fs::create_directories(dir / "sub");
    write_bytes(dir / "sub" / "inner.vz", hello_program());
    write_bytes(dir / "caf\xC3\xA9.vz", {});
    std::ofstream(dir / "notes.txt") << "not listed\n";
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    const std::string here = fs::canonical(dir).string();

    Status st;
    ASSERT_TRUE(t.command("F5", &st));
    ASSERT_EQ(st.num("picker"), 1) << st.dump();
    EXPECT_EQ(st.str("picker_folder"), here);
    EXPECT_EQ(st.str("picker_selected"), "..");
    // "..", the folder, then the files by name; the é the machine cannot show
    // as one '?'. The status file's lines are written after the name.
    EXPECT_EQ(st.str("picker_line2"), "> ../");
    EXPECT_EQ(st.str("picker_line3"), "  SUB/");
    EXPECT_EQ(st.str("picker_line4"), "  CAF?.VZ");
    EXPECT_EQ(st.str("picker_line5"), "  HELLO.VZ");
    EXPECT_EQ(st.str("picker_line6"), "");
    const auto end = Clock::now() + patience;
    while (white_pixels(t) < 1000 && Clock::now() < end) std::this_thread::sleep_for(50ms);
    EXPECT_GE(white_pixels(t), 1000u) << "no picker on the window";

    // The machine stands still behind the picker, and keys the picker does
    // not take go nowhere.
    run("xdotool key a b c");
    ASSERT_TRUE(t.wait_frames(25));
    const Status later = t.status();
    EXPECT_EQ(later.num("ticks"), st.num("ticks"));

    // Into the folder and back up, onto the folder left.
    ASSERT_TRUE(t.command("Down", &st));
    EXPECT_EQ(st.str("picker_selected"), "sub");
    ASSERT_TRUE(t.command("Return", &st));
    EXPECT_EQ(st.str("picker_folder"), here + "/sub");
    EXPECT_EQ(st.str("picker_line3"), "  INNER.VZ");
    ASSERT_TRUE(t.command("Return", &st));
    EXPECT_EQ(st.str("picker_folder"), here);
    EXPECT_EQ(st.str("picker_selected"), "sub");

    // A file that is no program is refused as a drop refuses it.
    ASSERT_TRUE(t.command("Down", &st));
    EXPECT_EQ(st.str("picker_selected"), "caf\xC3\xA9.vz");
    ASSERT_TRUE(t.command("Return", &st));
    EXPECT_EQ(st.num("picker"), 0);
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("last_message").rfind("NOT A VZ PROGRAM: ", 0) == 0; },
                           &st))
        << st.dump();
    EXPECT_EQ(st.str("title"), "Tallix");
    EXPECT_EQ(st.screen[3], "") << "the picker's keys reached the machine";
    ASSERT_TRUE(t.wait_for([&](const Status& s) { return s.num("ticks") > later.num("ticks"); }, &st));

    // F5 opens where it was, on the line it was on; End, RETURN loads the
    // program through the tape, CLOAD typed as for a drop.
    ASSERT_TRUE(t.command("F5", &st));
    EXPECT_EQ(st.str("picker_selected"), "caf\xC3\xA9.vz");
    ASSERT_TRUE(t.command("End", &st));
    EXPECT_EQ(st.str("picker_selected"), "HELLO.VZ");
    ASSERT_TRUE(t.command("Return", &st));
    EXPECT_TRUE(t.wait_for(
        [](const Status& s) {
            return s.str("title") == "Tallix \u2014 HELLO (BASIC, 7AE9\u20137B05)" && s.num("tape") == 0 &&
                   s.screen[5] == "FOUND HELLO";
        },
        &st))
        << st.dump() << t.err();
    EXPECT_EQ(st.screen[3], "CLOAD");

    // Escape closes it and loads nothing; a machine paused before stays
    // paused.
    ASSERT_TRUE(t.command("F11", &st));
    ASSERT_TRUE(t.command("F5", &st));
    EXPECT_EQ(st.num("picker"), 1);
    ASSERT_TRUE(t.command("Escape", &st));
    EXPECT_EQ(st.num("picker"), 0);
    EXPECT_EQ(st.num("paused"), 1);
    EXPECT_EQ(st.num("tape"), 0);
    ASSERT_TRUE(t.command("F11", &st));

    // A folder gone while the picker shows it: opened, it says so, and the
    // way up is still there.
    ASSERT_TRUE(t.command("F5", &st));
    ASSERT_TRUE(t.command("Home", &st));
    ASSERT_TRUE(t.command("Down", &st));
    EXPECT_EQ(st.str("picker_selected"), "sub");
    fs::remove_all(dir / "sub");
    ASSERT_TRUE(t.command("Return", &st));
    EXPECT_EQ(st.str("picker_line2"), "> ../");
    EXPECT_EQ(st.str("picker_line3").rfind("  THIS FOLDER CANNOT BE READ: ", 0), 0u) << st.dump();
    ASSERT_TRUE(t.command("Return", &st));
    EXPECT_EQ(st.str("picker_folder"), here);
    ASSERT_TRUE(t.command("F5", &st));
    EXPECT_EQ(st.num("picker"), 0) << "F5 closes it too";
    while (white_pixels(t) != 0 && Clock::now() < end + patience) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(white_pixels(t), 0u) << "the picker is still drawn";
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    fs::remove_all(home);
}

} // namespace

#endif
