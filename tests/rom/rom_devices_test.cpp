// Our BASIC ROM driving the machine's devices in-process: the two display
// modes and their points, drawn by the renderer, and VERIFY on a tape played
// by hand. The devices through the headless runner:
// rom_device_sessions_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cas.h"
#include "display.h"
#include "emu_core.h"
#include "frame.h"
#include "host.h"
#include "machine.h"
#include "rom_machine.h"
#include "tallix_rom.h"
#include "typing.h"

namespace {

// The machine with our ROM, in-process: typing, tapes and the picture.
class RomDevicesTest : public RomOnMachine {
protected:
    // The palette index of every pixel of the picture the machine shows now.
    std::vector<uint8_t> picture() const
    {
        std::vector<uint8_t> pixels(vz_frame_bytes);
        emu_drawscreen(board, pixels.data());
        return pixels;
    }
    // Whether some row of the text screen starts with `text` (letters in the
    // normal look, as PRINT writes them).
    bool shows(const std::string& text) const
    {
        for (int r = 0; r < 16; ++r) {
            bool same = true;
            for (size_t c = 0; c < text.size() && same; ++c) {
                const uint8_t code = board.video_ram[32 * r + c];
                same = (code & 0x3F) == (text[c] & 0x3F) && (code & 0xC0) == 0x40;
            }
            if (same) return true;
        }
        return false;
    }

};

constexpr uint8_t graphics_bit = 0x08, colour_set_bit = 0x10;

// "10 PRINT 7" as the program store holds it at 0x7AE9.
const std::vector<uint8_t> PRINT_7 = {0xF1, 0x7A, 0x0A, 0x00, 0xB2, 0x20, 0x37, 0x00, 0x00, 0x00};

} // namespace

// MODE(1): a point (x, y) of 128 x 64 is 2 x 3 pixels of the picture, in the
// colour of its value in the current colour set (COLOR 1-4 green, yellow,
// blue, red; 5-8 buff, cyan, magenta, orange, the value being the colour's
// place in its set), the rest background. The program keeps running so that
// the picture stays; READY goes back to the text screen.
TEST_F(RomDevicesTest, GraphicsModeDrawsPointsInBothColourSets)
{
    struct Case {
        const char* setup;
        uint8_t background;
        struct {
            int x, y;
            uint8_t colour;
        } points[3];
    } cases[] = {
        {"11 COLOR 2,0:SET(0,0):COLOR 3:SET(127,63)\n12 COLOR 4:SET(64,20)", colour::green,
         {{0, 0, colour::yellow}, {127, 63, colour::blue}, {64, 20, colour::red}}},
        {"11 COLOR 6,1:SET(1,0):COLOR 7:SET(126,63)\n12 COLOR 8:SET(3,40)", colour::buff,
         {{1, 0, colour::cyan}, {126, 63, colour::magenta}, {3, 40, colour::orange}}},
        // COLOR 1 draws the background; RESET takes a point back to it.
        {"11 COLOR 4,0:SET(10,10):SET(11,10):RESET(10,10)\n12 COLOR 1:SET(11,10):COLOR 2:SET(12,10)", colour::green,
         {{10, 10, colour::green}, {11, 10, colour::green}, {12, 10, colour::yellow}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        type(std::string("NEW\n10 MODE(1)\n") + c.setup + "\n20 GOTO 20\nRUN\n");
        frames(10);
        ASSERT_TRUE(board.output_latch & graphics_bit);
        const std::vector<uint8_t> pixels = picture();
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * vz_screen_width + x]; };
        int lit = 0;
        for (const auto& p : c.points) {
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    EXPECT_EQ(at(2 * p.x + dx, 3 * p.y + dy), p.colour) << p.x << "," << p.y;
            EXPECT_EQ(at(2 * p.x + 2 - 4 * (p.x & 1), 3 * p.y), c.background) << "the point's neighbour";
        }
        for (uint8_t v : pixels) lit += v != c.background;
        int expected = 0;
        for (const auto& p : c.points) expected += p.colour != c.background;
        EXPECT_EQ(lit, 6 * expected) << "nothing else is drawn";
        board.key_matrix[8] |= 0x40; // BREAK (the host's Escape)
        frames(5);
        board.key_matrix[8] &= static_cast<uint8_t>(~0x40);
        frames(10);
        EXPECT_FALSE(board.output_latch & graphics_bit) << "READY shows on the text screen";
        EXPECT_TRUE(shows("BREAK IN 20"));
    }
}

