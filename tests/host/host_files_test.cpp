// The host's file services that the other tests do not reach through the
// session: the folder the user's state is kept in, from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host_files.h"

namespace {

// Sets (or, with nullopt, unsets) a variable for the test's time, and puts
// back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* was = std::getenv(name)) was_ = was;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (was_) setenv(name_, was_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> was_;
};

TEST(HostFilesTest, StateFolderIsXdgStateHomeElseTheHomesLocalState)
{
    struct Case {
        std::optional<std::string> state, home;
        const char* folder;
    };
    const Case cases[] = {
        {"/srv/state", "/home/u", "/srv/state/tallix"},
        {std::nullopt, "/home/u", "/home/u/.local/state/tallix"},
        {"", "/home/u", "/home/u/.local/state/tallix"},
        {"relative/state", "/home/u", "/home/u/.local/state/tallix"}, // not to be used
        {"/srv/state", std::nullopt, "/srv/state/tallix"},
        {std::nullopt, std::nullopt, ""},
        {"relative", "", ""},
    };
    for (const Case& c : cases) {
        const ScopedEnv state("XDG_STATE_HOME", c.state);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(c.folder, host_state_folder()) << c.state.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

} // namespace
