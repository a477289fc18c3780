// Display rendering: the character generator against its rules, text mode and
// semigraphics, and all eight graphics modes, each checked against pictures
// worked out by hand from the MC6847's layouts.
#include <array>
#include <cstring>

#include "machine_fixture.h"

namespace {

using Frame = std::array<uint8_t, vz_frame_bytes>;

class DisplayTest : public MachineTest {
protected:
    Frame draw()
    {
        Frame f;
        f.fill(0xEE); // every byte must be written
        emu_drawscreen(m, f.data());
        return f;
    }
    static uint8_t at(const Frame& f, int x, int y) { return f[vz_screen_width * y + x]; }
    static void rect(Frame& f, int x0, int x1, int y0, int y1, uint8_t c)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) f[vz_screen_width * y + x] = c;
    }
    static int differences(const Frame& a, const Frame& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    }
    void text_mode() { m.output_latch = 0x00; }
};

// Every byte of the generator, from the rules alone: the 64 characters use
// rows 1-7 (row 8 only for the descenders of comma and semicolon) and pixel
// columns 1-5; 0x40-0x7F are their inverse; 0x80-0xFF are 2x2 blocks.
TEST_F(DisplayTest, CharacterGeneratorFollowsItsRules)
{
    for (int c = 0; c < 256; ++c) {
        for (int r = 0; r < 12; ++r) {
            const uint8_t b = fontrom[12 * c + r];
            if (c < 0x40) {
                const bool descender_row = r == 8 && (c == 0x2C || c == 0x3B);
                if (r == 0 || r >= 9 || (r == 8 && !descender_row)) {
                    ASSERT_EQ(0, b) << c << " row " << r;
                } else {
                    ASSERT_EQ(0, b & 0xC1) << c << " row " << r;
                    ASSERT_EQ(font_glyph_rows[c][r - 1], b) << c << " row " << r;
                }
            } else if (c < 0x80) {
                ASSERT_EQ(static_cast<uint8_t>(~fontrom[12 * (c - 0x40) + r]), b) << c << " row " << r;
            } else {
                const int quarters = r < 6 ? (c >> 2) & 3 : c & 3; // left, right bits
                const uint8_t expected = static_cast<uint8_t>((quarters & 2 ? 0x0F : 0) | (quarters & 1 ? 0xF0 : 0));
                ASSERT_EQ(expected, b) << c << " row " << r;
            }
        }
    }
    // A few glyphs by their look: A, the comma's descender, the up arrow.
    const uint8_t a_rows[12] = {0, 0x08, 0x14, 0x22, 0x22, 0x3E, 0x22, 0x22, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(fontrom.data() + 12 * 0x01, a_rows, 12));
    EXPECT_EQ(0x04, fontrom[12 * 0x2C + 8]);
    EXPECT_EQ(0x2A, fontrom[12 * 0x1E + 3]);
}

TEST_F(DisplayTest, PaletteColours)
{
    const uint32_t rgb[9] = {0x07FF00, 0xFFFF00, 0x3B08FF, 0xCC003B, 0xFFFFFF,
                             0x07E399, 0xFF1CFF, 0xFF8100, 0x000000};
    for (int i = 0; i < 9; ++i) {
        const PaletteEntry& p = display_palette[i];
        EXPECT_EQ(rgb[i], uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b) << i;
        EXPECT_EQ(255, p.a);
    }
}

// The alphanumeric colour is green in colour set 0 and orange in set 1: it
// fills the screen of inverse spaces, while plain spaces stay black.
TEST_F(DisplayTest, BlankTextScreens)
{
    struct Case {
        uint8_t code;
        bool colour_set;
        uint8_t colour;
    };
    for (const Case& c : {Case{0x20, false, 8}, Case{0x60, false, 0}, Case{0x20, true, 8}, Case{0x60, true, 7}}) {
        m.output_latch = c.colour_set ? latch::colour_set : 0;
        std::memset(m.video_ram, c.code, 512);
        Frame expected;
        expected.fill(c.colour);
        EXPECT_EQ(expected, draw()) << int(c.code) << " colour set " << c.colour_set;
    }
}

