// The EGA primitives against the planes: which bits of which byte each call changes, and the
// register state each leaves.
#include "render/ega.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/render_support.h"

namespace {

using test::ColourAt;
using test::GraphicsTest;
using test::InkPoints;
using test::Point;
using test::Points;

// Runs the EGA primitives on the emulated adapter reached through m() and compares plane bytes,
// pixel colours and registers with literal expected values. The drawing tests prepare known
// pixels, make the call, then look at the target and its surroundings, since a wrong mask or
// address shows up beside the pixel. Several also check the write state afterwards, because map
// mask, bit mask and set/reset outlast a call and would distort the next write. The clearing tests
// fill the planes first and measure how far the zeros reach; that length depends on
// demo::Ega().CurrentMode, which persists between calls.
class Ega : public GraphicsTest {};

TEST_F(Ega, PixelAddressGivesTheByteAndTheBitOfThePixel) {
    struct Case {
        // The address is y * 80 + (x >> 3) in 16 bits and the mask is 80h >> (x & 7). For (10, 2)
        // that is 160 + 1 = 161 and 80h >> 2 = 20h.
        int16_t x, y;
        uint16_t address;
        int16_t mask;
    };
    const Case cases[] = {
        {0, 0, 0, 0x80},       {10, 2, 161, 0x20}, {639, 349, 27999, 0x01},
        {7, 1, 80, 0x01},      {8, 1, 81, 0x80},  // next byte
        {-1, 0, 0x1FFF, 0x01},                    // X taken as unsigned: FFFFh >> 3
        {0, 820, 64, 0x80},                       // 820 x 80 = 65600 wraps to 64
        {3, -1, 0xFFB0, 0x10},                    // -80 wraps to FFB0h
    };
    for (const Case& c : cases) {
        // No case expects 7777h, so a call that failed to store the mask would be caught.
        int16_t mask = 0x7777;
        const uint16_t address = demo::PixelAddress(c.x, c.y, mask);
        EXPECT_EQ(address, c.address) << "(" << c.x << ", " << c.y << ")";
        EXPECT_EQ(mask, c.mask) << "(" << c.x << ", " << c.y << ")";
    }
    EXPECT_TRUE(InkPoints(m()).empty()) << "PixelAddress must not draw";
}

TEST_F(Ega, PlotPixelSetsOneBitInEachPlaneOfItsByte) {
    struct Case {
        int16_t x, y;
        int offset;
        uint8_t bit;
    };
    for (const Case& c :
         {Case{0, 0, 0, 0x80}, Case{639, 349, 27999, 0x01}, Case{10, 2, 161, 0x20}}) {
        for (int colour = 0; colour < 32; ++colour) {
            // Zeroed directly in the planes, so the whole-byte comparison below sees this call's
            // bit alone and nothing from the previous colour.
            for (int p = 0; p < 4; ++p) m().adapter().WritablePlane(p)[c.offset] = 0;
            demo::PlotPixel(c.x, c.y, static_cast<int16_t>(colour));
            for (int p = 0; p < 4; ++p) {
                // Plane p takes bit p of the colour, and bit 4 has no plane: 21 (10101b) expects
                // planes 0 and 2, just as 5 does, and 16 expects none.
                const uint8_t expected = (colour >> p) & 1 ? c.bit : 0;
                EXPECT_EQ(m().adapter().plane(p)[c.offset], expected)
                    << "plane " << p << " colour " << colour << " at (" << c.x << ", " << c.y
                    << ")";
            }
            ExpectDefaultWriteState();
        }
    }
}

TEST_F(Ega, PlotPixelOverwritesItsPixelAndKeepsTheRestOfTheByte) {
    // Eight pixels of one byte in eight colours, then the fourth plotted again.
    for (int16_t x = 16; x < 24; ++x) demo::PlotPixel(x, 5, static_cast<int16_t>(x - 16 + 8));
    // Pixel 19 holds 11 (1011b) at this point. Reaching 2 (0010b) means clearing planes 0 and 3,
    // so a plot that only set bits would fail.
    demo::PlotPixel(19, 5, 2);
    demo::PlotPixel(19, 5, 0x15);  // colour 5 from its low four bits
    for (int x = 16; x < 24; ++x) {
        EXPECT_EQ(ColourAt(m(), x, 5), x == 19 ? 5 : x - 16 + 8) << "x " << x;
    }
    ExpectDefaultWriteState();
}

TEST_F(Ega, PlotPixelOffTheScreenChangesNothing) {
    // Unclipped, these would land on other rows, in the memory behind the screen, or wrap.
    const Point off[] = {{640, 0}, {-1, 5}, {0, 350}, {639, -1}, {32767, 32767}, {-32768, 0}};
    for (const Point& p : off) {
        demo::PlotPixel(static_cast<int16_t>(p.first), static_cast<int16_t>(p.second), 15);
    }
    EXPECT_TRUE(InkPoints(m()).empty());
    // Starting at offset 0 takes in the memory behind the screen too: (0, 350) would land at 350 *
    // 80 = 28000, the first byte after the last row.
    EXPECT_TRUE(test::PlanesClearFrom(m(), 0));
}

TEST_F(Ega, PutMaskedByteColoursTheMaskedPixelsOnly) {
    struct Case {
        int16_t mask;
        int16_t colour;
        int expected[8];  // colours of the byte's pixels, left to right, after the write
    };
    // Before each write the byte's pixels hold the colours 1 to 8.
    const Case cases[] = {
        {0x00, 12, {1, 2, 3, 4, 5, 6, 7, 8}},
        {0xFF, 12, {12, 12, 12, 12, 12, 12, 12, 12}},
        {0x3C, 12, {1, 2, 12, 12, 12, 12, 7, 8}},
        {0x81, 0, {0, 2, 3, 4, 5, 6, 7, 0}},         // colour 0 clears
        {0x0F, 0x1E, {1, 2, 3, 4, 14, 14, 14, 14}},  // colour 30 acts as 14
        {0x1F0, 9, {9, 9, 9, 9, 5, 6, 7, 8}},        // only the mask's low byte counts
    };
    for (const Case& c : cases) {
        // Repainted for each case, as the previous one has overwritten some of these pixels.
        for (int16_t x = 0; x < 8; ++x)
            demo::PlotPixel(static_cast<int16_t>(40 + x), 7, static_cast<int16_t>(x + 1));
        int16_t ignored = 0;
        // The address is 7 * 80 + 5 = 565. Bit 7 of the mask is the leftmost pixel, so 3Ch
        // (00111100b) recolours pixels 2 to 5.
        demo::PutMaskedByte(demo::PixelAddress(40, 7, ignored), c.mask, c.colour);
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(ColourAt(m(), 40 + x, 7), c.expected[x])
                << "mask " << std::hex << c.mask << std::dec << " pixel " << x;
        }
        // Columns 39 and 48 are the nearest pixels of bytes 564 and 566, which a write wider than
        // one byte would reach.
        EXPECT_EQ(ColourAt(m(), 39, 7), 0);
        EXPECT_EQ(ColourAt(m(), 48, 7), 0);
        ExpectDefaultWriteState();
        // With set/reset left enabled, later writes in write mode 0 would take the set/reset
        // colour instead of the CPU's data.
        EXPECT_EQ(gc().enable_set_reset, 0);
    }
}

