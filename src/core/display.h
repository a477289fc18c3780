// Display rendering: the MC6847-style picture of 256 x 192 palette indices,
// the display palette and the character generator image.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "machine.h"

constexpr int vz_screen_width = 256;
constexpr int vz_screen_height = 192;
constexpr size_t vz_frame_bytes = vz_screen_width * vz_screen_height;

struct PaletteEntry {
    uint8_t r, g, b, a;
};

// Indices 0-7 are the MC6847's eight colours in its order, 8 is black.
constexpr int vz_palette_size = 9;
extern const PaletteEntry display_palette[vz_palette_size];
namespace colour {
constexpr uint8_t green = 0, yellow = 1, blue = 2, red = 3, buff = 4, cyan = 5, magenta = 6,
                  orange = 7, black = 8;
}

// The character generator: 64 characters, their inverse forms and the 2x2
// semigraphics blocks, 12 rows each. Row byte bit 0 is the leftmost pixel.
extern const std::array<uint8_t, vz_font_size> fontrom;

// Rows 1-8 of the 64 normal characters (rows 0 and 9-11 are blank).
extern const uint8_t font_glyph_rows[64][8];

// Draws the whole frame into `pixels` (256 bytes per line, 192 lines) from the
// machine's video memory, font copy and mode registers.
void emu_drawscreen(const VzContext& m, uint8_t* pixels);