// Characters cell by cell, in both colour sets. In the pictures 'a' stands for
// the alphanumeric colour: index 0 (green) in set 0, index 7 (orange) in set 1.
TEST_F(DisplayTest, TextCells)
{
    struct Case {
        const char* what;
        uint8_t code;
        // Expected cell, 12 lines of 8 pixels as palette digits.
        const char* lines[12];
    };
    const Case cases[] = {
        {"A",
         0x01,
         {"88888888", "888a8888", "88a8a888", "8a888a88", "8a888a88", "8aaaaa88", "8a888a88", "8a888a88",
          "88888888", "88888888", "88888888", "88888888"}},
        {"inverse A",
         0x41,
         {"aaaaaaaa", "aaa8aaaa", "aa8a8aaa", "a8aaa8aa", "a8aaa8aa", "a88888aa", "a8aaa8aa", "a8aaa8aa",
          "aaaaaaaa", "aaaaaaaa", "aaaaaaaa", "aaaaaaaa"}},
        {"comma", 0x2C,
         {"88888888", "88888888", "88888888", "88888888", "88888888", "88aa8888", "88aa8888", "888a8888",
          "88a88888", "88888888", "88888888", "88888888"}},
        {"inverse comma", 0x6C,
         {"aaaaaaaa", "aaaaaaaa", "aaaaaaaa", "aaaaaaaa", "aaaaaaaa", "aa88aaaa", "aa88aaaa", "aaa8aaaa",
          "aa8aaaaa", "aaaaaaaa", "aaaaaaaa", "aaaaaaaa"}},
    };
    for (const bool colour_set : {false, true}) {
        m.output_latch = colour_set ? latch::colour_set : 0;
        const char alpha = colour_set ? '7' : '0';
        for (const Case& c : cases) {
            std::memset(m.video_ram, 0x20, 512);
            // The cell at row 15, column 31 (the last one): offset 511.
            m.video_ram[511] = c.code;
            const Frame f = draw();
            for (int g = 0; g < 12; ++g)
                for (int b = 0; b < 8; ++b) {
                    const char want = c.lines[g][b] == 'a' ? alpha : c.lines[g][b];
                    ASSERT_EQ(want - '0', at(f, 248 + b, 180 + g))
                        << c.what << " colour set " << colour_set << " line " << g << " px " << b;
                }
            EXPECT_EQ(8, at(f, 247, 180)) << c.what; // the neighbour is a blank
        }
    }
}

// A semigraphics block lights the quarters whose code bits are 1 (bit 3 upper
// left, 2 upper right, 1 lower left, 0 lower right) in the colour of code bits
// 4-6 and leaves the others black, in either colour set. Each quarter is
// 4 pixels by 6 lines and is checked whole.
TEST_F(DisplayTest, SemigraphicsQuarters)
{
    struct Case {
        const char* what;
        uint8_t code;
        uint8_t quarters[4]; // upper left, upper right, lower left, lower right
    };
    const Case cases[] = {
        {"pattern 15 green: solid", 0x8F, {0, 0, 0, 0}},
        {"pattern 15 orange: solid", 0xFF, {7, 7, 7, 7}},
        {"pattern 0 green: black", 0x80, {8, 8, 8, 8}},
        {"pattern 0 orange: black", 0xF0, {8, 8, 8, 8}},
        {"yellow upper left", 0x98, {1, 8, 8, 8}},
        {"blue upper right", 0xA4, {8, 2, 8, 8}},
        {"buff lower left", 0xC2, {8, 8, 4, 8}},
        {"cyan lower right", 0xD1, {8, 8, 8, 5}},
        {"red right half", 0xB5, {8, 3, 8, 3}},
        {"magenta diagonal", 0xE6, {8, 6, 6, 8}},
        {"orange all but lower right", 0xFE, {7, 7, 7, 8}},
    };
    for (const bool colour_set : {false, true}) {
        m.output_latch = colour_set ? latch::colour_set : 0;
        for (const Case& c : cases) {
            std::memset(m.video_ram, 0x20, 512);
            m.video_ram[32 * 5 + 10] = c.code; // row 5, column 10: pixels 80-87, lines 60-71
            const Frame f = draw();
            for (int q = 0; q < 4; ++q)
                for (int y = 0; y < 6; ++y)
                    for (int x = 0; x < 4; ++x)
                        ASSERT_EQ(c.quarters[q], at(f, 80 + 4 * (q & 1) + x, 60 + 6 * (q >> 1) + y))
                            << c.what << " colour set " << colour_set << " quarter " << q << " at " << x << ","
                            << y;
            EXPECT_EQ(8, at(f, 79, 60)) << c.what;
            EXPECT_EQ(8, at(f, 88, 71)) << c.what;
        }
    }
}