TEST_F(Ega, ResetEgaRegistersRestoresTheDefaults) {
    // A word write puts the low byte in the index port and the high byte in the data port after
    // it. Each register checked below is first moved off its default, or the reset could pass
    // without doing anything.
    pc::OutWord(0x3C4, 0x0302);  // map mask: planes 0 and 1
    pc::OutWord(0x3CE, 0x0F01);
    pc::OutWord(0x3CE, 0x0A02);
    pc::OutWord(0x3CE, 0x1B03);
    pc::OutWord(0x3CE, 0x0007);
    pc::OutWord(0x3CE, 0x0308);
    pc::OutWord(0x3CE, 0x0A05);
    demo::ResetEgaRegisters();
    const pc::VideoAdapter& a = m().adapter();
    EXPECT_EQ(a.sequencer.map_mask, 0x0F);
    EXPECT_EQ(a.graphics().enable_set_reset, 0x00);
    EXPECT_EQ(a.graphics().colour_compare, 0x00);
    EXPECT_EQ(a.graphics().data_rotate, 0x00);
    EXPECT_EQ(a.graphics().bit_mask, 0xFF);
    EXPECT_EQ(a.graphics().colour_dont_care, 0x0F);
    EXPECT_EQ(a.graphics().mode, 0x00);
}

