// The window's place on the desktop: a size fits the usable area with the
// window manager's frame or not, a window that would run past the area's
// bottom or right moves back onto it (its title bar never above or left of
// the area), and a size kept from a larger screen is made to fit.
#include <gtest/gtest.h>

#include "window_place.h"

namespace {

// A 1366x768 laptop screen less a 32-pixel panel at the top.
constexpr ScreenArea laptop{0, 32, 1366, 736};
constexpr FrameBorders frame{28, 2, 2, 2}; // a title bar and thin edges

TEST(WindowPlaceTest, FitsOnlyWithItsFrame)
{
    struct Case {
        int w, h;
        FrameBorders frame;
        bool fits;
    };
    const Case cases[] = {
        {768, 576, frame, true},
        {1024, 768, frame, false},  // zoom 4: taller than the area
        {1024, 706, frame, true},   // exactly the area with the frame
        {1024, 707, frame, false},
        {1362, 700, frame, true},
        {1363, 700, frame, false},
        {1024, 736, {}, true},      // no frame known
    };
    for (const Case& c : cases) EXPECT_EQ(window_fits(c.w, c.h, c.frame, laptop), c.fits) << c.w << "x" << c.h;
}

TEST(WindowPlaceTest, AWindowRunningPastTheAreaMovesBackOntoIt)
{
    struct Case {
        ScreenArea window, placed;
    };
    const Case cases[] = {
        {{100, 100, 768, 576}, {100, 100, 768, 576}},   // within: stays
        {{700, 300, 768, 576}, {596, 190, 768, 576}},   // past the right and the bottom
        {{-50, 10, 512, 384}, {2, 60, 512, 384}},       // above the panel, off the left
        {{0, 0, 2000, 900}, {2, 60, 2000, 900}},        // larger than the area: its top left shown
        {{1300, 700, 256, 192}, {1108, 574, 256, 192}},
    };
    for (const Case& c : cases) {
        const ScreenArea r = keep_on_screen(c.window, frame, laptop);
        EXPECT_EQ(r.x, c.placed.x) << c.window.x << "," << c.window.y;
        EXPECT_EQ(r.y, c.placed.y) << c.window.x << "," << c.window.y;
        EXPECT_EQ(r.w, c.placed.w);
        EXPECT_EQ(r.h, c.placed.h);
    }
}

TEST(WindowPlaceTest, AKeptSizeIsMadeToFit)
{
    struct Case {
        int w, h, fit_w, fit_h;
    };
    const Case cases[] = {
        {512, 384, 512, 384},
        {2000, 1500, 1362, 706},
        {1024, 768, 1024, 706},
        {100, 100, 256, 192}, // never smaller than the picture
    };
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        fit_size(w, h, frame, laptop, 256, 192);
        EXPECT_EQ(w, c.fit_w) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.fit_h) << c.w << "x" << c.h;
    }
    // A screen smaller than the picture still gets the picture's size.
    int w = 512, h = 384;
    fit_size(w, h, {}, {0, 0, 200, 150}, 256, 192);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 192);
}

} // namespace
