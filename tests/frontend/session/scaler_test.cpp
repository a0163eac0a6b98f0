// The window's CPU scaling: which picture pixels each window pixel takes, that edges stay sharp,
// and that only what changed is drawn again.
#include "frontend/session/scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "frontend/common/png.h"
#include "platform/host/frame.h"
#include "tests/support/png_support.h"

namespace {

using front::view::AxisTaps;
using front::view::CrtLook;
using front::view::Damage;
using front::view::FindDamage;
using front::view::PixelLayout;
using front::view::Rect;
using front::view::Scaler;
using front::view::Tap;

TEST(AxisTaps, WholeFactorsAreNearestNeighbour) {
    for (int factor : {1, 2, 3, 5}) {
        const std::vector<Tap> taps = AxisTaps(400, 400 * factor);
        ASSERT_EQ(taps.size(), static_cast<size_t>(400 * factor));
        for (int o = 0; o < 400 * factor; ++o) {
            ASSERT_EQ(taps[o], (Tap{o / factor, 256})) << "factor " << factor << " pixel " << o;
        }
    }
}

// Each window pixel takes what it covers: its weights, summed per picture pixel, give the area
// of the window that the picture pixel covers (dest / source pixels), give or take rounding.
TEST(AxisTaps, WeightsFollowTheCoveredArea) {
    struct Case {
        int source, dest;
    };
    for (const Case& c : {Case{400, 540}, Case{350, 480}, Case{640, 720}, Case{400, 1080},
                          Case{350, 1080}, Case{720, 1000}}) {
        const std::vector<Tap> taps = AxisTaps(c.source, c.dest);
        std::vector<double> covered(static_cast<size_t>(c.source), 0.0);
        int mixed = 0;
        for (int o = 0; o < c.dest; ++o) {
            const Tap& tap = taps[static_cast<size_t>(o)];
            ASSERT_GE(tap.index, 0);
            ASSERT_LT(tap.index + (tap.weight < 256 ? 1 : 0), c.source);
            ASSERT_GT(tap.weight, 0);
            ASSERT_LE(tap.weight, 256);
            // Window pixel o starts at o * source / dest: its tap is the picture pixel there (or
            // the next one, when it reaches into this one by less than a 256th).
            const int start = o * c.source / c.dest;
            ASSERT_TRUE(tap.index == start || (tap.index == start + 1 && tap.weight == 256))
                << c.source << "->" << c.dest << " " << o;
            covered[static_cast<size_t>(tap.index)] += tap.weight / 256.0;
            if (tap.weight < 256) {
                ++mixed;
                covered[static_cast<size_t>(tap.index) + 1] += (256 - tap.weight) / 256.0;
            }
        }
        const double area = static_cast<double>(c.dest) / c.source;
        for (int i = 0; i < c.source; ++i) {
            EXPECT_NEAR(covered[static_cast<size_t>(i)], area, 2.0 / 256)
                << c.source << "->" << c.dest << " picture pixel " << i;
        }
        // At most one mixed window pixel per edge between two picture pixels: sharp, not blurred.
        EXPECT_LE(mixed, c.source - 1) << c.source << "->" << c.dest;
    }
}

TEST(AxisTaps, ShrinkingTakesThePixelUnderTheCentre) {
    const std::vector<Tap> taps = AxisTaps(720, 360);
    ASSERT_EQ(taps.size(), 360u);
    for (int o = 0; o < 360; ++o) EXPECT_EQ(taps[o], (Tap{2 * o + 1, 256})) << o;
    EXPECT_TRUE(AxisTaps(0, 10).empty());
    EXPECT_TRUE(AxisTaps(10, 0).empty());
}

TEST(ScalerMix, BlendsEachChannel) {
    EXPECT_EQ(Scaler::Mix(0xFF0000, 0x0000FF, 256), 0xFF0000u);
    EXPECT_EQ(Scaler::Mix(0xFF0000, 0x0000FF, 0), 0x0000FFu);
    EXPECT_EQ(Scaler::Mix(0xFFFFFF, 0x000000, 128), 0x808080u);
    EXPECT_EQ(Scaler::Mix(0x0000AA, 0xAAAAAA, 64), 0x8080AAu);
}

pc::Frame Checkerboard(int width, int height) {
    pc::Frame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            frame.pixels[static_cast<size_t>(y) * width + x] =
                pc::PaletteColour((x + y) % 2 ? 15 : 1);
        }
    }
    return frame;
}

