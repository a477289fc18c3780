// The open-file picker's model: a folder's listing sorted and filtered into
// lines, the selection and the view moved by the keys, the line's meaning,
// and the page in the machine's characters.
#include "file_picker.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "overlay.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* listed_extensions[] = {".vz", ".wav", ".vzs", ".dsk"};
constexpr const char* keys_line = "UP, DOWN, PGUP, PGDN, HOME, END;  RETURN OPENS;  ESCAPE CLOSES";
static_assert(std::char_traits<char>::length(keys_line) <= picker_columns);
constexpr const char* cut_mark = "...";
constexpr size_t cut_mark_size = 3;

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The bytes of one UTF-8 character starting at `s[at]`: 0 when they are no
// well-formed character (a stray continuation byte, a sequence cut short,
// an overlong form, a surrogate, past U+10FFFF).
size_t utf8_length(const std::string& s, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    size_t n = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + n > s.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < n; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return n;
}

// A text in the machine's characters, one for each character of the UTF-8
// text: capitals for lower case, '?' for what it cannot show.
std::string machine_text(const std::string& text)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (static_cast<unsigned char>(c) < 0x80) {
            const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            out += c == '?' || overlay_code(upper) != '?' ? upper : '?';
            ++at;
            continue;
        }
        const size_t n = utf8_length(text, at);
        out += '?';
        at += n ? n : 1;
    }
    return out;
}

// A text cut to `width` characters keeping its end, as a path is: "..." and
// its last part.
std::string keep_end(const std::string& text, size_t width)
{
    if (text.size() <= width) return text;
    if (width <= cut_mark_size) return text.substr(text.size() - width);
    return cut_mark + text.substr(text.size() - (width - cut_mark_size));
}

bool by_name(const PickerItem& a, const PickerItem& b)
{
    const std::string la = lower(a.name), lb = lower(b.name);
    return la != lb ? la < lb : a.name < b.name;
}

} // namespace

bool picker_lists_file(const std::string& name)
{
    const std::string l = lower(name);
    for (const char* e : listed_extensions) {
        const std::string ext = e;
        if (l.size() > ext.size() && l.compare(l.size() - ext.size(), ext.size(), ext) == 0) return true;
    }
    return false;
}

std::string picker_shown_name(const std::string& name, size_t width)
{
    const std::string text = machine_text(name);
    if (text.size() <= width) return text;
    if (width <= cut_mark_size) return text.substr(0, width);
    // A third of the room for the end, which holds the extension and, in
    // names that differ only there, the number of a part or a version.
    const size_t tail = (width - cut_mark_size) / 3;
    const size_t head = width - cut_mark_size - tail;
    return text.substr(0, head) + cut_mark + text.substr(text.size() - tail);
}

void FilePicker::show(const std::string& folder, const FolderListing& listing, const std::string& select)
{
    fs::path path = fs::path(folder).lexically_normal();
    if (path.has_relative_path() && !path.has_filename()) path = path.parent_path(); // "/a/b/" is "/a/b"
    folder_ = path.string();
    readable_ = listing.readable;
    problem_ = listing.problem;
    items_.clear();
    if (path.has_relative_path()) items_.push_back({PickerItem::Kind::up, ".."});
    std::vector<PickerItem> folders, files;
    for (const FolderEntry& e : listing.entries) {
        if (e.name.empty() || e.name[0] == '.') continue;
        if (e.folder) folders.push_back({PickerItem::Kind::folder, e.name});
        else if (picker_lists_file(e.name)) files.push_back({PickerItem::Kind::file, e.name});
    }
    std::sort(folders.begin(), folders.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    items_.insert(items_.end(), folders.begin(), folders.end());
    items_.insert(items_.end(), files.begin(), files.end());
    selected_ = items_.empty() ? -1 : 0;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!select.empty() && items_[i].name == select) selected_ = static_cast<int>(i);
    top_ = 0;
    keep_in_view();
}

std::string FilePicker::selected_name() const
{
    return selected_ < 0 ? std::string() : items_[static_cast<size_t>(selected_)].name;
}

