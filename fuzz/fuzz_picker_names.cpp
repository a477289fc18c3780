// Fuzz target: a folder's names, as the file system hands them over (any
// bytes but '/' and 0, in no particular encoding), through the file picker
// and the lookup of a CLOAD's file. The first line is the name a CLOAD asks
// for, the others the folder's entries (a leading '/' makes one a folder);
// every byte then drives a key. Whatever the names, the page keeps to its
// 32 lines of at most 64 characters the machine can show, the selection
// stays in view, and the lookup finds only names the folder has.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "file_picker.h"
#include "fuzz_check.h"
#include "overlay.h"
#include "program_save.h"

namespace {

bool shows(const std::string& line)
{
    for (char c : line)
        if (c != '?' && overlay_code(c) == '?') return false;
    return true;
}

void check_page(const FilePicker& p)
{
    const int count = static_cast<int>(p.items().size());
    FUZZ_CHECK(p.selected() >= (count ? 0 : -1) && p.selected() < std::max(count, 1));
    FUZZ_CHECK(p.top() >= 0 && p.top() <= std::max(0, count - picker_list_rows));
    if (count) FUZZ_CHECK(p.selected() >= p.top() && p.selected() < p.top() + picker_list_rows);
    const std::vector<std::string> lines = p.page_lines();
    FUZZ_CHECK(lines.size() == static_cast<size_t>(picker_rows));
    for (const std::string& l : lines) FUZZ_CHECK(l.size() <= static_cast<size_t>(picker_columns) && shows(l));
    const int row = p.selected_row();
    if (count) FUZZ_CHECK(row >= picker_list_top && lines[static_cast<size_t>(row)].rfind("> ", 0) == 0);
    const PickerChoice c = p.choose();
    FUZZ_CHECK((c.kind == PickerChoice::Kind::nothing) == (count == 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') lines.emplace_back();
        else if (data[i] != 0) lines.back() += static_cast<char>(data[i]);
    }
    const std::string wanted = lines[0].substr(0, 17);
    FolderListing listing;
    listing.readable = (size & 1) == 0;
    if (!listing.readable) listing.problem = lines[0];
    std::vector<std::string> files;
    for (size_t i = 1; i < lines.size(); ++i) {
        FolderEntry e;
        e.folder = !lines[i].empty() && lines[i][0] == '/';
        e.name = lines[i].substr(e.folder ? 1 : 0);
        e.name.erase(std::remove(e.name.begin(), e.name.end(), '/'), e.name.end());
        if (e.name.empty()) continue;
        if (!e.folder) files.push_back(e.name);
        if (listing.readable) listing.entries.push_back(e);
    }

    for (const std::string& name : files)
        for (size_t width = 0; width <= 70; width += 7) {
            const std::string shown = picker_shown_name(name, width);
            FUZZ_CHECK(shown.size() <= width && shows(shown));
        }
    for (const std::string& found : saved_program_files(files, wanted.c_str()))
        FUZZ_CHECK(std::find(files.begin(), files.end(), found) != files.end());

    FilePicker p;
    p.show("/fuzz/" + wanted, listing, lines.size() > 2 ? lines[2] : std::string());
    check_page(p);
    for (size_t i = 0; i < size && i < 256; ++i) {
        switch (data[i] % 6) {
        case 0: p.move(-1); break;
        case 1: p.move(1); break;
        case 2: p.page(-1); break;
        case 3: p.page(1); break;
        case 4: p.home(); break;
        default: p.end(); break;
        }
        check_page(p);
    }
    return 0;
}