// Every window pixel is the area-weighted mix of the picture pixels it covers, computed here the
// long way; in particular a window pixel wholly inside one picture pixel has its exact colour.
TEST(Scaler, DrawsTheAreaWeightedPicture) {
    const pc::Frame frame = Checkerboard(9, 5);
    const int dest_w = 20, dest_h = 7;
    Scaler scaler;
    scaler.Prepare(frame.width, frame.height, dest_w, dest_h);
    std::vector<uint32_t> out(static_cast<size_t>(dest_w) * dest_h, 0xDEADBEEF);
    scaler.Draw(frame, {0, 0, dest_w, dest_h}, PixelLayout{}, out.data(), dest_w);
    for (int oy = 0; oy < dest_h; ++oy) {
        for (int ox = 0; ox < dest_w; ++ox) {
            double channels[3] = {0, 0, 0};
            // Sample the pixel's footprint finely.
            const int n = 64;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    const double x = (ox + (sx + 0.5) / n) * frame.width / dest_w;
                    const double y = (oy + (sy + 0.5) / n) * frame.height / dest_h;
                    const uint32_t rgb = Scaler::Rgb(
                        frame
                            .pixels[static_cast<size_t>(y) * frame.width + static_cast<size_t>(x)]);
                    channels[0] += (rgb >> 16 & 0xFF) / double(n * n);
                    channels[1] += (rgb >> 8 & 0xFF) / double(n * n);
                    channels[2] += (rgb & 0xFF) / double(n * n);
                }
            }
            const uint32_t got = out[static_cast<size_t>(oy) * dest_w + ox];
            EXPECT_NEAR(got >> 16 & 0xFF, channels[0], 6) << ox << "," << oy;
            EXPECT_NEAR(got >> 8 & 0xFF, channels[1], 6) << ox << "," << oy;
            EXPECT_NEAR(got & 0xFF, channels[2], 6) << ox << "," << oy;
        }
    }
}

TEST(Scaler, PacksIntoTheWindowsPixelLayout) {
    pc::Frame frame;
    frame.width = frame.height = 1;
    frame.pixels = {pc::PaletteColour(12)};  // FF5555
    Scaler scaler;
    scaler.Prepare(1, 1, 2, 2);
    PixelLayout layout;
    layout.red_shift = 0;
    layout.green_shift = 8;
    layout.blue_shift = 16;
    layout.opaque = 0xFF000000u;
    uint32_t out[4] = {};
    scaler.Draw(frame, {0, 0, 2, 2}, layout, out, 2);
    for (uint32_t pixel : out) EXPECT_EQ(pixel, 0xFF5555FFu);
}

// The run of window pixels that a span of picture pixels colours is exactly those whose taps
// reach into the span, at whole and other factors, enlarging and shrinking, at both edges.
TEST(TapSpan, IsEveryWindowPixelThatReachesTheSpan) {
    struct Case {
        int source, dest;
    };
    for (const Case& c : {Case{720, 1440}, Case{400, 1080}, Case{720, 1000}, Case{350, 480},
                          Case{640, 1600}, Case{720, 500}, Case{7, 3}}) {
        const std::vector<Tap> taps = AxisTaps(c.source, c.dest);
        for (const auto& [first, last] :
             std::vector<std::pair<int, int>>{{0, 0},
                                              {0, c.source - 1},
                                              {c.source - 1, c.source - 1},
                                              {c.source / 3, c.source / 3},
                                              {c.source / 2, c.source / 2 + 8},
                                              {c.source / 5, c.source / 5 + 1}}) {
            int begin = -1, end = -1;
            for (int o = 0; o < c.dest; ++o) {
                const Tap& tap = taps[static_cast<size_t>(o)];
                if (tap.index + (tap.weight < 256 ? 1 : 0) < first || tap.index > last) continue;
                if (begin < 0) begin = o;
                EXPECT_TRUE(end < 0 || end == o) << "not one run";
                end = o + 1;
            }
            const std::pair<int, int> span = front::view::TapSpan(taps, first, last);
            if (begin < 0) {
                EXPECT_EQ(span.first, span.second) << c.source << "->" << c.dest;
            } else {
                EXPECT_EQ(span, std::make_pair(begin, end))
                    << c.source << "->" << c.dest << " pixels " << first << ".." << last;
            }
        }
    }
}

