// The planes of mode 10h behind the sequencer and the graphics controller, as the program's
// drawing routines reach them: word writes to 3C4h/3CEh and byte accesses at A000h.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/host/screen.h"
#include "platform/machine/machine.h"
#include "platform/seam/seam.h"
#include "tests/support/interrupt_helpers.h"
#include "tests/support/machine_fixture.h"

namespace {

using Planes = std::array<uint8_t, 4>;

class PlanarTest : public test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        test::Raise(0x10, 0x0010);
    }

    // Graphics controller and sequencer registers, index in the low byte as the program sends.
    static void Gc(uint8_t index, uint8_t value) {
        pc::OutWord(0x3CE, static_cast<uint16_t>(value << 8 | index));
    }
    static void MapMask(uint8_t value) {
        pc::OutWord(0x3C4, static_cast<uint16_t>(value << 8 | 2));
    }

    void SetPlanes(uint16_t offset, Planes bytes) {
        for (int p = 0; p < 4; ++p) m().adapter().WritablePlane(p)[offset] = bytes[p];
    }
    Planes PlanesAt(uint16_t offset) const {
        Planes bytes{};
        for (int p = 0; p < 4; ++p) bytes[p] = m().adapter().plane(p)[offset];
        return bytes;
    }
};

TEST_F(PlanarTest, WriteModeZeroThroughMapMaskAndSetReset) {
    struct Case {
        const char* what;
        uint8_t map_mask, set_reset, enable_set_reset, value;
        Planes expected;  // from planes that all held 11h
    };
    const Case kCases[] = {
        {"all planes take the byte", 0x0F, 0x00, 0x00, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},
        {"map mask keeps planes 1 and 3", 0x05, 0x00, 0x00, 0x3C, {0x3C, 0x11, 0x3C, 0x11}},
        {"set/reset on every plane", 0x0F, 0x0A, 0x0F, 0x5A, {0x00, 0xFF, 0x00, 0xFF}},
        {"set/reset on planes 0 and 1", 0x0F, 0x02, 0x03, 0x5A, {0x00, 0xFF, 0x5A, 0x5A}},
        {"set/reset under the map mask", 0x08, 0x0F, 0x0F, 0x00, {0x11, 0x11, 0x11, 0xFF}},
    };
    for (const Case& c : kCases) {
        SetPlanes(40, {0x11, 0x11, 0x11, 0x11});
        MapMask(c.map_mask);
        Gc(0, c.set_reset);
        Gc(1, c.enable_set_reset);
        pc::PokeByte(0xA000, 40, c.value);
        EXPECT_EQ(PlanesAt(40), c.expected) << c.what;
    }
}

TEST_F(PlanarTest, BitMaskKeepsTheLatchedPixels) {
    SetPlanes(7, {0xF0, 0x0F, 0xFF, 0x00});
    Gc(8, 0x18);
    (void)pc::PeekByte(0xA000, 7);  // latches
    pc::PokeByte(0xA000, 7, 0x00);
    EXPECT_EQ(PlanesAt(7), (Planes{0xE0, 0x07, 0xE7, 0x00}));
}

TEST_F(PlanarTest, UnmaskedPixelsComeFromTheLastByteRead) {
    // The latches hold what the last read loaded, not the byte being written.
    SetPlanes(0, {0xAA, 0x55, 0xF0, 0x0F});
    SetPlanes(1, {0x00, 0x00, 0x00, 0x00});
    (void)pc::PeekByte(0xA000, 0);
    Gc(8, 0x0F);
    pc::PokeByte(0xA000, 1, 0xFF);
    EXPECT_EQ(PlanesAt(1), (Planes{0xAF, 0x5F, 0xFF, 0x0F}));
}

