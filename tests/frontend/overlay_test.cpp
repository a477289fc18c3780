// What the window draws over the machine's picture: the picture's 4:3 place
// in windows of every shape (whole multiples when they fill at least 90 % of
// the space, else smooth; --stretch fills), text in the display's own
// characters, lines broken for the band, and the band's timing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display.h"
#include "overlay.h"

namespace {

TEST(OverlayTest, PictureKeepsFourByThreeWithBarsAndWholeMultiplesWhenTheyFill)
{
    struct Case {
        int w, h;
        bool stretch;
        PictureRect r;
    };
    const Case cases[] = {
        {512, 384, false, {0, 0, 512, 384, true}},        // the start window: zoom 2
        {256, 192, false, {0, 0, 256, 192, true}},        // the smallest window
        {1280, 1024, false, {0, 32, 1280, 960, true}},    // a 5:4 screen: 5 times, bars above and below
        {1920, 1080, false, {240, 0, 1440, 1080, false}}, // 16:9: 5 times fills 79 %, so smooth
        {1280, 720, false, {160, 0, 960, 720, false}},    // 16:9: 3 times (768x576) fills 64 %
        {800, 600, false, {16, 12, 768, 576, true}},      // 3 times fills 92 %
        {1000, 600, false, {116, 12, 768, 576, true}},    // wider: bars at the sides
        {600, 450, false, {0, 0, 600, 450, false}},       // 2 times (512x384) fills 73 %: smooth
        {1920, 1080, true, {0, 0, 1920, 1080, false}},    // --stretch fills whatever the shape
        {0, 0, false, {0, 0, 0, 0, false}},
    };
    for (const Case& c : cases) {
        const PictureRect r = picture_rect(c.w, c.h, c.stretch);
        const std::string where = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(r.x, c.r.x) << where;
        EXPECT_EQ(r.y, c.r.y) << where;
        EXPECT_EQ(r.w, c.r.w) << where;
        EXPECT_EQ(r.h, c.r.h) << where;
        EXPECT_EQ(r.whole, c.r.whole) << where;
    }
    // Every window keeps the shape within a pixel and centres the picture.
    for (int w = 256; w <= 2000; w += 37) {
        for (int h = 192; h <= 1200; h += 41) {
            const PictureRect r = picture_rect(w, h, false);
            EXPECT_LE(std::abs(r.w * 3 - r.h * 4), 4) << w << "x" << h;
            EXPECT_TRUE(r.w == w || r.h == h || r.whole) << w << "x" << h;
            EXPECT_LE(std::abs((w - r.w) - 2 * r.x), 1) << w << "x" << h;
            EXPECT_LE(std::abs((h - r.h) - 2 * r.y), 1) << w << "x" << h;
            if (r.whole) {
                EXPECT_EQ(r.w % 256, 0);
                EXPECT_EQ(r.w / 256, r.h / 192);
            }
        }
    }
}

TEST(OverlayTest, TextUsesTheDisplaysCharacters)
{
    EXPECT_EQ(overlay_code('A'), 0x01);
    EXPECT_EQ(overlay_code('a'), 0x01); // no lower case on the machine
    EXPECT_EQ(overlay_code('@'), 0x00);
    EXPECT_EQ(overlay_code(' '), 0x20);
    EXPECT_EQ(overlay_code('9'), 0x39);
    EXPECT_EQ(overlay_code('\\'), 0x1C);
    EXPECT_EQ(overlay_code('{'), '?');
    EXPECT_EQ(overlay_code('^'), 0x1E); // the machine's arrows in ASCII's places
    EXPECT_EQ(overlay_code('_'), 0x1F);
    EXPECT_EQ(overlay_code('`'), '?');
    EXPECT_EQ(overlay_code('\t'), '?');

    // "A" drawn at (8, 0) of a 24x12 area: the font's rows, bit 0 leftmost.
    std::vector<uint32_t> px(24 * 12, 7);
    draw_text({"A"}, fontrom.data(), px.data(), 24, 24, 12, 8, 0, 1, 0);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 24; ++x) {
            const uint32_t want = x < 8 || x >= 16 ? 7 : ((fontrom[12 * 1 + y] >> (x - 8)) & 1 ? 1 : 0);
            ASSERT_EQ(px[static_cast<size_t>(y) * 24 + x], want) << x << "," << y;
        }
    }
    // A cell that would not fit is left out whole.
    std::vector<uint32_t> small(10 * 12, 7);
    draw_text({"AB"}, fontrom.data(), small.data(), 10, 10, 12, 0, 0, 1, 0);
    EXPECT_EQ(small[9], 7u);
}

TEST(OverlayTest, TextBreaksLinesAtSpacesAndSaysWhatIsCut)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"SAVED HELLO.VZ", {"SAVED HELLO.VZ"}},
        {"", {}},
        {std::string(32, 'X'), {std::string(32, 'X')}},
        {"CANNOT SAVE HELLO.VZ: NO SPACE LEFT ON DEVICE", {"CANNOT SAVE HELLO.VZ: NO SPACE", "LEFT ON DEVICE"}},
        {std::string(40, 'Y'), {std::string(32, 'Y'), std::string(8, 'Y')}},
        {"A B C D E F G H I J K L M N O P Q R S T U V W X Y Z A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "
         "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z",
         {"A B C D E F G H I J K L M N O P", "Q R S T U V W X Y Z A B C D E F", "G H I J K L M N O P Q R S T U..."}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = wrap_text(c.text, picture_columns, message_max_lines);
        EXPECT_EQ(lines, c.lines) << c.text;
        for (const std::string& l : lines) EXPECT_LE(l.size(), 32u) << c.text;
    }
}

TEST(OverlayTest, MessageBandShowsTheLatestForThreeSecondsThenWhatIsHeld)
{
    MessageBand band;
    EXPECT_EQ(band.text(0), "");
    band.show("SAVED HELLO.VZ", 1000);
    EXPECT_EQ(band.text(1000), "SAVED HELLO.VZ");
    EXPECT_EQ(band.text(1000 + message_show_ms - 1), "SAVED HELLO.VZ");
    EXPECT_EQ(band.text(1000 + message_show_ms), "");
    band.hold("PAUSED");
    EXPECT_EQ(band.text(9000), "PAUSED");
    band.show("SOUND OFF", 9000);
    EXPECT_EQ(band.text(9001), "SOUND OFF");
    EXPECT_EQ(band.text(9000 + message_show_ms), "PAUSED");
    band.release();
    EXPECT_EQ(band.text(20000), "");
}

} // namespace
