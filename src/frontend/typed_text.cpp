// Text to type, converted once for the paste and the runner alike, and the
// words about what the machine will not get of it: characters without a key
// are left out (the machine has no lower case and few symbols), and the line
// editor stops taking characters at the 64th of a line, so a longer line is
// entered cut short.
#include "typed_text.h"

#include <vector>

#include "wchar2char.h"

namespace {

// The lines of `text` longer than the editor takes: the first one, and how
// many more there are.
struct LongLines {
    std::string_view first;
    size_t others = 0;
};

LongLines long_lines(std::string_view text)
{
    LongLines found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end - start > editor_line_max) {
            if (found.first.empty()) found.first = text.substr(start, end - start);
            else ++found.others;
        }
        start = end + 1;
    }
    return found;
}

void tell_long_lines(const LongLines& lines, TypedBy by, Outcome& o)
{
    if (lines.first.empty()) return;
    std::string band = "LINE " + line_name(lines.first, 8) + " TOO LONG: CUT AT " + std::to_string(editor_line_max);
    std::string line = std::string(by == TypedBy::paste ? "pasted" : "typed") + " line " +
                       line_name(lines.first, 16) + " is " + std::to_string(lines.first.size()) +
                       " characters long; the machine's editor takes " + std::to_string(editor_line_max) +
                       ", so it was cut";
    if (lines.others != 0) {
        band += " (AND " + std::to_string(lines.others) + " MORE)";
        line += lines.others == 1 ? "; so was 1 more line" : "; so were " + std::to_string(lines.others) + " more lines";
    }
    o.note(std::move(band), std::move(line));
}

} // namespace

std::string line_name(std::string_view line, size_t shown)
{
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits != 0) return std::string(line.substr(0, digits));
    if (line.size() <= shown) return "\"" + std::string(line) + "\"";
    return "\"" + std::string(line.substr(0, shown)) + "...\"";
}

Outcome typed_text(std::string_view utf8, TypedBy by, size_t capacity, std::string& text)
{
    const bool paste = by == TypedBy::paste;
    text.assign(capacity, '\0');
    size_t length = 0;
    std::vector<DroppedChar> dropped;
    const TextResult r = utf8_to_machine(utf8.data(), utf8.size(), text.data(), capacity, length, &dropped);
    text.resize(length);
    if (r == TextResult::too_long) {
        const std::string most = std::to_string(capacity - 1);
        if (paste)
            return Outcome::refused("PASTE REFUSED: OVER " + most + " CHARACTERS",
                                    "paste refused: the clipboard text is longer than " + most + " characters");
        return Outcome::refused("TEXT REFUSED: OVER " + most + " CHARACTERS",
                                "--type: the text is too long (at most " + most + " characters)");
    }
    Outcome o;
    // Characters the machine has no key for, one line for each kind; the
    // band sums them up.
    for (size_t i = 0; i < dropped.size(); ++i) {
        std::string band;
        if (i + 1 == dropped.size())
            band = std::to_string(dropped.size()) + (dropped.size() == 1 ? " KIND" : " KINDS") +
                   " OF CHARACTER NOT TYPED: NO KEY FOR THEM";
        o.note(std::move(band), dropped_char_line(dropped[i], paste ? "the paste" : "the typed text"));
    }
    tell_long_lines(long_lines(text), by, o);
    return o;
}