// Drawing only the window pixels that a change touches gives the same window as drawing it all.
TEST(Scaler, DrawingTheAffectedAreaEqualsDrawingEverything) {
    pc::Frame before = Checkerboard(720, 400);
    pc::Frame after = before;
    // A cursor of two scan lines under the cell at row 24, column 50.
    for (int y = 23 * 16 + 14; y < 23 * 16 + 16; ++y) {
        for (int x = 49 * 9; x < 50 * 9; ++x) {
            after.pixels[static_cast<size_t>(y) * 720 + x] = pc::PaletteColour(7);
        }
    }
    const Damage damage = FindDamage(before, after);
    ASSERT_TRUE(damage.any);
    EXPECT_EQ(damage.rect, (Rect{49 * 9, 23 * 16 + 14, 9, 2}));

    for (const bool crt : {false, true}) {
        for (const Rect& dest : {Rect{0, 0, 720, 540}, Rect{0, 0, 1440, 1080},
                                 Rect{0, 0, 1000, 777}, Rect{0, 0, 2160, 1600}}) {
            Scaler scaler;
            scaler.Prepare(720, 400, dest.width, dest.height, {crt, false});
            const size_t size = static_cast<size_t>(dest.width) * dest.height;
            std::vector<uint32_t> whole(size), partial(size);
            scaler.Draw(before, {0, 0, dest.width, dest.height}, PixelLayout{}, partial.data(),
                        dest.width);
            const Rect area = scaler.Affected(damage.rect);
            EXPECT_GT(area.width, 0);
            // The CRT's glow reaches one picture pixel to either side.
            EXPECT_LE(area.width, (crt ? 11 : 9) * dest.width / 720 + 2);
            EXPECT_LE(area.height, 2 * dest.height / 400 + 2);
            scaler.Draw(after, area, PixelLayout{}, partial.data(), dest.width);
            scaler.Draw(after, {0, 0, dest.width, dest.height}, PixelLayout{}, whole.data(),
                        dest.width);
            EXPECT_EQ(partial, whole) << dest.width << "x" << dest.height << " crt " << crt;
        }
    }
}

// Any area, at any column and of any width, gets the window pixels the whole drawing gives it.
TEST(Scaler, AnyAreaDrawsWhatTheWholeDrawsThere) {
    const pc::Frame frame = Checkerboard(720, 400);
    for (const Rect& dest : {Rect{0, 0, 1440, 1080}, Rect{0, 0, 1000, 777}}) {
        Scaler scaler;
        scaler.Prepare(720, 400, dest.width, dest.height);
        const size_t size = static_cast<size_t>(dest.width) * dest.height;
        std::vector<uint32_t> whole(size);
        scaler.Draw(frame, {0, 0, dest.width, dest.height}, PixelLayout{}, whole.data(),
                    dest.width);
        for (const Rect& area : {Rect{1, 3, 1, 2}, Rect{7, 5, 10, 4}, Rect{100, 60, 333, 9},
                                 Rect{dest.width - 3, 0, 3, 3}}) {
            std::vector<uint32_t> part(size, 0xDEADBEEF);
            scaler.Draw(frame, area, PixelLayout{}, part.data(), dest.width);
            for (int y = 0; y < dest.height; ++y) {
                for (int x = 0; x < dest.width; ++x) {
                    const size_t at = static_cast<size_t>(y) * dest.width + x;
                    const bool inside = x >= area.x && x < area.x + area.width && y >= area.y &&
                                        y < area.y + area.height;
                    ASSERT_EQ(part[at], inside ? whole[at] : 0xDEADBEEF)
                        << dest.width << ": " << x << "," << y;
                }
            }
        }
    }
}

// The scanlines' depth follows the vertical scale: none below 2.5 window rows a picture row.
TEST(CrtLook, ScanlinesDeepenWithTheVerticalScale) {
    struct Case {
        int source, dest, depth;
    };
    for (const Case& c :
         {Case{400, 400, 0}, Case{400, 800, 0}, Case{400, 999, 0}, Case{400, 1000, 77},
          Case{400, 1300, 102}, Case{350, 1400, 128}, Case{400, 4000, 128}, Case{0, 100, 0}}) {
        EXPECT_EQ(front::view::ScanlineDepth(c.source, c.dest), c.depth)
            << c.source << "->" << c.dest;
    }
}