class ClearVideoMemory : public GraphicsTest {
  protected:
    // A5h is nonzero in all four planes, so ClearedBytes stops at the first byte left alone.
    // Refill before measuring again, or zeros from the last clear are counted.
    void FillPlanes() {
        for (int p = 0; p < 4; ++p) {
            for (int i = 0; i < pc::VideoAdapter::kPlaneSize; ++i)
                m().adapter().WritablePlane(p)[i] = 0xA5;
        }
    }
    // The number of bytes from offset 0 that are 0 in all four planes.
    int ClearedBytes() {
        int count = 0;
        while (count < pc::VideoAdapter::kPlaneSize) {
            for (int p = 0; p < 4; ++p) {
                // One nonzero plane ends the count, so a clear that missed a plane measures as 0.
                if (m().adapter().plane(p)[count] != 0) return count;
            }
            ++count;
        }
        return count;
    }
    // Counts the mode queries (INT 10h AH=0Fh) made from here on.
    void CountModeQueries(uint8_t reported_mode) {
        m().HookInterrupt(0x10, [this, reported_mode](pc::Registers& regs) {
            // Other INT 10h functions are declined and leave the count unchanged.
            if (regs.ah() != 0x0F) return false;
            ++mode_queries_;
            regs.set_al(reported_mode);
            return true;
        });
    }
    int mode_queries_ = 0;
};

TEST_F(ClearVideoMemory, ClearsTheScreenOfTheNotedModeAndAsksForTheModeOnce) {
    CountModeQueries(0x10);
    FillPlanes();
    // Unqualified, the name would mean the fixture class here, not the function.
    demo::ClearVideoMemory();
    // 640 * 350 pixels at eight to a byte make 28000 bytes in each plane.
    EXPECT_EQ(ClearedBytes(), 28000);
    EXPECT_EQ(demo::Ega().CurrentMode, 0x10);
    FillPlanes();
    demo::ClearVideoMemory();
    EXPECT_EQ(ClearedBytes(), 28000);
    EXPECT_EQ(mode_queries_, 1) << "the noted mode is kept";
}

TEST_F(ClearVideoMemory, ByteCountFollowsTheNotedMode) {
    struct Case {
        uint8_t mode;
        int bytes;
    };
    for (const Case& c : {Case{0x0D, 28000}, Case{0x10, 28000}, Case{0x11, 38400},
                          Case{0x12, 38400}, Case{0x13, 64000}}) {
        // Set directly, so the length comes from this mode and not from the one noted in the
        // previous round.
        demo::Ega().CurrentMode = c.mode;
        FillPlanes();
        demo::ClearVideoMemory();
        EXPECT_EQ(ClearedBytes(), c.bytes) << "mode " << int{c.mode};
    }
}

TEST_F(ClearVideoMemory, ModeZeroFromTheBiosClearsNothing) {
    CountModeQueries(0x00);
    FillPlanes();
    demo::ClearVideoMemory();
    EXPECT_EQ(ClearedBytes(), 0);
    // Zero doubles as "no mode noted", so this second call has to ask the BIOS again.
    demo::ClearVideoMemory();
    EXPECT_EQ(mode_queries_, 2) << "a mode of 0 is not kept";
}

}  // namespace
