// The picture's place in the window, and text drawn in the machine's own
// characters for the message band and the help page.
#include "overlay.h"

#include <algorithm>
#include <cstddef>

// An area with no width or height gives an all-zero rectangle, so a caller can get w and h of 0
// only from such input.
PictureRect picture_rect(int width, int height, bool stretch)
{
    PictureRect r;
    if (width <= 0 || height <= 0) return r;
    if (stretch) {
        r.w = width;
        r.h = height;
        return r;
    }
    // The largest 4:3 rectangle the area holds.
    int w = width, h = height;
    // Cross-multiplied in 64 bits, so neither rounding nor overflow can tip the choice of limiting
    // side: 1920x1080 gives 5760 > 4320, so height limits and w becomes 1440.
    if (int64_t{width} * 3 > int64_t{height} * 4) w = height * 4 / 3;
    else h = width * 3 / 4;
    const int k = std::min(width / 256, height / 192);
    // 800x600 allows k = 3, and 768x576 covers about 92% of it, so the whole multiple wins;
    // 1920x1080 allows k = 5, but 1280x960 covers only 79% of 1440x1080 and is passed over.
    if (k >= 1 && double(256 * k) * (192 * k) >= picture_whole_share * double(w) * h) {
        w = 256 * k;
        h = 192 * k;
        r.whole = true;
    }
    // The division can round a side down to 0, as for a 1x1 area.
    r.w = std::max(w, 1);
    r.h = std::max(h, 1);
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

uint8_t overlay_code(char c)
{
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Codes 0x00-0x1F show @, A-Z, [ \ ] and two arrows; 0x20-0x3F space to ?.
    // The arrows stand where ASCII has ^ and _, which the machine shows as
    // its up and left arrows.
    if (c >= 0x40 && c <= 0x5F) return static_cast<uint8_t>(c - 0x40);
    if (c >= 0x20 && c <= 0x3F) return static_cast<uint8_t>(c);
    return '?';
}

std::vector<std::string> wrap_text(const std::string& text, int columns, int max_lines)
{
    std::vector<std::string> lines;
    if (columns <= 0 || max_lines <= 0) return lines;
    const size_t width = static_cast<size_t>(columns);
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size()) break;
        size_t end = std::min(text.size(), at + width);
        // A space just past the limit means the last word fits exactly, so no break is sought.
        if (end < text.size() && text[end] != ' ') {
            // Break at the last space of the line when it has one.
            const size_t space = text.rfind(' ', end);
            // A word longer than the line has no space after `at` and is cut at the full width;
            // either way `end` passes `at`, so the loop advances.
            if (space != std::string::npos && space > at) end = space;
        }
        std::string line = text.substr(at, end - at);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        at = end;
        // Trailing spaces alone do not count as text left over.
        if (static_cast<int>(lines.size()) == max_lines - 1 && text.find_first_not_of(' ', at) != std::string::npos) {
            // No room for the rest: the last line says that something is cut.
            if (line.size() + 3 > width) line.resize(width - 3);
            line += "...";
            lines.push_back(line);
            break;
        }
        lines.push_back(line);
    }
    return lines;
}

void draw_text(const std::vector<std::string>& lines, const uint8_t* font, uint32_t* pixels, int stride, int width,
               int height, int x, int y, uint32_t ink, uint32_t paper)
{
    for (size_t row = 0; row < lines.size(); ++row) {
        const int top = y + static_cast<int>(row) * glyph_height;
        for (size_t col = 0; col < lines[row].size(); ++col) {
            const int left = x + static_cast<int>(col) * glyph_width;
            // A cell partly outside is skipped whole, which keeps every write below inside the
            // given width and height.
            if (left < 0 || top < 0 || left + glyph_width > width || top + glyph_height > height) continue;
            const uint8_t* glyph = font + glyph_height * overlay_code(lines[row][col]);
            for (int gy = 0; gy < glyph_height; ++gy) {
                uint32_t* out = pixels + static_cast<std::ptrdiff_t>(top + gy) * stride + left;
                for (int gx = 0; gx < glyph_width; ++gx) out[gx] = (glyph[gy] >> gx) & 1 ? ink : paper;
            }
        }
    }
}

void MessageBand::show(const std::string& text, uint64_t now_ms)
{
    latest_ = text;
    until_ms_ = now_ms + message_show_ms;
}

const std::string& MessageBand::text(uint64_t now_ms) const
{
    // An expired message stays in latest_ for latest(); the held text, empty when nothing is held,
    // takes over from until_ms_ on.
    if (!latest_.empty() && now_ms < until_ms_) return latest_;
    return held_;
}
