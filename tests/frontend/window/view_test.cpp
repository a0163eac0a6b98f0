// Where the window puts the picture, at what size it opens, and which driver position the host
// pointer stands for.
#include "frontend/window/view.h"

#include <gtest/gtest.h>

#include "platform/host/screen.h"
#include "platform/machine/video_adapter.h"

namespace {

using front::view::BaseSize;
using front::view::FittingScale;
using front::view::Letterbox;
using front::view::Point;
using front::view::PointerToDriver;
using front::view::PrescaleFor;
using front::view::Rect;
using front::view::Size;

constexpr Size kText{720, 400};
constexpr Size kGraphics{640, 350};

pc::DisplayMode TextMode() {
    return pc::DisplayMode{};
}

pc::DisplayMode GraphicsMode() {
    pc::DisplayMode mode;
    mode.bios_mode = 0x10;
    mode.graphics = true;
    mode.cell_width = 8;
    mode.cell_height = 14;
    mode.width = 640;
    mode.height = 350;
    mode.text_segment = 0xA000;
    return mode;
}

// The driver's coordinates as the window maps the pointer onto them.
Size DriverExtent(const pc::DisplayMode& mode) {
    const pc::ScreenGeometry screen = pc::ScreenGeometryOf(mode);
    return {screen.mouse_width, screen.mouse_height};
}

TEST(WindowView, BothScreensShowAtFourToThree) {
    EXPECT_EQ(BaseSize(kText, false), (Size{720, 540}));
    EXPECT_EQ(BaseSize(kGraphics, false), (Size{640, 480}));
    EXPECT_EQ(BaseSize(kText, true), kText);
    EXPECT_EQ(BaseSize(kGraphics, true), kGraphics);
}

TEST(WindowView, OpensAtTheLargestWholeScaleThatFits) {
    struct Case {
        Size base;
        Size desktop;
        int scale;
    };
    const Case cases[] = {
        {{720, 540}, {1920, 1050}, 1},  // 1080 rows would not fit under a panel
        {{720, 540}, {1920, 1080}, 2},
        {{720, 540}, {1600, 1200}, 2},
        {{720, 540}, {2560, 1400}, 2},
        {{720, 540}, {3840, 2160}, 4},
        {{720, 400}, {1920, 1080}, 2},  // square pixels: the width decides
        {{720, 400}, {3840, 2160}, 5},
        {{720, 540}, {640, 480}, 1},  // too small a desktop still gets scale 1
        {{720, 540}, {0, 0}, 1},
        {{720, 540}, {100000, 100000}, 16},  // no more than the largest scale
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FittingScale(c.base, c.desktop, 16), c.scale)
            << c.base.width << "x" << c.base.height << " on " << c.desktop.width << "x"
            << c.desktop.height;
    }
}

TEST(WindowView, LetterboxKeepsTheShapeWithCentredBars) {
    struct Case {
        Size output;
        Size image;
        bool square;
        Rect rect;
    };
    const Case cases[] = {
        {{720, 540}, kText, false, {0, 0, 720, 540}},  // the window as it opens
        {{1440, 1080}, kText, false, {0, 0, 1440, 1080}},
        {{1440, 1080}, kGraphics, false, {0, 0, 1440, 1080}},  // graphics fill it alike
        {{1000, 600}, kText, false, {100, 0, 800, 600}},       // bars left and right
        {{800, 1000}, kText, false, {0, 200, 800, 600}},       // bars above and below
        {{1920, 1080}, kText, false, {240, 0, 1440, 1080}},    // full screen on a wide display
        {{720, 400}, kText, true, {0, 0, 720, 400}},
        {{720, 400}, kGraphics, true, {0, 3, 720, 394}},  // 640:350 is a little wider than 9:5
        {{1440, 1080}, kText, true, {0, 140, 1440, 800}},
        {{0, 0}, kText, false, {0, 0, 0, 0}},
        {{720, 540}, {0, 0}, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Letterbox(c.output, c.image, c.square), c.rect)
            << c.output.width << "x" << c.output.height << " image " << c.image.width << "x"
            << c.image.height << (c.square ? " square" : "");
    }
}

