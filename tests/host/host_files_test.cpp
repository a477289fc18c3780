// The host's file services that the other tests do not reach through the
// session: the folder the user's state is kept in, from the environment; the
// folder listing the file picker and a CLOAD of a name read (every entry but
// . and .., each told a folder or not, through links too; a folder that
// cannot be read told with its reason and no half listing).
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
