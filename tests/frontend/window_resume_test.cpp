// The machine kept for a resume, end to end in the window program under Xvfb:
// a program typed in is kept when the window closes and comes back with F9
// at the next start, which the band offers; Ctrl+F12 and a drop on a busy
// machine keep it before they reset; the folder holds no more than five;
// --resume starts from the newest, on the ROM it was kept with; and nothing
// is kept when nothing reached the machine, or with --no-resume. Every run
// keeps in a state folder of the test's own (XDG_STATE_HOME).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "user_rom.h"
#include "window_suite.h"
#include "x11_helpers.h"

#ifdef TALLIX_PROGRAM

namespace {

constexpr const char* offer = "F9 RESUMES WHERE YOU LEFT OFF";

class WindowResumeTest : public WindowSuite {
protected:
    void SetUp() override
    {
        WindowSuite::SetUp();
        if (IsSkipped()) return;
        state = fresh_dir(std::string("resume-state-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        env = {{"XDG_STATE_HOME", state.string()}};
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!state.empty()) fs::remove_all(state, ec);
    }

    // Everything in the folder the program keeps the machine in, by name.
    std::vector<std::string> kept() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(state / "tallix", ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The names in `now` that are not in `before`.
    static std::vector<std::string> added(const std::vector<std::string>& before, const std::vector<std::string>& now)
    {
        std::vector<std::string> names;
        for (const std::string& n : now)
            if (std::find(before.begin(), before.end(), n) == before.end()) names.push_back(n);
        return names;
    }
    static std::string capitals(std::string s)
    {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    }
    static bool kept_name(const std::string& name)
    {
        return name.size() >= 26 && name.rfind("resume-", 0) == 0 && name.compare(name.size() - 4, 4, ".vzs") == 0;
    }

    fs::path state;
    std::vector<std::pair<std::string, std::string>> env;
};

// Typed in, then the window closed: the program is kept. At the next start
// the band offers it until the first key; F9 restores it and LIST shows it.
// Started with a file, or with --no-resume, the band offers nothing.
TEST_F(WindowResumeTest, ClosedWindowIsKeptAndF9BringsTheProgramBack)
{
    Status st;
    {
        Tallix t("resume-typed", {}, env);
        ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
        EXPECT_EQ(t.status().str("message"), "") << "nothing kept yet, nothing offered";
        ASSERT_TRUE(t.type(keys_for("10 PRINT 5\n")));
        ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[3] == "10 PRINT 5"; }, &st)) << st.dump();
        EXPECT_EQ(t.child().stop(), 0) << t.err();
        EXPECT_EQ(t.err(), "");
    }
    const std::vector<std::string> first = kept();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(kept_name(first[0])) << first[0];

    {
        Tallix t("resume-offered", {}, env);
        ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
        EXPECT_EQ(t.status().str("message"), offer);
        ASSERT_TRUE(t.command("F9", &st));
        EXPECT_EQ(st.str("last_message"), "RESTORED " + capitals(first[0]));
        EXPECT_EQ(st.screen[3], "10 PRINT 5") << st.dump();
        // The offer has gone with the first key.
        EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("message").empty(); }, &st)) << st.dump();
        ASSERT_TRUE(t.type(keys_for("LIST\n")));
        EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[5] == "10 PRINT 5" && s.screen[6] == "READY"; },
                               &st))
            << st.dump();
        EXPECT_EQ(t.child().stop(), 0) << t.err();
    }
    // Kept again: LIST reached the machine.
    EXPECT_EQ(kept().size(), 2u);

    write_bytes(state / "HELLO.VZ", hello_program());
    struct Start {
        const char* name;
        std::vector<std::string> args;
    };
    const Start starts[] = {{"resume-file", {(state / "HELLO.VZ").string()}}, {"resume-off", {"--no-resume"}}};
    for (const Start& start : starts) {
        Tallix t(start.name, start.args, env);
        ASSERT_TRUE(t.wait_for([](const Status& s) { return s.num("frames") >= 1; }, &st)) << t.err();
        EXPECT_EQ(st.str("message"), "") << start.name;
        EXPECT_EQ(t.child().stop(), 0) << t.err();
    }
}

