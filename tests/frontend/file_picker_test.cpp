// The file picker's model: what it lists of a folder and in what order, the
// selection and the view under the keys, what RETURN means, and its page in
// the machine's characters (names it cannot show, names too long).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_picker.h"
#include "overlay.h"

namespace {

FolderListing listing(const std::vector<FolderEntry>& entries)
{
    FolderListing l;
    l.readable = true;
    l.entries = entries;
    return l;
}

std::vector<std::string> names(const FilePicker& p)
{
    std::vector<std::string> n;
    for (const PickerItem& i : p.items()) n.push_back(i.name);
    return n;
}

// A folder of `n` programs, P000.VZ to P(n-1).VZ.
FolderListing programs(int n)
{
    std::vector<FolderEntry> e;
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%03d.VZ", i);
        e.push_back({name, false});
    }
    return listing(e);
}

TEST(FilePickerTest, ListsFoldersThenTheMachinesFilesByName)
{
    FilePicker p;
    p.show("/home/u/games", listing({{"zork.vz", false},     {"Basic", true},       {"notes.txt", false},
                                     {"Alpha.WAV", false},   {"b.vzs", false},      {".hidden.vz", false},
                                     {".config", true},      {"apple", true},       {"DISK.Dsk", false},
                                     {"game.vz.bak", false}, {"tape.wav", true},    {"a.vz", false},
                                     {"A.VZ", false},        {"vz", false},         {".vz", false}}));
    EXPECT_EQ(p.folder(), "/home/u/games");
    EXPECT_TRUE(p.readable());
    // "..", the folders (a folder named like a file is a folder), then the
    // files, each group without regard to case (and by exact name when
    // only case differs); hidden names and other files are left out.
    EXPECT_EQ(names(p), (std::vector<std::string>{"..", "apple", "Basic", "tape.wav", "A.VZ", "a.vz", "Alpha.WAV",
                                                  "b.vzs", "DISK.Dsk", "zork.vz"}));
    EXPECT_EQ(p.items()[0].kind, PickerItem::Kind::up);
    EXPECT_EQ(p.items()[3].kind, PickerItem::Kind::folder);
    EXPECT_EQ(p.items()[4].kind, PickerItem::Kind::file);
    EXPECT_EQ(p.selected(), 0);

    // A line asked for by name is selected; a name not there leaves the first.
    p.show("/home/u/games/", listing({{"x.vz", false}, {"y.vz", false}}), "y.vz");
    EXPECT_EQ(p.folder(), "/home/u/games");
    EXPECT_EQ(p.selected_name(), "y.vz");
    p.show("/home/u/games", listing({{"x.vz", false}}), "gone.vz");
    EXPECT_EQ(p.selected_name(), "..");

    // The root has nothing above it.
    p.show("/", listing({{"tmp", true}}));
    EXPECT_EQ(names(p), (std::vector<std::string>{"tmp"}));
    p.show("/", listing({}));
    EXPECT_TRUE(p.items().empty());
    EXPECT_EQ(p.selected(), -1);
    EXPECT_EQ(p.choose().kind, PickerChoice::Kind::nothing);
    p.move(1);
    p.end();
    EXPECT_EQ(p.selected(), -1);
    EXPECT_EQ(p.selected_row(), -1);
}

TEST(FilePickerTest, ReturnOpensFoldersGoesUpAndLoadsFiles)
{
    FilePicker p;
    p.show("/home/u/games", listing({{"old", true}, {"pong.vz", false}}));
    struct Case {
        int line;
        PickerChoice::Kind kind;
        const char* path;
        const char* select;
    };
    const Case cases[] = {
        {0, PickerChoice::Kind::folder, "/home/u", "games"}, // up, back on the folder left
        {1, PickerChoice::Kind::folder, "/home/u/games/old", ""},
        {2, PickerChoice::Kind::file, "/home/u/games/pong.vz", ""},
    };
    for (const Case& c : cases) {
        p.home();
        p.move(c.line);
        const PickerChoice choice = p.choose();
        EXPECT_EQ(choice.kind, c.kind) << c.line;
        EXPECT_EQ(choice.path, c.path) << c.line;
        EXPECT_EQ(choice.select, c.select) << c.line;
    }
    p.show("/home", listing({}));
    EXPECT_EQ(p.choose().path, "/");
    p.show("/", listing({{"home", true}}));
    EXPECT_EQ(p.choose().path, "/home");
}