// Over a screen of every kind of cell, colour set 1 turns exactly the green
// of the character cells orange and leaves the blocks as they are; the bank
// the processor has selected and bank 1's contents never show.
TEST_F(DisplayTest, TextModeColourSetAndBank)
{
    text_mode();
    for (int i = 0; i < 512; ++i) m.video_ram[i] = static_cast<uint8_t>(i * 7);
    const Frame plain = draw();
    Frame expected = plain;
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x) {
            const uint8_t code = m.video_ram[32 * (y / 12) + x / 8];
            uint8_t& px = expected[vz_screen_width * y + x];
            if (code < 0x80 && px == colour::green) px = colour::orange;
        }
    ASSERT_NE(plain, expected);
    m.output_latch = latch::colour_set;
    m.video_bank = 0x1D; // bank 1, mode 7
    std::memset(m.video_ram + 2048, 0x00, 2048);
    EXPECT_EQ(expected, draw());
}

TEST_F(DisplayTest, GraphicsModes)
{
    // Byte 0 holds E4h and the mode's last byte 1Bh; the rest of the mode's
    // bytes are 0 and every byte it does not read is FFh. Rectangles are
    // the pixels those two bytes draw, inclusive; everything else shows
    // element 0.
    struct Rect {
        int x0, x1, y0, y1;
        uint8_t colour;
    };
    struct Case {
        const char* what;
        uint8_t bank;     // video_bank
        bool colour_set;
        int last;         // offset of the mode's last byte
        uint8_t background;
        std::vector<Rect> rects;
    };
    const Case cases[] = {
        {"CG1 set 1", 0x00, true, 1023, 4,
         {{0, 3, 0, 2, 7}, {4, 7, 0, 2, 6}, {8, 11, 0, 2, 5}, {12, 15, 0, 2, 4},
          {240, 243, 189, 191, 4}, {244, 247, 189, 191, 5}, {248, 251, 189, 191, 6}, {252, 255, 189, 191, 7}}},
        {"RG1 set 0", 0x04, false, 1023, 2,
         {{0, 5, 0, 2, 3}, {6, 9, 0, 2, 2}, {10, 11, 0, 2, 3}, {12, 15, 0, 2, 2},
          {240, 245, 189, 191, 2}, {246, 249, 189, 191, 3}, {250, 251, 189, 191, 2}, {252, 255, 189, 191, 3}}},
        {"CG2 set 0", 0x08, false, 2047, 0,
         {{0, 1, 0, 2, 3}, {2, 3, 0, 2, 2}, {4, 5, 0, 2, 1}, {6, 7, 0, 2, 0},
          {248, 249, 189, 191, 0}, {250, 251, 189, 191, 1}, {252, 253, 189, 191, 2}, {254, 255, 189, 191, 3}}},
        {"RG2 set 1", 0x0C, true, 1535, 6,
         {{0, 5, 0, 1, 7}, {6, 9, 0, 1, 6}, {10, 11, 0, 1, 7}, {12, 15, 0, 1, 6},
          {240, 245, 190, 191, 6}, {246, 249, 190, 191, 7}, {250, 251, 190, 191, 6}, {252, 255, 190, 191, 7}}},
        {"CG3 set 0", 0x10, false, 3071, 0,
         {{0, 1, 0, 1, 3}, {2, 3, 0, 1, 2}, {4, 5, 0, 1, 1}, {6, 7, 0, 1, 0},
          {248, 249, 190, 191, 0}, {250, 251, 190, 191, 1}, {252, 253, 190, 191, 2}, {254, 255, 190, 191, 3}}},
        {"RG3 set 0", 0x14, false, 3071, 2,
         {{0, 5, 0, 0, 3}, {6, 9, 0, 0, 2}, {10, 11, 0, 0, 3}, {12, 15, 0, 0, 2},
          {240, 245, 191, 191, 2}, {246, 249, 191, 191, 3}, {250, 251, 191, 191, 2}, {252, 255, 191, 191, 3}}},
        {"CG6 set 1", 0x18, true, 6143, 4,
         {{0, 1, 0, 0, 7}, {2, 3, 0, 0, 6}, {4, 5, 0, 0, 5}, {6, 7, 0, 0, 4},
          {248, 249, 191, 191, 4}, {250, 251, 191, 191, 5}, {252, 253, 191, 191, 6}, {254, 255, 191, 191, 7}}},
        {"RG6 set 0", 0x1C, false, 6143, 2,
         {{0, 2, 0, 0, 3}, {3, 4, 0, 0, 2}, {5, 5, 0, 0, 3}, {6, 7, 0, 0, 2},
          {248, 250, 191, 191, 2}, {251, 252, 191, 191, 3}, {253, 253, 191, 191, 2}, {254, 255, 191, 191, 3}}},
        {"RG6 through bank bits 0-1 and 5-7", 0xFF, false, 6143, 2,
         {{0, 2, 0, 0, 3}, {3, 4, 0, 0, 2}, {5, 5, 0, 0, 3}, {6, 7, 0, 0, 2},
          {248, 250, 191, 191, 2}, {251, 252, 191, 191, 3}, {253, 253, 191, 191, 2}, {254, 255, 191, 191, 3}}},
    };
    for (const Case& c : cases) {
        std::memset(m.video_ram, 0xFF, sizeof m.video_ram);
        std::memset(m.video_ram, 0x00, static_cast<size_t>(c.last) + 1);
        m.video_ram[0] = 0xE4;
        m.video_ram[c.last] = 0x1B;
        m.video_bank = c.bank;
        m.output_latch = static_cast<uint8_t>(latch::graphics | (c.colour_set ? latch::colour_set : 0));
        Frame expected;
        expected.fill(c.background);
        for (const Rect& r : c.rects) rect(expected, r.x0, r.x1, r.y0, r.y1, r.colour);
        const Frame f = draw();
        EXPECT_EQ(0, differences(expected, f)) << c.what;
    }
}

TEST_F(DisplayTest, PowerOnPictureIsBuffAndVideoBytesMakeStripes)
{
    const Frame f = draw(); // CG2, colour set 1, every byte 0: colour 0 of the set
    for (int y = 0; y < 192; y += 37)
        for (int x = 0; x < 256; ++x) ASSERT_EQ(colour::buff, at(f, x, y)) << x << "," << y;
    std::memset(m.video_ram, 0x7F, sizeof m.video_ram); // 01 11 11 11: cyan, then orange
    const Frame g = draw();
    for (int y = 0; y < 192; y += 37)
        for (int x = 0; x < 256; ++x) ASSERT_EQ((x % 8) < 2 ? 5 : 7, at(g, x, y)) << x << "," << y;
}

} // namespace