// One flat colour through the CRT look, 4x: rows on the beam keep it, the rows between picture
// lines are darker by the depth, less the glow filling in; below 2.5 every row keeps it.
TEST(CrtLook, ScanlinesDarkenBetweenThePictureLines) {
    pc::Frame flat;
    flat.width = 8;
    flat.height = 4;
    flat.pixels.assign(32, pc::PaletteColour(7));
    for (const int scale : {2, 4}) {
        Scaler scaler;
        scaler.Prepare(8, 4, 8 * scale, 4 * scale, {true, true});
        std::vector<uint32_t> out(static_cast<size_t>(64 * scale * scale));
        scaler.Draw(flat, {0, 0, 8 * scale, 4 * scale}, PixelLayout{}, out.data(), 8 * scale);
        std::vector<uint32_t> column;
        for (int y = 0; y < 4 * scale; ++y)
            column.push_back(out[static_cast<size_t>(y * 8 * scale)]);
        if (scale == 2) {
            for (const uint32_t pixel : column) EXPECT_EQ(pixel, 0xAAAAAAu);
            continue;
        }
        // Rows 0-3 cover line 0: centres at 1/8, 3/8, 5/8, 7/8 of it, 3/4 and 1/4 off the beam.
        // The depth at 4x is 128: gain 256 - 128 * (3/4)^2 = 184, 256 - 128 / 16 = 248; the
        // light kept is 128 + gain / 2: 220 and 252 of 256.
        const uint32_t far = 0xAA * 220 / 256, near = 0xAA * 252 / 256;
        const auto grey = [](uint32_t level) { return level << 16 | level << 8 | level; };
        EXPECT_EQ(column, (std::vector<uint32_t>{grey(far), grey(near), grey(near), grey(far),
                                                 grey(far), grey(near), grey(near), grey(far),
                                                 grey(far), grey(near), grey(near), grey(far),
                                                 grey(far), grey(near), grey(near), grey(far)}));
    }
}

// The mask tints the columns of a colour tube only, and only from three window pixels a picture
// pixel; a monochrome tube keeps its phosphor's hue in every column.
TEST(CrtLook, TheMaskTintsColourTubesOnly) {
    pc::Frame flat;
    flat.width = 4;
    flat.height = 4;
    flat.pixels.assign(16, pc::RgbPixel(0xFF, 0xB0, 0x00));  // amber
    struct Case {
        int scale;
        bool monochrome, tinted;
    };
    for (const Case& c : {Case{4, false, true}, Case{4, true, false}, Case{2, false, false}}) {
        Scaler scaler;
        const int size = 4 * c.scale;
        scaler.Prepare(4, 4, size, size, {true, c.monochrome});
        std::vector<uint32_t> out(static_cast<size_t>(size * size));
        scaler.Draw(flat, {0, 0, size, size}, PixelLayout{}, out.data(), size);
        // Along a row on the beam (the second of each picture line at 4x, the first at 2x).
        const uint32_t* row = out.data() + (c.scale == 4 ? size : 0);
        bool differ = false;
        for (int x = 0; x < size; ++x) {
            const uint32_t p = row[x];
            differ = differ || p != row[0];
            EXPECT_GE(p >> 16 & 0xFF, p >> 8 & 0xFF) << x;  // still amber: red over green
            EXPECT_GE(p >> 8 & 0xFF, p & 0xFF) << x;
        }
        EXPECT_EQ(differ, c.tinted) << c.scale << " " << c.monochrome;
        if (c.tinted) {
            // That row keeps 252/256 of the light: FBh, ADh. The mask at depth 128 takes 38/256
            // of the channels a column does not let through: ADh to 93h, FBh to D6h.
            EXPECT_EQ(row[0], 0xFB9300u) << "a red column";
            EXPECT_EQ(row[1], 0xD6AD00u) << "a green column";
            EXPECT_EQ(row[2], 0xD69300u) << "a blue column";
        }
    }
}

