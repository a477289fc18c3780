// The window's files end to end: the machine's own CLOAD "NAME" finds the
// NAME.VZ its CSAVE "NAME" wrote in the current folder and loads it, told in
// the band; a name with no file keeps the machine waiting and tells nothing.
// Driven in an X server of the tests' own and watched through the status
// file, as the other window tests are.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "window_suite.h"

#ifdef TALLIX_PROGRAM

namespace {

class WindowFilesTest : public WindowSuite {};

// The keys of a command with a quoted name: `word "NAME"` and RETURN.
std::vector<std::string> quoted_command(const std::string& word, const std::string& name)
{
    std::vector<std::string> keys = keys_for(word + " ");
    keys.push_back("shift+2");
    for (const std::string& k : keys_for(name)) keys.push_back(k);
    keys.push_back("shift+2");
    keys.push_back("Return");
    return keys;
}

TEST_F(WindowFilesTest, CloadOfANameLoadsTheFileCsaveWrote)
{
    Tallix t("cload");
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    const std::string here = fs::canonical(t.dir()).string();
    Status st;
    ASSERT_TRUE(t.type(keys_for("10 PRINT 7\n")));
    ASSERT_TRUE(t.type(quoted_command("CSAVE", "HELLO")));
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[4] == "CSAVE \"HELLO\"" && s.screen[5] == "READY"; },
                           &st))
        << st.dump();
    ASSERT_TRUE(fs::exists(t.dir() / "HELLO.VZ"));
    ASSERT_TRUE(t.type(keys_for("NEW\n")));
    ASSERT_TRUE(t.type(quoted_command("CLOAD", "HELLO"), true));
    EXPECT_TRUE(t.wait_for(
        [](const Status& s) {
            return s.screen[9] == "WAITING" && s.screen[10] == "FOUND HELLO" && s.screen[11] == "READY" &&
                   s.num("tape") == 0;
        },
        &st))
        << st.dump() << t.err();
    EXPECT_EQ(st.screen[8], "CLOAD \"HELLO\"") << "nothing more typed";
    EXPECT_EQ(st.str("last_message"), "PLAYING HELLO.VZ");
    EXPECT_EQ(st.str("title"), "Tallix \u2014 HELLO (BASIC, 7AE9\u20137AF3)");
    ASSERT_TRUE(t.type(keys_for("RUN\n")));
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[13] == " 7" && s.screen[14] == "READY"; }, &st))
        << st.dump();

    // No file of the name: the machine waits at WAITING, and nothing is told.
    ASSERT_TRUE(t.type(quoted_command("CLOAD", "NOPE")));
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[13] == "CLOAD \"NOPE\"" && s.screen[14] == "WAITING"; },
                           &st))
        << st.dump(); // the screen has scrolled up a line
    ASSERT_TRUE(t.wait_frames(100));
    st = t.status();
    EXPECT_EQ(st.num("tape"), 0);
    EXPECT_EQ(st.str("last_message"), "PLAYING HELLO.VZ");
    EXPECT_EQ(st.str("title"), "Tallix \u2014 HELLO (BASIC, 7AE9\u20137AF3)");
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    EXPECT_EQ(t.err(), "tallix: SAVED HELLO.VZ in " + here + "\ntallix: the machine asks for \"HELLO\": playing HELLO.VZ from " +
                           here + "\n");
}

} // namespace

#endif