TEST_F(PlanarTest, TheLatchesKeepWhatWasReadWhenThePlanesChangeUnderThem) {
    // Between the read and the write the byte read changes; the unmasked pixels of the write
    // still come from the latches, not from what the planes hold now.
    struct Case {
        const char* what;
        uint8_t read;  // in every plane when the latches load
        void (*change)(pc::Machine&);
    };
    const Case kCases[] = {
        {"a write to the byte read", 0x00, [](pc::Machine&) { pc::PokeByte(0xA000, 300, 0xFF); }},
        {"a byte put through a plane pointer", 0x00,
         [](pc::Machine& m) {
             for (int p = 0; p < 4; ++p) m.adapter().WritablePlane(p)[300] = 0xFF;
         }},
        {"a mode set that clears the planes", 0xA0,
         [](pc::Machine&) { test::Raise(0x10, 0x0010); }},
    };
    for (const Case& c : kCases) {
        SetPlanes(300, {c.read, c.read, c.read, c.read});
        (void)pc::PeekByte(0xA000, 300);
        c.change(m());
        Gc(5, 0x02);
        Gc(8, 0x0F);
        pc::PokeByte(0xA000, 300, 0x0F);  // colour 15 in the low four pixels
        const auto expected = static_cast<uint8_t>((c.read & 0xF0) | 0x0F);
        EXPECT_EQ(PlanesAt(300), (Planes{expected, expected, expected, expected})) << c.what;
        Gc(8, 0xFF);
        Gc(5, 0x00);
    }
}

TEST_F(PlanarTest, WriteModeTwoSpreadsTheColourUnderTheBitMask) {
    struct Case {
        uint8_t colour, mask;
        Planes expected;  // from FFh, 00h, AAh, 55h
    };
    const Case kCases[] = {
        {0x06, 0x81, {0x7E, 0x81, 0xAB, 0x54}},
        {0x0F, 0xFF, {0xFF, 0xFF, 0xFF, 0xFF}},
        {0x00, 0xFF, {0x00, 0x00, 0x00, 0x00}},
        {0x0F, 0x00, {0xFF, 0x00, 0xAA, 0x55}},  // mask 0 changes nothing
        {0x1F, 0x80, {0xFF, 0x80, 0xAA, 0xD5}},  // colours from 16 act as their low four bits
    };
    for (const Case& c : kCases) {
        SetPlanes(100, {0xFF, 0x00, 0xAA, 0x55});
        Gc(5, 0x02);
        Gc(8, c.mask);
        (void)pc::PeekByte(0xA000, 100);
        pc::PokeByte(0xA000, 100, c.colour);
        EXPECT_EQ(PlanesAt(100), c.expected)
            << "colour " << int{c.colour} << " mask " << int{c.mask};
    }
}

TEST_F(PlanarTest, PlottingAPixelTwiceLeavesTheSecondColourAndTheNeighbours) {
    // The recipe of the program's pixel plot: mode 2, mask, read, write, restore.
    auto plot = [](uint16_t offset, uint8_t mask, uint8_t colour) {
        Gc(5, 0x02);
        Gc(8, mask);
        (void)pc::PeekByte(0xA000, offset);
        pc::PokeByte(0xA000, offset, colour);
        Gc(8, 0xFF);
        Gc(5, 0x00);
    };
    SetPlanes(27999, {0xFF, 0x00, 0xFF, 0x00});  // colour 5 everywhere
    plot(27999, 0x01, 0x0E);
    plot(27999, 0x01, 0x03);
    EXPECT_EQ(PlanesAt(27999), (Planes{0xFF, 0x01, 0xFE, 0x00}));
    EXPECT_EQ(m().adapter().graphics().mode, 0x00);
    EXPECT_EQ(m().adapter().graphics().bit_mask, 0xFF);
}

TEST_F(PlanarTest, RotateAndFunctionSelect) {
    struct Case {
        const char* what;
        uint8_t rotate, value;
        Planes expected;  // latches and planes held F0h
    };
    const Case kCases[] = {
        {"rotate by four", 0x04, 0x1E, {0xE1, 0xE1, 0xE1, 0xE1}},
        {"rotate by one", 0x01, 0x03, {0x81, 0x81, 0x81, 0x81}},
        {"and", 0x08, 0x3C, {0x30, 0x30, 0x30, 0x30}},
        {"or", 0x10, 0x3C, {0xFC, 0xFC, 0xFC, 0xFC}},
        {"xor", 0x18, 0xFF, {0x0F, 0x0F, 0x0F, 0x0F}},
    };
    for (const Case& c : kCases) {
        SetPlanes(9, {0xF0, 0xF0, 0xF0, 0xF0});
        (void)pc::PeekByte(0xA000, 9);
        Gc(3, c.rotate);
        pc::PokeByte(0xA000, 9, c.value);
        EXPECT_EQ(PlanesAt(9), c.expected) << c.what;
    }
}