// The selection moves by lines and pages and stops at either end; the view
// follows it, a page of lines at a time for PageUp and PageDown, and the
// page says when lines lie above or below the view.
TEST(FilePickerTest, KeysMoveTheSelectionAndTheViewFollows)
{
    FilePicker p;
    p.show("/g", programs(100)); // with "..": 101 lines
    const int last = 100, rows = picker_list_rows;
    struct Step {
        const char* key;
        int selected, top;
    };
    const Step steps[] = {
        {"up", 0, 0},                      // stops at the first line
        {"down", 1, 0},
        {"pgdn", 1 + rows, rows},          // view and selection a page on
        {"up", rows, rows},
        {"up", rows - 1, rows - 1},        // the view follows a line at a time
        {"pgup", 0, 0},                    // stopped by the start: the first line
        {"end", last, last - rows + 1},
        {"pgdn", last, last - rows + 1},   // stops at the last line
        {"down", last, last - rows + 1},
        {"pgup", last - rows, last - 2 * rows + 1},
        {"home", 0, 0},
    };
    for (const Step& s : steps) {
        const std::string k = s.key;
        if (k == "up") p.move(-1);
        else if (k == "down") p.move(1);
        else if (k == "pgdn") p.page(1);
        else if (k == "pgup") p.page(-1);
        else if (k == "home") p.home();
        else if (k == "end") p.end();
        EXPECT_EQ(p.selected(), s.selected) << k;
        EXPECT_EQ(p.top(), s.top) << k;
        EXPECT_EQ(p.selected_row(), picker_list_top + s.selected - s.top) << k;
        const std::vector<std::string> page = p.page_lines();
        EXPECT_EQ(page[static_cast<size_t>(p.selected_row())].substr(0, 2), "> ") << k;
        EXPECT_EQ(page[1] == "  (MORE ABOVE)", s.top > 0) << k;
        EXPECT_EQ(page[picker_rows - 2] == "  (MORE BELOW)", s.top + rows <= last) << k;
    }
    // A short folder fits the page: the view never moves.
    p.show("/g", programs(5));
    p.end();
    p.page(1);
    EXPECT_EQ(p.selected(), 5);
    EXPECT_EQ(p.top(), 0);
}

TEST(FilePickerTest, NamesAreShownInTheMachinesCharactersAndCutToFit)
{
    struct Case {
        const char* name;
        size_t width;
        const char* shown;
    };
    const Case cases[] = {
        {"pong.vz", 62, "PONG.VZ"},
        {"my_game^2.vz", 62, "MY_GAME^2.VZ"},         // the machine's arrows stand for _ and ^
        {"caf\xC3\xA9.vz", 62, "CAF?.VZ"},            // one substitute for each character
        {"\xE2\x82\xAC\xF0\x9F\x98\x80.vz", 62, "??.VZ"},
        {"bad\xFF\xC3.vz", 62, "BAD??.VZ"},           // a byte that is no UTF-8: one each
        {"\xED\xA0\x80.vz", 62, "???.VZ"},            // a surrogate is no character
        {"{x}|~`.wav", 62, "?X????.WAV"},
        {"tab\there.vz", 62, "TAB?HERE.VZ"},
        {"abcdefghijklmnopqrstuvwxyz.vz", 20, "ABCDEFGHIJKL...YZ.VZ"}, // start and end around the mark
        {"abcdefghij.vz", 13, "ABCDEFGHIJ.VZ"},       // just fits
    };
    for (const Case& c : cases) {
        const std::string shown = picker_shown_name(c.name, c.width);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_LE(shown.size(), c.width) << c.name;
    }
}

// Every line fits the page in characters the machine has; a long folder
// keeps its end, a long name its start and its end; a folder that cannot be
// read says so and still offers the way up; an empty one says what is
// missing.
TEST(FilePickerTest, ThePageFitsAndSaysWhyItIsEmpty)
{
    const std::string deep = "/home/u/" + std::string(80, 'd') + "/games";
    const std::string longname = std::string(70, 'n') + "_PART_2.VZ";
    FilePicker p;
    p.show(deep, listing({{longname, false}, {std::string(70, 'f'), true}}));
    std::vector<std::string> page = p.page_lines();
    ASSERT_EQ(page.size(), static_cast<size_t>(picker_rows));
    for (const std::string& line : page) {
        EXPECT_LE(line.size(), static_cast<size_t>(picker_columns)) << line;
        for (char c : line) EXPECT_NE(overlay_code(c) == '?', c != '?') << line;
    }
    EXPECT_EQ(page[0].rfind("OPEN A FILE IN ...", 0), 0u) << page[0];
    EXPECT_EQ(page[0].substr(page[0].size() - 6), "/GAMES") << page[0];
    EXPECT_EQ(page[picker_list_top + 1].back(), '/');
    EXPECT_EQ(page[picker_list_top + 2].substr(page[picker_list_top + 2].size() - 10), "_PART_2.VZ");
    EXPECT_NE(page[picker_list_top + 2].find("..."), std::string::npos);
    EXPECT_EQ(page[picker_rows - 1].find("RETURN"), page[picker_rows - 1].find("RETURN OPENS"));

    FolderListing locked;
    locked.problem = "Permission denied";
    p.show("/root/secret", locked);
    EXPECT_FALSE(p.readable());
    EXPECT_EQ(names(p), (std::vector<std::string>{".."}));
    page = p.page_lines();
    EXPECT_EQ(page[picker_list_top], "> ../");
    EXPECT_EQ(page[picker_list_top + 1], "  THIS FOLDER CANNOT BE READ: PERMISSION DENIED");
    EXPECT_EQ(p.choose().path, "/root");

    p.show("/tmp/empty", listing({{"notes.txt", false}}));
    EXPECT_EQ(p.page_lines()[picker_list_top + 1], "  NO FOLDERS, NOR .VZ, .WAV, .VZS OR .DSK FILES HERE");
}

} // namespace
