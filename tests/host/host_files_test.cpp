// The host's folders: where the configuration goes by the desktop's base
// directory rules, whatever the environment holds.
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

TEST(HostFilesTest, ConfigFolderFollowsXdgConfigHomeThenHome)
{
    struct Case {
        std::optional<std::string> xdg, home;
        const char* folder;
    };
    const Case cases[] = {
        {"/tmp/cfg", "/home/u", "/tmp/cfg/tallix"},
        {std::nullopt, "/home/u", "/home/u/.config/tallix"},
        {"", "/home/u", "/home/u/.config/tallix"},              // empty: as if unset
        {"relative/cfg", "/home/u", "/home/u/.config/tallix"},  // relative: ignored
        {std::nullopt, "/", "/.config/tallix"},
        {"/tmp/cfg", std::nullopt, "/tmp/cfg/tallix"},
        {std::nullopt, std::nullopt, ""},                        // nowhere to keep anything
        {std::nullopt, "home", ""},
    };
    for (const Case& c : cases) {
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(host_config_folder(), c.folder) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

} // namespace