TEST_F(PlanarTest, WriteModesOneAndThree) {
    SetPlanes(0, {0x12, 0x34, 0x56, 0x78});
    (void)pc::PeekByte(0xA000, 0);
    Gc(5, 0x01);  // the latches as they are, whatever the value and the bit mask
    Gc(8, 0x00);
    pc::PokeByte(0xA000, 5, 0xFF);
    EXPECT_EQ(PlanesAt(5), (Planes{0x12, 0x34, 0x56, 0x78}));

    SetPlanes(6, {0x00, 0xFF, 0x00, 0xFF});
    (void)pc::PeekByte(0xA000, 6);
    Gc(5, 0x03);  // set/reset colour under (value AND bit mask)
    Gc(0, 0x0C);
    Gc(8, 0xF0);
    pc::PokeByte(0xA000, 6, 0x3C);
    EXPECT_EQ(PlanesAt(6), (Planes{0x00, 0xCF, 0x30, 0xFF}));
}

// The map mask picks the planes in every write mode: those left out keep their bytes, whatever
// the latches, the colour or set/reset bring.
TEST_F(PlanarTest, MapMaskHoldsInWriteModesOneToThree) {
    struct Case {
        const char* what;
        uint8_t mode, map_mask;
        Planes expected;  // latches 12h, 34h, 56h, 78h over planes of 00h
    };
    const Case kCases[] = {
        {"mode 1: the latches into planes 1 and 3", 1, 0x0A, {0x00, 0x34, 0x00, 0x78}},
        {"mode 1: the latches into plane 0", 1, 0x01, {0x12, 0x00, 0x00, 0x00}},
        {"mode 2: colour 15 into planes 0 and 2", 2, 0x05, {0xFF, 0x00, 0xFF, 0x00}},
        {"mode 2: colour 15 into planes 1 and 3", 2, 0x0A, {0x00, 0xFF, 0x00, 0xFF}},
        {"mode 3: set/reset 15 into plane 3", 3, 0x08, {0x00, 0x00, 0x00, 0xFF}},
        {"mode 3: set/reset 15 into planes 0 and 1", 3, 0x03, {0xFF, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : kCases) {
        SetPlanes(0, {0x12, 0x34, 0x56, 0x78});
        SetPlanes(5, {0x00, 0x00, 0x00, 0x00});
        (void)pc::PeekByte(0xA000, 0);
        MapMask(c.map_mask);
        Gc(5, c.mode);
        Gc(0, 0x0F);
        pc::PokeByte(0xA000, 5, c.mode == 2 ? 0x0F : 0xFF);
        EXPECT_EQ(PlanesAt(5), c.expected) << c.what;
        MapMask(0x0F);
        Gc(5, 0x00);
    }
}

// The function select combines the colour with the latches before the bit mask picks the pixels.
// Mode 2 takes the colour from the byte written, unrotated; mode 3 takes it from set/reset and
// narrows the bit mask by the rotated byte. Each function gives planes no other function gives.
TEST_F(PlanarTest, WriteModesTwoAndThreeCombineWithTheLatches) {
    struct Case {
        const char* what;
        uint8_t mode, function;
        Planes expected;  // latches F0h, 0Fh, CCh, 33h; colour 5; bit mask 3Ch; rotate by four
    };
    const Case kCases[] = {
        {"mode 2 replace", 2, 0, {0xFC, 0x03, 0xFC, 0x03}},
        {"mode 2 and", 2, 1, {0xF0, 0x03, 0xCC, 0x03}},
        {"mode 2 or", 2, 2, {0xFC, 0x0F, 0xFC, 0x33}},
        {"mode 2 xor", 2, 3, {0xCC, 0x0F, 0xF0, 0x33}},
        // The byte 0Fh rotated is F0h: only bits 5 and 4 of the bit mask stay.
        {"mode 3 replace", 3, 0, {0xF0, 0x0F, 0xFC, 0x03}},
        {"mode 3 and", 3, 1, {0xF0, 0x0F, 0xCC, 0x03}},
        {"mode 3 or", 3, 2, {0xF0, 0x0F, 0xFC, 0x33}},
        {"mode 3 xor", 3, 3, {0xC0, 0x0F, 0xFC, 0x33}},
    };
    for (const Case& c : kCases) {
        SetPlanes(200, {0xF0, 0x0F, 0xCC, 0x33});
        (void)pc::PeekByte(0xA000, 200);
        Gc(5, c.mode);
        Gc(3, static_cast<uint8_t>(c.function << 3 | 4));
        Gc(0, 0x05);  // set/reset, the colour of mode 3
        Gc(8, 0x3C);
        pc::PokeByte(0xA000, 200, c.mode == 2 ? 0x05 : 0x0F);
        EXPECT_EQ(PlanesAt(200), c.expected) << c.what;
    }
}

TEST_F(PlanarTest, ReadModes) {
    SetPlanes(3, {0xF0, 0x00, 0xFF, 0x0F});
    for (uint8_t plane = 0; plane < 4; ++plane) {
        Gc(4, plane);
        EXPECT_EQ(pc::PeekByte(0xA000, 3), PlanesAt(3)[plane]) << "plane " << int{plane};
    }
    // Read mode 1: pixels 7-4 have colour 5, pixels 3-0 colour 0Ch.
    struct Case {
        uint8_t compare, dont_care, expected;
    };
    const Case kCases[] = {
        {0x05, 0x0F, 0xF0}, {0x0C, 0x0F, 0x0F}, {0x01, 0x0B, 0xF0},
        {0x08, 0x0A, 0x0F}, {0x00, 0x00, 0xFF}, {0x03, 0x0F, 0x00},
    };
    Gc(5, 0x08);
    for (const Case& c : kCases) {
        Gc(2, c.compare);
        Gc(7, c.dont_care);
        EXPECT_EQ(pc::PeekByte(0xA000, 3), c.expected)
            << "compare " << int{c.compare} << " don't care " << int{c.dont_care};
    }
}

TEST_F(PlanarTest, RegistersReadBackThroughTheirPorts) {
    Gc(3, 0x1B);
    Gc(8, 0x42);
    MapMask(0x06);
    const auto& adapter = m().adapter();
    EXPECT_EQ(adapter.graphics().data_rotate, 0x1B);
    EXPECT_EQ(adapter.graphics().bit_mask, 0x42);
    EXPECT_EQ(adapter.sequencer.map_mask, 0x06);
    pc::OutByte(0x3CE, 3);
    EXPECT_EQ(pc::InByte(0x3CF), 0x1B);
    pc::OutByte(0x3C4, 2);
    EXPECT_EQ(pc::InByte(0x3C5), 0x06);
    EXPECT_EQ(pc::InByte(0x3C4), 2);

    // A mode set puts the registers back as drawing relies on.
    pc::Registers regs;
    regs.ax = 0x0010;
    pc::Interrupt(0x10, regs);
    EXPECT_EQ(adapter.graphics().data_rotate, 0);
    EXPECT_EQ(adapter.graphics().bit_mask, 0xFF);
    EXPECT_EQ(adapter.graphics().mode, 0);
    EXPECT_EQ(adapter.graphics().enable_set_reset, 0);
    EXPECT_EQ(adapter.sequencer.map_mask, 0x0F);
}

TEST_F(PlanarTest, TheSegmentReachesThePlanesAndNothingBeyond) {
    pc::PokeByte(0x9FFF, 0x0010, 0x81);  // linear A0000h: plane offset 0
    EXPECT_EQ(PlanesAt(0), (Planes{0x81, 0x81, 0x81, 0x81}));
    const uint8_t text_before = m().memory().Read(0xB0000);
    pc::PokeByte(0xA000, 0xFFFF, 0x7E);
    EXPECT_EQ(PlanesAt(0xFFFF), (Planes{0x7E, 0x7E, 0x7E, 0x7E}));
    EXPECT_EQ(PlanesAt(0), (Planes{0x81, 0x81, 0x81, 0x81}));
    EXPECT_EQ(m().memory().Read(0xB0000), text_before);
    EXPECT_EQ(m().memory().Read(0xA0000), 0) << "the RAM under the planes stays untouched";
}

TEST_F(PlanarTest, PlaneChangesAreDisplayChanges) {
    pc::ScreenWatch screen(m());
    pc::PokeByte(0xA000, 10, 0x00);  // planes already 0: no change
    EXPECT_FALSE(screen.Changed().changed);
    pc::PokeByte(0xA000, 10, 0x01);
    EXPECT_TRUE(screen.Changed().changed);
}

// A mode set clears only the lines written since the last one, so each way of writing the planes
// must leave its mark: drawn bytes on the first and last lines (the last one is short), bytes
// put through a plane pointer, and the clear itself for a screen watch.
TEST_F(PlanarTest, AModeSetClearsEverythingWrittenSinceTheLastOne) {
    auto all_clear = [this] {
        for (int p = 0; p < 4; ++p) {
            const uint8_t* plane = std::as_const(m().adapter()).plane(p);
            if (std::any_of(plane, plane + pc::VideoAdapter::kPlaneSize,
                            [](uint8_t b) { return b != 0; })) {
                return false;
            }
        }
        return true;
    };
    pc::ScreenWatch screen(m());
    for (const int offset : {0, 79, 80 * 349 + 5, 0xFFF0, 0xFFFF}) {
        pc::PokeByte(0xA000, static_cast<uint16_t>(offset), 0xA5);
    }
    ASSERT_FALSE(all_clear());
    EXPECT_TRUE(screen.Changed().changed);
    test::Raise(0x10, 0x0010);
    EXPECT_TRUE(all_clear()) << "drawn lines";
    EXPECT_TRUE(screen.Changed().changed) << "the clear is a change on the screen";

    test::Raise(0x10, 0x0010);
    EXPECT_TRUE(all_clear()) << "nothing written between two mode sets";
    EXPECT_FALSE(screen.Changed().changed);

    m().adapter().WritablePlane(3)[40000] = 0x3C;
    test::Raise(0x10, 0x0010);
    EXPECT_TRUE(all_clear()) << "a byte put through the plane pointer";

    pc::PokeByte(0xA000, 200, 0xFF);
    test::Raise(0x10, 0x0090);
    EXPECT_EQ(PlanesAt(200), (Planes{0xFF, 0xFF, 0xFF, 0xFF})) << "kept on request";
    test::Raise(0x10, 0x0010);
    EXPECT_TRUE(all_clear()) << "written before a mode set that kept the memory";
}

// The planes are fresh zero pages that take memory only where a program writes: neither a reset
// nor a mode set's clear may write them whole (mincore tells which pages the process holds).
TEST_F(PlanarTest, ClearsLeaveThePlanesWithoutPages) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the browser's memory has no pages to leave untouched";
#endif
    const auto resident_pages = [this] {
        const uint8_t* planes = std::as_const(m().adapter()).plane(0);
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> resident(4 * pc::VideoAdapter::kPlaneSize / page);
        if (::mincore(const_cast<uint8_t*>(planes), 4 * pc::VideoAdapter::kPlaneSize,
                      resident.data()) != 0) {
            ADD_FAILURE() << "the planes are not pages of their own";
        }
        return std::count_if(resident.begin(), resident.end(),
                             [](unsigned char r) { return r & 1; });
    };
    m().Reset();
    EXPECT_EQ(resident_pages(), 0) << "after a reset";
    test::Raise(0x10, 0x0010);
    EXPECT_EQ(resident_pages(), 0) << "after a mode set's clear";
    m().adapter().WritablePlane(3)[40000] = 0x3C;  // the planes taken whole
    EXPECT_EQ(resident_pages(), 1);
    test::Raise(0x10, 0x0010);
    EXPECT_EQ(resident_pages(), 0) << "after the clear of planes taken whole";
}

TEST(PlanarPortsTest, AdaptersWithoutTheRegistersIgnoreThem) {
    pc::Machine machine({pc::AdapterProfile::Cga, true});
    machine.Out(0x3C4, 2);
    machine.Out(0x3C5, 0x01);
    EXPECT_EQ(machine.adapter().sequencer.map_mask, 0x0F);
    EXPECT_EQ(machine.In(0x3CF), 0xFF);
}

}  // namespace
