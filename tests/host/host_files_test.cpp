// The host's folder listing, which the file picker and a CLOAD of a name read:
// every entry but . and .., each told a folder or not (through links too), a
// folder that cannot be read told with its reason and no half listing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_files.h"

namespace fs = std::filesystem;

namespace {

class HostFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tallix-host-files-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(HostFilesTest, AFolderIsListedWithWhatEachEntryIs)
{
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

TEST_F(HostFilesTest, AFolderThatCannotBeReadSaysWhy)
{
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