void FilePicker::keep_in_view()
{
    const int count = static_cast<int>(items_.size());
    if (selected_ >= count) selected_ = count - 1;
    if (selected_ < 0) selected_ = count > 0 ? 0 : -1;
    if (selected_ >= 0 && selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + picker_list_rows) top_ = selected_ - picker_list_rows + 1;
    top_ = std::clamp(top_, 0, std::max(0, count - picker_list_rows));
}

void FilePicker::move(int lines)
{
    if (items_.empty()) return;
    selected_ = std::clamp(selected_ + lines, 0, static_cast<int>(items_.size()) - 1);
    keep_in_view();
}

void FilePicker::page(int pages)
{
    if (items_.empty()) return;
    // The view turns by a page and the selection with it, keeping its row,
    // until the list's end stops the view; then the selection goes on to
    // the first or the last line.
    const int count = static_cast<int>(items_.size());
    const int by = pages * picker_list_rows;
    top_ = std::clamp(top_ + by, 0, std::max(0, count - picker_list_rows));
    selected_ = std::clamp(selected_ + by, 0, count - 1);
    keep_in_view();
}

void FilePicker::home()
{
    if (items_.empty()) return;
    selected_ = 0;
    keep_in_view();
}

void FilePicker::end()
{
    if (items_.empty()) return;
    selected_ = static_cast<int>(items_.size()) - 1;
    keep_in_view();
}

PickerChoice FilePicker::choose() const
{
    PickerChoice c;
    if (selected_ < 0) return c;
    const PickerItem& item = items_[static_cast<size_t>(selected_)];
    const fs::path here(folder_);
    switch (item.kind) {
    case PickerItem::Kind::up:
        c.kind = PickerChoice::Kind::folder;
        c.path = here.parent_path().string();
        c.select = here.filename().string();
        break;
    case PickerItem::Kind::folder:
        c.kind = PickerChoice::Kind::folder;
        c.path = (here / item.name).string();
        break;
    case PickerItem::Kind::file:
        c.kind = PickerChoice::Kind::file;
        c.path = (here / item.name).string();
        break;
    }
    return c;
}

std::vector<std::string> FilePicker::page_lines() const
{
    std::vector<std::string> lines(picker_rows);
    const std::string title = "OPEN A FILE IN ";
    lines[0] = title + keep_end(machine_text(folder_), picker_columns - title.size());
    // Each line: two columns for the selection's mark, then the name; a
    // folder's ends in '/'.
    constexpr size_t name_width = picker_columns - 2;
    const int count = static_cast<int>(items_.size());
    int row = picker_list_top;
    for (int i = top_; i < count && i < top_ + picker_list_rows; ++i, ++row) {
        const PickerItem& item = items_[static_cast<size_t>(i)];
        std::string text;
        if (item.kind == PickerItem::Kind::up) text = "../";
        else if (item.kind == PickerItem::Kind::folder) text = picker_shown_name(item.name, name_width - 1) + "/";
        else text = picker_shown_name(item.name, name_width);
        lines[static_cast<size_t>(row)] = (i == selected_ ? "> " : "  ") + text;
    }
    // Below the lines, why there are no more of them.
    std::string why;
    if (!readable_) why = "THIS FOLDER CANNOT BE READ: " + machine_text(problem_);
    else if (std::none_of(items_.begin(), items_.end(),
                          [](const PickerItem& it) { return it.kind != PickerItem::Kind::up; }))
        why = "NO FOLDERS, NOR .VZ, .WAV, .VZS OR .DSK FILES HERE";
    if (!why.empty() && row < picker_list_top + picker_list_rows)
        lines[static_cast<size_t>(row)] = "  " + why.substr(0, name_width);
    if (top_ > 0) lines[1] = "  (MORE ABOVE)";
    if (top_ + picker_list_rows < count) lines[picker_rows - 2] = "  (MORE BELOW)";
    lines[picker_rows - 1] = keys_line;
    return lines;
}

int FilePicker::selected_row() const { return selected_ < 0 ? -1 : picker_list_top + selected_ - top_; }
