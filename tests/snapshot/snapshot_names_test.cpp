// What snapshots are called and which one is found: named after the
// program, numbered from 1 without replacing anything, the newest in a folder
// the one written last, and only .vzs files taken for snapshots.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "snapshot_file.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Snapshots are named after the program, numbered from 1 without replacing
// anything, and the newest in a folder is the one written last.
TEST(SnapshotNamesTest, NumberedNamesAndTheNewest)
{
    EXPECT_EQ("TALLIX", snapshot_stem(""));
    EXPECT_EQ("HELLO", snapshot_stem("HELLO"));
    EXPECT_EQ("MY_GAME_2", snapshot_stem("MY GAME/2"));
    EXPECT_EQ("TRIFFIDS", snapshot_stem("TRIFFIDS        ")) << "a tape name's padding";
    EXPECT_EQ("A_B", snapshot_stem(" *A B! "));
    EXPECT_EQ("TALLIX", snapshot_stem("***"));
    const fs::path dir = temp_folder("names");
    const fs::path was = fs::current_path();
    fs::current_path(dir);
    EXPECT_EQ("", newest_snapshot_in_folder());
    EXPECT_EQ("TALLIX-1.vzs", next_snapshot_name("TALLIX"));
    write_bytes("TALLIX-1.vzs", {1});
    write_bytes("TALLIX-3.vzs", {3});
    write_bytes("notes.txt", {0});
    EXPECT_EQ("TALLIX-2.vzs", next_snapshot_name("TALLIX"));
    fs::last_write_time("TALLIX-1.vzs", fs::last_write_time("TALLIX-3.vzs") + std::chrono::seconds(5));
    EXPECT_EQ("TALLIX-1.vzs", newest_snapshot_in_folder());
    fs::create_directory("dir.vzs"); // a folder is never a snapshot
    fs::last_write_time("dir.vzs", fs::last_write_time("TALLIX-1.vzs") + std::chrono::seconds(5));
    EXPECT_EQ("TALLIX-1.vzs", newest_snapshot_in_folder());
    EXPECT_TRUE(file_is_snapshot("SAVED.VZS"));
    EXPECT_FALSE(file_is_snapshot("notes.txt"));
    fs::current_path(was);
    fs::remove_all(dir);
}

} // namespace
