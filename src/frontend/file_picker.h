// The open-file picker's model, without SDL: what F5 lists of a folder (its
// sub-folders, ".." to go up, and the files the machine can take: .vz
// programs, .wav tape recordings, .vzs snapshots and .dsk disk images, in any
// case of the extension), in what order, which line is selected and which
// lines are in view, what RETURN on the selected line means, and the page as
// the window draws it in the machine's own characters (overlay.h). Reading
// the folder is the host's (read_folder in host_files.h); the window hands
// the listing over and draws the page.
#pragma once
#include <string>
#include <vector>

#include "host_files.h"

// The page: as the help page, 64 columns of 32 rows. The first row names the
// folder, the second and the one before the last say when more lines lie
// above or below, the last names the keys; the rows between list the folder.
constexpr int picker_columns = 64;
constexpr int picker_rows = 32;
constexpr int picker_list_top = 2;
constexpr int picker_list_rows = picker_rows - 4;

// Whether the picker lists a file of this name: .vz, .wav, .vzs or .dsk, in
// any case.
bool picker_lists_file(const std::string& name);

// A name in the machine's characters, at most `width` of them: its UTF-8
// characters one by one, lower case as capitals, each character the machine
// has no glyph for (and each byte that is no UTF-8) as '?'; a longer name
// keeps its start and its end (the extension) around "...".
std::string picker_shown_name(const std::string& name, size_t width);

// One line of the list.
struct PickerItem {
    enum class Kind { up, folder, file };
    Kind kind = Kind::file;
    std::string name; // as the folder has it; ".." for up
};

// What RETURN on the selected line means: another folder to show (with the
// line to select in it: the folder just left, when going up), or a file to
// load as a drop loads it.
struct PickerChoice {
    enum class Kind { nothing, folder, file };
    Kind kind = Kind::nothing;
    std::string path;
    std::string select;
};

class FilePicker {
public:
    // Shows `folder` (a full path) as `listing` has it: ".." first unless it
    // is the root, then its sub-folders, then the files it lists, each group
    // by name without regard to case; names starting with '.' are hidden.
    // The line named `select` is selected when it is there, else the first.
    void show(const std::string& folder, const FolderListing& listing, const std::string& select = {});

    const std::string& folder() const { return folder_; }
    const std::vector<PickerItem>& items() const { return items_; }
    bool readable() const { return readable_; }
    // The selected line and the first line in view; -1 and 0 with no lines.
    int selected() const { return selected_; }
    int top() const { return top_; }
    // The selected line's name; empty with none.
    std::string selected_name() const;

    // Up and Down move by a line, PageUp and PageDown by a page (the view
    // moves with them), Home and End to the first and the last line.
    void move(int lines);
    void page(int pages);
    void home();
    void end();

    PickerChoice choose() const;

    // The page: picker_rows lines of at most picker_columns characters, and
    // the one the selected line is on (-1 with none), which the window
    // draws inverse.
    std::vector<std::string> page_lines() const;
    int selected_row() const;

private:
    void keep_in_view();

    std::string folder_;
    std::vector<PickerItem> items_;
    bool readable_ = false;
    std::string problem_;
    int selected_ = -1;
    int top_ = 0;
};
