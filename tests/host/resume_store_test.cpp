// The kept snapshots' names and folder: the names made and read back (and
// every other name left alone), the stamp a new one gets so that it is the
// newest whatever the clock did, and the folder made, searched and cut back
// to the last five, with files of other names never touched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resume_store.h"

namespace fs = std::filesystem;

namespace {

class ResumeStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tallix-resume-store-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }
    fs::path dir;
};

TEST_F(ResumeStoreTest, NamesReadBackAndEveryOtherNameIsRefused)
{
    std::tm leap{};
    leap.tm_year = 2024 - 1900;
    leap.tm_mon = 1;
    leap.tm_mday = 29;
    leap.tm_hour = 23;
    leap.tm_min = 59;
    leap.tm_sec = 7;
    const ResumeStamp at = resume_stamp_at(leap);
    EXPECT_EQ("20240229-235907", at.when);
    EXPECT_EQ(1, at.number);
    EXPECT_EQ("resume-20240229-235907.vzs", resume_name(at));
    EXPECT_EQ("resume-20240229-235907-12.vzs", resume_name({at.when, 12}));

    struct Named {
        const char* name;
        bool ours;
        int number;
    };
    const Named names[] = {
        {"resume-20240229-235907.vzs", true, 1},
        {"resume-20240229-235907-2.vzs", true, 2},
        {"resume-20240229-235907-999999999.vzs", true, 999999999},
        {"resume-20240229-235907-1.vzs", false, 0},   // the first of a second has no number
        {"resume-20240229-235907-02.vzs", false, 0},  // nor a leading zero
        {"resume-20240229-235907-.vzs", false, 0},
        {"resume-20240229-235907-x.vzs", false, 0},
        {"resume-20240229-235907-9999999999.vzs", false, 0}, // too long to be a number
        {"resume-20240229-2359070.vzs", false, 0},
        {"resume-2024029-235907.vzs", false, 0},
        {"resume-20240229_235907.vzs", false, 0},
        {"resume-2024O229-235907.vzs", false, 0},
        {"Resume-20240229-235907.vzs", false, 0},
        {"resume-20240229-235907.VZS", false, 0},
        {"resume-20240229-235907.vzs.tmp", false, 0}, // a write under way
        {"resume-.vzs", false, 0},
        {"TALLIX-1.vzs", false, 0},
        {"", false, 0},
    };
    for (const Named& n : names) {
        ResumeStamp stamp;
        ASSERT_EQ(n.ours, resume_stamp_of(n.name, stamp)) << n.name;
        if (!n.ours) continue;
        EXPECT_EQ(n.number, stamp.number) << n.name;
        EXPECT_EQ(n.name, resume_name(stamp));
    }
    // Stamps order as the snapshots were kept: by time, then number.
    std::vector<ResumeStamp> stamps = {{"20240301-000000", 1}, {"20240229-235907", 10}, {"20240229-235907", 2},
                                       {"20240229-235907", 1}, {"20231231-235959", 3}};
    std::sort(stamps.begin(), stamps.end());
    std::vector<std::string> sorted;
    for (const ResumeStamp& s : stamps) sorted.push_back(resume_name(s));
    EXPECT_EQ((std::vector<std::string>{"resume-20231231-235959-3.vzs", "resume-20240229-235907.vzs",
                                        "resume-20240229-235907-2.vzs", "resume-20240229-235907-10.vzs",
                                        "resume-20240301-000000.vzs"}),
              sorted);
}

