// What the window draws over the machine's picture, worked out without SDL:
// where the 4:3 picture sits in the window (whole multiples when they fill
// nearly all of it, black bars around it), the message band at the bottom of
// the picture and the help page, both in the machine's own characters drawn
// from the display's character generator. None of it ever touches the
// machine's frame: screenshots and the status file show the machine alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// --- the picture's place in the window -------------------------------------

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool whole = false; // scaled by a whole number: every machine pixel the same size
};

// A whole multiple is used when it covers at least this share of the largest
// 4:3 rectangle the window holds; below that the picture is scaled smoothly
// to that rectangle (a small window, a screen whose height is no multiple of
// 192), as large black bars would waste too much of the space.
constexpr double picture_whole_share = 0.90;

// The picture's rectangle in a window area of `width` x `height` pixels:
// centred, 4:3, with black bars where the window's shape differs. `stretch`
// fills the whole area whatever its shape.
PictureRect picture_rect(int width, int height, bool stretch);

// --- text in the machine's characters --------------------------------------

constexpr int glyph_width = 8;   // a character cell of the display
constexpr int glyph_height = 12;
constexpr int picture_columns = 32; // cells across the 256-pixel picture

// The character generator code that shows `c`: the machine has capitals,
// digits and most symbols; lower-case letters show as capitals, ^ and _ as
// the machine's up and left arrows (its characters in their places), and
// anything it lacks as '?'.
uint8_t overlay_code(char c);

// Lines of at most `columns` characters, broken at spaces where possible and
// at most `max_lines` of them (the last one ends in "..." when text is left).
std::vector<std::string> wrap_text(const std::string& text, int columns, int max_lines);

// Draws `lines` into `pixels` (32-bit ARGB, `stride` pixels a row), the first
// character's cell at (x, y), from the 12-byte glyphs of `font` (bit 0 the
// leftmost pixel): `ink` where a glyph has a dot, `paper` elsewhere in its
// cell. Cells falling outside `width` x `height` are left out.
void draw_text(const std::vector<std::string>& lines, const uint8_t* font, uint32_t* pixels, int stride, int width,
               int height, int x, int y, uint32_t ink, uint32_t paper);

// --- the message band ------------------------------------------------------

constexpr uint64_t message_show_ms = 3000; // a message stays about three seconds
constexpr int message_max_lines = 3;

// The message on show: the latest one for three seconds, then the held one
// (PAUSED, for as long as the machine is paused), else none.
class MessageBand {
public:
    void show(const std::string& text, uint64_t now_ms);
    void hold(const std::string& text) { held_ = text; }
    void release() { held_.clear(); }
    const std::string& text(uint64_t now_ms) const;
    // The latest message shown, for the status file, however long ago.
    const std::string& latest() const { return latest_; }

private:
    std::string latest_;
    uint64_t until_ms_ = 0;
    std::string held_;
};