// MODE(0): SET lights a quarter of a 2 x 2 block in the COLOR (the block
// takes that colour), the other quarters black; RESET darkens one.
TEST_F(RomDevicesTest, TextModePointsAreQuartersOfBlocks)
{
    type("10 CLS:COLOR 4:SET(0,0):SET(3,1):RESET(3,1):SET(2,1)\n20 COLOR 6:SET(63,31):COLOR ,1\n30 GOTO 30\nRUN\n");
    frames(5);
    EXPECT_EQ(board.video_ram[0], 0x80 | 0x30 | 0x08);
    EXPECT_EQ(board.video_ram[1], 0x80 | 0x30 | 0x02) << "RESET darkened the lower right quarter";
    EXPECT_EQ(board.video_ram[511], 0x80 | 0x50 | 0x01);
    EXPECT_TRUE(board.output_latch & colour_set_bit);
    EXPECT_EQ(board.memory[0x783B], board.output_latch) << "the latch's copy follows";
    EXPECT_EQ(board.memory[0x7846], 0x50) << "COLOR 6";

    const std::vector<uint8_t> pixels = picture();
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * vz_screen_width + x]; };
    EXPECT_EQ(at(1, 1), colour::red) << "upper left quarter of cell 0";
    EXPECT_EQ(at(5, 1), colour::black);
    EXPECT_EQ(at(1, 7), colour::black);
    EXPECT_EQ(at(8 + 1, 7), colour::red) << "lower left quarter of cell 1";
    EXPECT_EQ(at(8 + 5, 7), colour::black);
    EXPECT_EQ(at(255, 191), colour::cyan);
    EXPECT_EQ(at(251, 185), colour::black);
    EXPECT_EQ(at(100, 100), colour::orange) << "colour set 1: the text screen is orange";
}

// VERIFY compares a tape with memory, changing nothing: a BASIC tape with the
// program in memory, a machine-code tape with the bytes at its address.
TEST_F(RomDevicesTest, VerifyComparesTheTapeWithMemory)
{
    type("NEW\n10 PRINT 7\nVERIFY\n");
    play("P", 0xF0, 0x7AE9, PRINT_7);
    EXPECT_TRUE(shows("VERIFY OK"));

    std::vector<uint8_t> other = PRINT_7;
    other[6] = '8';
    type("CLS:VERIFY \"P\"\n");
    play("P", 0xF0, 0x7AE9, other);
    EXPECT_TRUE(shows("VERIFY ERROR"));
    EXPECT_EQ(0, std::memcmp(board.memory + 0x7AE9, PRINT_7.data(), PRINT_7.size())) << "nothing loaded";

    std::vector<uint8_t> longer = PRINT_7;
    longer.push_back(0);
    type("CLS:VERIFY\n");
    play("P", 0xF0, 0x7AE9, longer);
    EXPECT_TRUE(shows("VERIFY ERROR")) << "the program in memory is shorter";

    const std::vector<uint8_t> code = {0x3E, 0x41, 0xC9};
    type("CLS:POKE 36864,62:POKE 36865,65:POKE 36866,201:VERIFY\n");
    play("M", 0xF1, 0x9000, code);
    EXPECT_TRUE(shows("VERIFY OK"));
    EXPECT_EQ(board.memory[0x7AE9 + 6], '7');
    type("CLS:RUN\n");
    EXPECT_TRUE(shows(" 7")) << "VERIFY started nothing, and the program still runs";
}