// A machine nobody touched since it started or was reset is not kept, on a
// reset or when the window closes; with --no-resume nothing is kept at all.
TEST_F(WindowResumeTest, NothingIsKeptWhenNothingReachedTheMachine)
{
    struct Run {
        const char* name;
        std::vector<std::string> args;
        const char* typed; // before the reset, or nothing
    };
    const Run runs[] = {
        {"resume-untouched", {}, nullptr},
        {"resume-no-resume", {"--no-resume"}, "10 REM\n"},
    };
    for (const Run& r : runs) {
        Tallix t(r.name, r.args, env);
        ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
        if (r.typed) {
            ASSERT_TRUE(t.type(keys_for(r.typed)));
        } else {
            ASSERT_TRUE(t.wait_frames(50));
        }
        Status st;
        ASSERT_TRUE(t.command("ctrl+F12", &st));
        EXPECT_EQ(st.str("message"), "RESET") << r.name;
        if (r.typed) {
            ASSERT_TRUE(t.type(keys_for(r.typed)));
        }
        EXPECT_EQ(t.child().stop(), 0) << t.err();
        EXPECT_EQ(t.err(), "") << r.name;
        EXPECT_TRUE(kept().empty()) << r.name;
    }
    EXPECT_FALSE(fs::exists(state / "tallix"));
}

// Ctrl+F12 keeps the machine (a second one with nothing new keeps nothing),
// and so does a drop on a running program before its reset; F9 undoes
// either. The folder keeps the newest five: older ones of our naming go,
// files of other names stay. Closing the window right after a restore keeps
// nothing more: the machine is as the snapshot holds it.
TEST_F(WindowResumeTest, ResetsKeepTheMachineAndFiveStay)
{
    const fs::path folder = state / "tallix";
    fs::create_directories(folder);
    for (int i = 1; i <= 5; ++i)
        write_bytes(folder / ("resume-20000101-00000" + std::to_string(i) + ".vzs"), {'o', 'l', 'd'});
    const std::vector<std::string> others = {"mine.vzs", "resume-20000101-000000-1.vzs"};
    for (const std::string& name : others) write_bytes(folder / name, {'m', 'i', 'n', 'e'});
    write_bytes(state / "HELLO.VZ", hello_program());
    const std::vector<std::string> before = kept();

    Tallix t("resume-resets", {}, env);
    ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
    EXPECT_EQ(t.status().str("message"), offer);
    Status st;
    ASSERT_TRUE(t.type(keys_for("10 REM\n")));
    ASSERT_TRUE(t.command("ctrl+F12", &st));
    EXPECT_EQ(st.str("message"), "RESET - F9 UNDOES IT");
    std::vector<std::string> now = kept();
    const std::vector<std::string> reset_kept = added(before, now);
    ASSERT_EQ(reset_kept.size(), 1u);
    EXPECT_FALSE(fs::exists(folder / "resume-20000101-000001.vzs"));
    EXPECT_EQ(now.size(), 7u);

    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[2] == "READY" && s.screen[3].empty(); }, &st))
        << st.dump();
    ASSERT_TRUE(t.command("ctrl+F12", &st));
    EXPECT_EQ(st.str("message"), "RESET");
    EXPECT_EQ(kept(), now);

    ASSERT_TRUE(t.command("F9", &st));
    EXPECT_EQ(st.str("last_message"), "RESTORED " + capitals(reset_kept[0]));
    EXPECT_EQ(st.screen[3], "10 REM") << st.dump();

    // A running program: the drop resets the machine to load, and keeps it.
    ASSERT_TRUE(t.command("ctrl+F12", &st)); // nothing has reached the restored machine
    EXPECT_EQ(st.str("message"), "RESET");
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[2] == "READY" && s.screen[3].empty(); }, &st));
    ASSERT_TRUE(t.type(keys_for("10 GOTO 10\nRUN\n")));
    ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[4] == "RUN"; }, &st)) << st.dump();
    now = kept();
    std::string why;
    ASSERT_TRUE(drop_file(t.window(), (state / "HELLO.VZ").string(), 100, 100, 60, why)) << why;
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.str("last_message") == "RESET TO LOAD HELLO.VZ"; }, &st))
        << st.dump();
    EXPECT_TRUE(t.wait_for([](const Status& s) { return s.screen[5] == "FOUND HELLO" && s.screen[6] == "READY"; },
                           &st))
        << st.dump();
    const std::vector<std::string> drop_kept = added(now, kept());
    ASSERT_EQ(drop_kept.size(), 1u);
    ASSERT_TRUE(t.command("F9", &st));
    EXPECT_EQ(st.str("last_message"), "RESTORED " + capitals(drop_kept[0]));
    EXPECT_EQ(st.screen[3], "10 GOTO 10") << st.dump();
    EXPECT_EQ(st.screen[4], "RUN") << st.dump();
    EXPECT_EQ(t.child().stop(), 0) << t.err();

    now = kept();
    EXPECT_EQ(now.size(), 7u);
    for (const std::string& name : others) EXPECT_TRUE(fs::exists(folder / name)) << name;
    for (int i = 1; i <= 2; ++i)
        EXPECT_FALSE(fs::exists(folder / ("resume-20000101-00000" + std::to_string(i) + ".vzs"))) << i;
    for (int i = 3; i <= 5; ++i)
        EXPECT_TRUE(fs::exists(folder / ("resume-20000101-00000" + std::to_string(i) + ".vzs"))) << i;
    EXPECT_EQ(t.err().find("not kept"), std::string::npos) << t.err();
}

