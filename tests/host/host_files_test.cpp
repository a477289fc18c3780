// The host's folders: where the configuration and the user's state (the
// machine kept for a resume) go by the desktop's base directory rules,
// whatever the environment holds; and the folder listing the file picker and
// a CLOAD of a name read (every entry but . and .., each told a folder or
// not, through links too; a folder that cannot be read told with its reason
// and no half listing).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host_files.h"

namespace fs = std::filesystem;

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

// A fresh folder of the test's own, gone afterwards.
struct TempFolder {
    TempFolder() : path(fs::temp_directory_path() / ("tallix-host-files-" + std::to_string(::getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    fs::path path;
};

TEST(HostFilesTest, AFolderIsListedWithWhatEachEntryIs)
{
    const TempFolder temp;
    const fs::path& dir = temp.path;
    fs::create_directories(dir / "games" / "deeper");
    std::ofstream(dir / "HELLO.VZ") << "x";
    std::ofstream(dir / ".hidden") << "x";
    std::ofstream(dir / "caf\xC3\xA9.vz") << "x";
    fs::create_directory_symlink(dir / "games", dir / "link-to-games");
    fs::create_symlink(dir / "nowhere", dir / "dangling.vz");

    const FolderListing listing = read_folder(dir.string());
    ASSERT_TRUE(listing.readable) << listing.problem;
    EXPECT_EQ(listing.problem, "");
    std::vector<std::string> folders, files;
    for (const FolderEntry& e : listing.entries) (e.folder ? folders : files).push_back(e.name);
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"games", "link-to-games"}));
    EXPECT_EQ(files, (std::vector<std::string>{".hidden", "HELLO.VZ", "caf\xC3\xA9.vz", "dangling.vz"}));

    // An empty folder is readable and lists nothing.
    const FolderListing empty = read_folder((dir / "games" / "deeper").string());
    EXPECT_TRUE(empty.readable);
    EXPECT_TRUE(empty.entries.empty());
}

TEST(HostFilesTest, AFolderThatCannotBeReadSaysWhy)
{
    const TempFolder temp;
    const fs::path& dir = temp.path;
    std::ofstream(dir / "HELLO.VZ") << "x";
    const std::string paths[] = {(dir / "gone").string(), (dir / "HELLO.VZ").string(), ""};
    for (const std::string& p : paths) {
        const FolderListing listing = read_folder(p);
        EXPECT_FALSE(listing.readable) << p;
        EXPECT_NE(listing.problem, "") << p;
        EXPECT_TRUE(listing.entries.empty()) << p;
    }
}

} // namespace
