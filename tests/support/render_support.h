// Test helpers for the graphics screen: the machine fixture in mode 10h, pixel colours read from
// the four planes, and fonts made up for a case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "platform/machine/machine.h"
#include "platform/seam/seam.h"
#include "render/font_record.h"
#include "render/side_write.h"
#include "tests/support/machine_fixture.h"

namespace test {

constexpr int kWidth = 640;
constexpr int kHeight = 350;
constexpr int kScreenBytes = kWidth / 8 * kHeight;  // 28000 per plane

using Point = std::pair<int, int>;  // x, y
using Points = std::set<Point>;

inline int ColourAt(const pc::Machine& m, int x, int y) {
    const int offset = y * 80 + x / 8;
    const int bit = 7 - x % 8;
    int colour = 0;
    for (int p = 0; p < 4; ++p) colour |= ((m.adapter().plane(p)[offset] >> bit) & 1) << p;
    return colour;
}

// Every pixel of the screen whose colour is not 0, and only those of one colour.
inline Points InkPoints(const pc::Machine& m) {
    Points points;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (ColourAt(m, x, y) != 0) points.insert({x, y});
        }
    }
    return points;
}
inline Points PointsOfColour(const pc::Machine& m, int colour) {
    Points points;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (ColourAt(m, x, y) == colour) points.insert({x, y});
        }
    }
    return points;
}

// True when no plane holds a set bit at or after `offset` (memory the screen does not show).
inline bool PlanesClearFrom(const pc::Machine& m, int offset) {
    for (int p = 0; p < 4; ++p) {
        for (int i = offset; i < pc::VideoAdapter::kPlaneSize; ++i) {
            if (m.adapter().plane(p)[i] != 0) return false;
        }
    }
    return true;
}

inline std::string Describe(const Points& points) {
    std::string text;
    for (const Point& p : points) {
        text += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + ") ";
    }
    return text.empty() ? "none" : text;
}

inline demo::FontRecord MakeFont(int16_t first_code, int16_t glyph_count, int16_t height,
                                 std::string glyph_bytes) {
    demo::FontRecord font;
    font.FirstCode = first_code;
    font.GlyphCount = glyph_count;
    font.Height = height;
    font.GlyphBytes = std::move(glyph_bytes);
    return font;
}

inline void Draw(const std::string& text, int16_t x, int16_t y, int16_t colour, int16_t style,
                 const demo::FontRecord& font) {
    demo::SideWrite(text, x, y, colour, style, font.Height, font.GlyphBytes, font.FirstCode,
                    font.GlyphCount);
}

// The machine fixture in the 640x350 16-colour mode.
class GraphicsTest : public test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        SetBiosMode(0x10);
    }

    static void SetBiosMode(uint8_t mode) {
        pc::Registers regs;
        regs.ax = mode;
        pc::Interrupt(0x10, regs);
    }
    const pc::VideoAdapter::GraphicsController& gc() { return m().adapter().graphics(); }

    // The primitives must leave write mode 0 and the full bit mask behind them.
    void ExpectDefaultWriteState() {
        EXPECT_EQ(gc().mode & 0x03, 0) << "write mode left behind";
        EXPECT_EQ(gc().bit_mask, 0xFF) << "bit mask left behind";
    }
};

}  // namespace test