// --resume starts from the newest machine kept, on the ROM it was kept with:
// without that ROM it is refused before any window opens, and F9 in a
// window says why, changing nothing.
TEST_F(WindowResumeTest, ResumeOptionStartsFromTheNewestOnItsRom)
{
    const std::string rom = (state / "user.rom").string();
    write_bytes(rom, user_rom());
    Status st;
    {
        Tallix t("resume-rom", {"--rom", rom}, env);
        ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
        ASSERT_TRUE(t.type(keys_for("PRINT 42\n")));
        ASSERT_TRUE(t.wait_for([](const Status& s) { return s.screen[4] == " 42"; }, &st)) << st.dump();
        EXPECT_EQ(t.child().stop(), 0) << t.err();
    }
    const std::vector<std::string> names = kept();
    ASSERT_EQ(names.size(), 1u);
    const std::string path = (state / "tallix" / names[0]).string();

    Child::Launch s;
    s.argv = {TALLIX_PROGRAM, "--resume"};
    s.env = sanitizer_env();
    s.env.emplace_back("DISPLAY", ":none"); // must not get as far as a window
    s.env.insert(s.env.end(), env.begin(), env.end());
    s.err = state / "err";
    Child refused(s);
    EXPECT_EQ(refused.wait(60s), 2);
    const std::string err = read_text(state / "err");
    EXPECT_EQ(err.rfind("tallix: " + path + ": not restored: taken with the ROM file user.rom (", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    {
        Tallix t("resume-other-rom", {}, env);
        ASSERT_TRUE(t.booted()) << t.status().dump() << t.err();
        EXPECT_EQ(t.status().str("message"), offer);
        const std::vector<std::string> screen = t.status().screen;
        ASSERT_TRUE(t.command("F9", &st));
        EXPECT_EQ(st.str("last_message"),
                  "NOT RESTORED: " + capitals(names[0]) + " - TAKEN WITH THE ROM FILE USER.ROM");
        EXPECT_EQ(st.screen, screen);
        EXPECT_EQ(t.child().stop(), 0) << t.err();
        EXPECT_NE(t.err().find("tallix: " + path + ": not restored: taken with the ROM file user.rom ("),
                  std::string::npos)
            << t.err();
    }
    EXPECT_EQ(kept(), names) << "F9 is no key of the machine's";

    Tallix t("resume-option", {"--rom", rom, "--resume"}, env);
    ASSERT_TRUE(t.wait_for([](const Status& x) { return x.num("frames") >= 1; }, &st)) << st.dump() << t.err();
    EXPECT_EQ(st.screen[4], " 42") << st.dump();
    EXPECT_EQ(st.str("last_message"), "RESTORED " + capitals(names[0]));
    EXPECT_NE(st.str("message"), offer);
    ASSERT_TRUE(t.find_window());
    ASSERT_TRUE(t.type(keys_for("PRINT 3\n")));
    EXPECT_TRUE(t.wait_for([](const Status& x) { return x.screen[7] == " 3"; }, &st)) << st.dump();
    EXPECT_EQ(t.child().stop(), 0) << t.err();
    EXPECT_EQ(kept().size(), 2u);
}

} // namespace

#endif // TALLIX_PROGRAM