TEST_F(ResumeStoreTest, NextStampIsTheNewestWhateverTheClockDid)
{
    const ResumeStamp now{"20240510-120000", 1};
    struct Case {
        const char* what;
        std::vector<ResumeStamp> kept;
        ResumeStamp next;
    };
    const Case cases[] = {
        {"none kept", {}, now},
        {"all older", {{"20240509-080000", 1}, {"20240510-115959", 4}}, now},
        {"one this second", {{"20240509-080000", 1}, {"20240510-120000", 1}}, {"20240510-120000", 2}},
        {"three this second", {{"20240510-120000", 2}, {"20240510-120000", 3}}, {"20240510-120000", 4}},
        {"clock put back", {{"20240511-090000", 1}}, {"20240511-090000", 2}},
    };
    for (const Case& c : cases) {
        const ResumeStamp next = next_resume_stamp(now, c.kept);
        EXPECT_EQ(c.next, next) << c.what << ": " << resume_name(next);
        if (!c.kept.empty()) {
            EXPECT_LT(c.kept.back(), next) << c.what;
        }
    }
}

// The folder is made for the first one; seven kept in one second are cut
// back to the newest five, and the newest is the last kept; files of other
// names beside them, and a folder named as ours, stay as they were.
TEST_F(ResumeStoreTest, KeepsTheNewestFiveOfItsOwnAndNothingElse)
{
    const std::string folder = (dir / "state" / "tallix").string();
    EXPECT_EQ("", newest_resume_snapshot(folder));
    EXPECT_TRUE(kept_resume_snapshots(folder).empty());
    EXPECT_EQ("no machine kept to resume in " + folder, nothing_to_resume_reason(folder));

    const ResumeStamp now{"20240510-120000", 1};
    std::string error;
    const std::string first = next_resume_path(folder, now, error);
    ASSERT_EQ(folder + "/resume-20240510-120000.vzs", first) << error;
    EXPECT_TRUE(fs::is_directory(folder));
    const std::vector<std::string> others = {"mine.vzs", "resume-20240510-120000-1.vzs", "resume-old.vzs",
                                             "resume-20000101-000000.vzs.tmp", "notes.txt"};
    for (const std::string& name : others) touch(fs::path(folder) / name);
    fs::create_directory(fs::path(folder) / "resume-19990101-000000.vzs");

    touch(first);
    for (int i = 2; i <= 7; ++i) {
        const std::string path = next_resume_path(folder, now, error);
        EXPECT_EQ(folder + "/resume-20240510-120000-" + std::to_string(i) + ".vzs", path) << error;
        touch(path);
        EXPECT_EQ(path, newest_resume_snapshot(folder));
    }
    EXPECT_EQ(7u, kept_resume_snapshots(folder).size());
    prune_resume_snapshots(folder);
    EXPECT_EQ((std::vector<std::string>{"resume-20240510-120000-3.vzs", "resume-20240510-120000-4.vzs",
                                        "resume-20240510-120000-5.vzs", "resume-20240510-120000-6.vzs",
                                        "resume-20240510-120000-7.vzs"}),
              kept_resume_snapshots(folder));
    EXPECT_EQ(folder + "/resume-20240510-120000-7.vzs", newest_resume_snapshot(folder));
    for (const std::string& name : others) EXPECT_TRUE(fs::exists(fs::path(folder) / name)) << name;
    EXPECT_TRUE(fs::is_directory(fs::path(folder) / "resume-19990101-000000.vzs"));
    // Five or fewer: nothing goes.
    prune_resume_snapshots(folder);
    EXPECT_EQ(5u, kept_resume_snapshots(folder).size());
}

// No folder at all (no home), or one that cannot be made: no path, and one
// line saying why.
TEST_F(ResumeStoreTest, NoPathWhereNoFolderCanBe)
{
    touch(dir / "file");
    const std::string under_a_file = (dir / "file" / "tallix").string();
    std::string error;
    EXPECT_EQ("", next_resume_path(under_a_file, {"20240510-120000", 1}, error));
    EXPECT_EQ(0u, error.rfind("cannot make the folder " + under_a_file + ": ", 0)) << error;
    EXPECT_EQ("", newest_resume_snapshot(under_a_file));

    error.clear();
    EXPECT_EQ("", next_resume_path("", {"20240510-120000", 1}, error));
    EXPECT_EQ("no folder to keep the machine in: neither XDG_STATE_HOME nor HOME is set", error);
    EXPECT_EQ("", newest_resume_snapshot(""));
}

} // namespace
