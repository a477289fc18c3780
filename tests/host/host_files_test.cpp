// The host's folders: where the configuration and the user's state (the
// machine kept for a resume) go by the desktop's base directory rules,
// whatever the environment holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host_files.h"

namespace {

// Sets or unsets a variable for the test, and puts it back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(HostFilesTest, FoldersFollowTheirXdgVariableThenHome)
{
    struct Case {
        const char* variable;
        std::string (*folder_of)();
        std::optional<std::string> xdg, home;
        const char* folder;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME", host_config_folder, "/tmp/cfg", "/home/u", "/tmp/cfg/tallix"},
        {"XDG_CONFIG_HOME", host_config_folder, std::nullopt, "/home/u", "/home/u/.config/tallix"},
        {"XDG_CONFIG_HOME", host_config_folder, "", "/home/u", "/home/u/.config/tallix"}, // empty: as if unset
        {"XDG_CONFIG_HOME", host_config_folder, "relative/cfg", "/home/u", "/home/u/.config/tallix"}, // ignored
        {"XDG_CONFIG_HOME", host_config_folder, std::nullopt, "/", "/.config/tallix"},
        {"XDG_CONFIG_HOME", host_config_folder, "/tmp/cfg", std::nullopt, "/tmp/cfg/tallix"},
        {"XDG_CONFIG_HOME", host_config_folder, std::nullopt, std::nullopt, ""}, // nowhere to keep anything
        {"XDG_CONFIG_HOME", host_config_folder, std::nullopt, "home", ""},
        {"XDG_STATE_HOME", host_state_folder, "/srv/state", "/home/u", "/srv/state/tallix"},
        {"XDG_STATE_HOME", host_state_folder, std::nullopt, "/home/u", "/home/u/.local/state/tallix"},
        {"XDG_STATE_HOME", host_state_folder, "", "/home/u", "/home/u/.local/state/tallix"},
        {"XDG_STATE_HOME", host_state_folder, "relative/state", "/home/u", "/home/u/.local/state/tallix"},
        {"XDG_STATE_HOME", host_state_folder, "/srv/state", std::nullopt, "/srv/state/tallix"},
        {"XDG_STATE_HOME", host_state_folder, std::nullopt, std::nullopt, ""},
        {"XDG_STATE_HOME", host_state_folder, "relative", "", ""},
    };
    for (const Case& c : cases) {
        const ScopedEnv xdg(c.variable, c.xdg), home("HOME", c.home);
        EXPECT_EQ(c.folder_of(), c.folder)
            << c.variable << "=" << c.xdg.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
    }
}

} // namespace