// The CRT look at 3x (scanlines at depth 102, mask and glow) over the introduction's upper left
// corner: tests/data/crt/3x-introduction.png. GLYPHDEMO_UPDATE_GOLDEN=1 rewrites it.
TEST(CrtLook, GoldenAtThreeTimes) {
    const std::string data = std::string(GLYPHDEMO_TEST_DATA);
    const test::DecodedPng screen = test::ReadPngFile(data + "/golden/vga-01-introduction.png");
    ASSERT_TRUE(screen.ok && screen.width == 720 && screen.height == 400);
    pc::Frame corner;  // 20 cells by 4 rows: a banner letter's corner and its shadow
    corner.width = 180;
    corner.height = 64;
    for (int y = 0; y < corner.height; ++y) {
        const auto* row = screen.pixels.data() + static_cast<size_t>(y) * screen.width;
        corner.pixels.insert(corner.pixels.end(), row, row + corner.width);
    }
    Scaler scaler;
    scaler.Prepare(180, 64, 540, 192, {true, false});
    pc::Frame shown;
    shown.width = 540;
    shown.height = 192;
    shown.pixels.resize(540 * 192);
    scaler.Draw(corner, {0, 0, 540, 192}, PixelLayout{0, 8, 16, 0xFF000000u}, shown.pixels.data(),
                540);
    const std::string expected = data + "/crt/3x-introduction.png";
    std::string error;
    if (std::getenv("GLYPHDEMO_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(front::WritePngFile(shown, expected, &error)) << error;
        return;
    }
    const test::DecodedPng golden = test::ReadPngFile(expected);
    ASSERT_TRUE(golden.ok) << expected;
    EXPECT_EQ(golden.pixels, shown.pixels)
        << "the CRT look changed; when meant, GLYPHDEMO_UPDATE_GOLDEN=1 rewrites " << expected;
}

// The window (0x00RRGGBB) and the page (bytes R, G, B, A) get the same colours, plain and with
// the CRT's mask, at whole and other factors, and so does a layout of no whole bytes.
TEST(Scaler, EveryLayoutGetsTheSameColours) {
    const pc::Frame frame = Checkerboard(60, 20);
    for (const CrtLook look : {CrtLook{}, CrtLook{true, false}}) {
        for (const int width : {120, 200}) {
            SCOPED_TRACE(testing::Message() << "crt " << look.on << ", width " << width);
            Scaler scaler;
            scaler.Prepare(60, 20, width, 90, look);
            const size_t size = static_cast<size_t>(width) * 90;
            std::vector<uint32_t> window(size), page(size), other(size);
            scaler.Draw(frame, {0, 0, width, 90}, PixelLayout{}, window.data(), width);
            scaler.Draw(frame, {0, 0, width, 90}, PixelLayout{0, 8, 16, 0xFF000000u}, page.data(),
                        width);
            // A layout of its own: blue high, red low.
            scaler.Draw(frame, {0, 0, width, 90}, PixelLayout{8, 16, 24, 0}, other.data(), width);
            for (size_t i = 0; i < size; ++i) {
                const uint32_t rgb = window[i];
                ASSERT_EQ(page[i],
                          0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF))
                    << i;
                ASSERT_EQ(other[i],
                          (rgb >> 16 & 0xFF) << 8 | (rgb >> 8 & 0xFF) << 16 | (rgb & 0xFF) << 24)
                    << i;
            }
        }
    }
}

TEST(FindDamage, NothingOnePixelOrEverything) {
    const pc::Frame a = Checkerboard(16, 8);
    EXPECT_FALSE(FindDamage(a, a).any);

    pc::Frame b = a;
    b.pixels[3 * 16 + 5] = pc::PaletteColour(4);
    Damage damage = FindDamage(a, b);
    EXPECT_TRUE(damage.any);
    EXPECT_EQ(damage.rect, (Rect{5, 3, 1, 1}));

    const pc::Frame c = Checkerboard(8, 8);  // another mode: all of it
    damage = FindDamage(a, c);
    EXPECT_TRUE(damage.any);
    EXPECT_EQ(damage.rect, (Rect{0, 0, 8, 8}));

    damage = FindDamage(pc::Frame{}, a);  // nothing shown yet
    EXPECT_TRUE(damage.any);
    EXPECT_EQ(damage.rect, (Rect{0, 0, 16, 8}));
}

// A frame that does not match the size the scaler was prepared for, or a window area outside the
// picture, draws nothing rather than reading or writing out of bounds.
TEST(Scaler, IgnoresMismatchedFramesAndAreas) {
    const pc::Frame frame = Checkerboard(8, 8);
    Scaler scaler;
    scaler.Prepare(16, 16, 32, 32);
    std::vector<uint32_t> out(32 * 32, 7);
    scaler.Draw(frame, {0, 0, 32, 32}, PixelLayout{}, out.data(), 32);
    scaler.Prepare(8, 8, 32, 32);
    scaler.Draw(frame, {-1, 0, 4, 4}, PixelLayout{}, out.data(), 32);
    scaler.Draw(frame, {40, 40, 4, 4}, PixelLayout{}, out.data(), 32);
    for (uint32_t pixel : out) ASSERT_EQ(pixel, 7u);
    scaler.Draw(frame, {30, 30, 10, 10}, PixelLayout{}, out.data(), 32);  // clipped to 2x2
    EXPECT_NE(out[31 * 32 + 31], 7u);
    EXPECT_EQ(out[29 * 32 + 29], 7u);
}

}  // namespace
