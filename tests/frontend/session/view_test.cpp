// Where the window puts the picture, at what size it opens, and which driver position the host
// pointer stands for.
#include "frontend/session/view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/screen.h"
#include "platform/machine/video_adapter.h"
#include "platform/machine/video_bios.h"

namespace {

using front::view::BaseSize;
using front::view::FitWindow;
using front::view::Letterbox;
using front::view::Point;
using front::view::PointerToDriver;
using front::view::PrescaleFor;
using front::view::Rect;
using front::view::Size;
using front::view::WindowFit;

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
    return pc::VideoBios::WithGeometry(mode);
}

// The driver's coordinates as the window maps the pointer onto them.
Size DriverExtent(const pc::DisplayMode& mode) {
    const pc::ScreenGeometry screen = mode.geometry;
    return {screen.mouse_width, screen.mouse_height};
}

TEST(WindowView, BothScreensShowAtFourToThree) {
    EXPECT_EQ(BaseSize(kText, false), (Size{720, 540}));
    EXPECT_EQ(BaseSize(kGraphics, false), (Size{640, 480}));
    EXPECT_EQ(BaseSize(kText, true), kText);
    EXPECT_EQ(BaseSize(kGraphics, true), kGraphics);
}

// Usable areas: a 1920x1080 and a 3840x2160 desktop less a 30-pixel panel and a 24-pixel title
// bar, and a 1280x1024 one with a 30-pixel panel and a 24-pixel title bar.
TEST(WindowView, OpensAsLargeAsFitsInTheUsableArea) {
    struct Case {
        Size image;
        bool square;
        bool integer;
        Size usable;
        int asked;
        Size size;
        bool reduced;
        int scale;
    };
    const Case cases[] = {
        // No whole scale fills 80 %: the largest 4:3 picture, row 25 included.
        {kText, false, false, {1920, 1026}, 0, {1368, 1026}, false, 0},
        {kText, false, false, {1280, 970}, 0, {1280, 960}, false, 0},
        {kText, false, false, {3840, 2106}, 0, {2808, 2106}, false, 0},
        {kText, true, false, {1920, 1026}, 0, {1847, 1026}, false, 0},
        // A whole scale that fills the area is taken as it is.
        {kText, false, false, {1920, 1080}, 0, {1440, 1080}, false, 2},
        {kText, false, false, {3840, 2160}, 0, {2880, 2160}, false, 4},
        {kGraphics, false, false, {1280, 970}, 0, {1280, 960}, false, 2},
        // Never smaller than the picture at scale 1, whatever the desktop.
        {kText, false, false, {640, 480}, 0, {720, 540}, false, 1},
        {kText, false, false, {0, 0}, 0, {720, 540}, false, 1},
        // A scale asked for is kept when it fits, else the window is as without it.
        {kText, false, false, {1920, 1080}, 2, {1440, 1080}, false, 2},
        {kText, false, false, {1920, 1026}, 2, {1368, 1026}, true, 0},
        {kText, false, false, {1920, 1026}, 16, {1368, 1026}, true, 0},
        {kText, false, false, {1920, 1055}, 3, {1407, 1055}, true, 0},
        {kText, false, false, {3840, 2106}, 16, {2808, 2106}, true, 0},
        {kText, false, false, {640, 480}, 3, {720, 540}, true, 1},
        // Whole factors: of the height at 4:3, or both ways with square pixels.
        {kText, false, true, {1920, 1026}, 0, {1067, 800}, false, 0},
        {kText, false, true, {1920, 1026}, 5, {1067, 800}, true, 0},
        {kGraphics, false, true, {1920, 1080}, 0, {1400, 1050}, false, 0},
        {kText, true, true, {1920, 1026}, 0, {1440, 800}, false, 0},
        {kGraphics, true, true, {1920, 1026}, 0, {1280, 700}, false, 0},
        {kText, false, false, {0, 0}, 3, {2160, 1620}, false, 3},  // nothing known to fit into
    };
    for (const Case& c : cases) {
        const WindowFit fit = FitWindow(c.image, {c.square, c.integer, c.asked}, c.usable);
        EXPECT_EQ(fit.size, c.size) << c.usable.width << "x" << c.usable.height << " scale "
                                    << c.asked << ": " << fit.size.width << "x" << fit.size.height;
        EXPECT_EQ(fit.reduced, c.reduced) << c.usable.width << "x" << c.usable.height;
        EXPECT_EQ(fit.scale, c.scale) << c.usable.width << "x" << c.usable.height;
        if (c.usable.width >= 720 && c.usable.height >= 540) {
            EXPECT_LE(fit.size.width, c.usable.width);
            EXPECT_LE(fit.size.height, c.usable.height);
        }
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

// Full screen and resized windows: the asked scale where it fits, whole factors where asked,
// else the letterbox.
TEST(WindowView, PictureRectKeepsTheScaleAndWholeFactors) {
    struct Case {
        Size output;
        Size image;
        front::view::Placement placement;
        Rect rect;
    };
    const Case cases[] = {
        {{1920, 1080}, kText, {false, false, 1}, {600, 270, 720, 540}},
        {{1920, 1080}, kText, {false, false, 2}, {240, 0, 1440, 1080}},
        {{1920, 1080}, kText, {false, false, 3}, {240, 0, 1440, 1080}},  // too large: the fit
        {{1920, 1080}, kText, {true, false, 2}, {240, 140, 1440, 800}},
        {{1920, 1080}, kText, {false, true, 0}, {426, 140, 1067, 800}},
        {{1920, 1080}, kGraphics, {false, true, 0}, {260, 15, 1400, 1050}},
        {{1920, 1080}, kText, {true, true, 0}, {240, 140, 1440, 800}},
        {{300, 200}, kText, {false, true, 0}, {16, 0, 267, 200}},  // no whole factor fits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(front::view::PictureRect(c.output, c.image, c.placement), c.rect)
            << c.output.width << "x" << c.output.height << " scale " << c.placement.scale
            << (c.placement.integer ? " whole" : "")
            << (c.placement.square_pixels ? " square" : "");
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
    EXPECT_EQ(GraphicsMode().geometry.mouse_cell_height, 14);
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

// After full screen or a resize the host pointer is put where the program's cursor is: mapped
// back, that place must be the same driver position, at every size the picture can take, in
// window units rounded down as SDL takes them.
TEST(WindowView, PointerPlacedOnTheDriverMapsBackToIt) {
    const Size outputs[] = {{720, 540}, {1000, 600}, {1368, 1026}, {1920, 1080}, {643, 482}};
    for (const Size output : outputs) {
        for (const pc::DisplayMode& mode : {TextMode(), GraphicsMode()}) {
            const Rect dest = Letterbox(output, {mode.width, mode.height}, false);
            const Size extent = DriverExtent(mode);
            for (const Point driver : {Point{0, 0}, Point{639, 0}, Point{320, 100}, Point{7, 199},
                                       Point{extent.width - 1, extent.height - 1}}) {
                const auto [x, y] = front::view::DriverToPointer(driver, dest, extent);
                const double px = std::floor(x) + 0.5, py = std::floor(y) + 0.5;
                EXPECT_EQ(PointerToDriver(px, py, dest, extent), driver)
                    << output.width << "x" << output.height << " at " << driver.x << ","
                    << driver.y;
            }
        }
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