// Whole factors scale with nearest neighbour alone; other factors are blown up by the next whole
// factor first, so that the smooth pass only ever shrinks a little.
TEST(WindowView, PrescaleForSharpScaling) {
    const auto whole = PrescaleFor(kText, {0, 0, 1440, 800});
    EXPECT_FALSE(whole.smooth);
    EXPECT_EQ(whole.x, 2);
    EXPECT_EQ(whole.y, 2);

    const auto four_three = PrescaleFor(kText, {0, 0, 720, 540});
    EXPECT_TRUE(four_three.smooth);
    EXPECT_EQ(four_three.x, 1);
    EXPECT_EQ(four_three.y, 2);

    const auto graphics = PrescaleFor(kGraphics, {0, 0, 1440, 1080});
    EXPECT_TRUE(graphics.smooth);
    EXPECT_EQ(graphics.x, 3);
    EXPECT_EQ(graphics.y, 4);
}

TEST(WindowView, DriverCoordinatesOfEachMode) {
    EXPECT_EQ(DriverExtent(TextMode()), (Size{640, 200}));  // 8x8 a cell
    EXPECT_EQ(DriverExtent(GraphicsMode()), (Size{640, 350}));
    EXPECT_EQ(pc::ScreenGeometryOf(GraphicsMode()).mouse_cell_height, 14);
}

// A 1000x600 window holds the 4:3 text picture at 800x600 with 100-pixel bars left and right.
TEST(WindowView, PointerToDriverThroughTheLetterbox) {
    const Rect dest = Letterbox({1000, 600}, kText, false);
    ASSERT_EQ(dest, (Rect{100, 0, 800, 600}));
    const Size text = DriverExtent(TextMode());
    const Size graphics = DriverExtent(GraphicsMode());
    struct Case {
        double x, y;
        Size extent;
        Point driver;
    };
    const Case cases[] = {
        {100.5, 0.5, text, {0, 0}},        // top-left pixel of the picture
        {899.5, 0.5, text, {639, 0}},      // top right
        {100.5, 599.5, text, {0, 199}},    // bottom left
        {899.5, 599.5, text, {639, 199}},  // bottom right
        {500.0, 300.0, text, {320, 100}},  // centre
        {110.5, 12.5, text, {8, 4}},       // inside the first cell, then the next
        {109.5, 11.5, text, {7, 3}},
        {20.0, 300.0, text, {0, 100}},  // over the left bar: the left edge
        {990.0, -5.0, text, {639, 0}},  // over the right bar and above the window
        {100.5, 0.5, graphics, {0, 0}},
        {899.5, 599.5, graphics, {639, 349}},
        {500.0, 300.0, graphics, {320, 175}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointerToDriver(c.x, c.y, dest, c.extent), c.driver) << c.x << "," << c.y;
    }
}

// The cell under the pointer is the cell that the driver reports: at 4:3 a 9-dot text cell and an
// 8-pixel driver cell cover the same stretch of the window.
TEST(WindowView, PointerCellMatchesThePictureCell) {
    const Rect dest = Letterbox({1440, 1080}, kText, false);
    const Size extent = DriverExtent(TextMode());
    for (int x = 0; x < dest.width; ++x) {
        const double at = x + 0.5;
        const int picture_column = static_cast<int>(at * kText.width / dest.width) / 9;
        const int driver_column = PointerToDriver(at, 0.5, dest, extent).x / 8;
        ASSERT_EQ(driver_column, picture_column) << "window x " << x;
    }
    for (int y = 0; y < dest.height; ++y) {
        const double at = y + 0.5;
        const int picture_row = static_cast<int>(at * kText.height / dest.height) / 16;
        const int driver_row = PointerToDriver(0.5, at, dest, extent).y / 8;
        ASSERT_EQ(driver_row, picture_row) << "window y " << y;
    }
}

}  // namespace
