// The scanout against pixels worked out by hand from the adapter state that each case sets.
#include "platform/host/scanout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/host/frame.h"
#include "platform/machine/machine.h"
#include "platform/seam/seam.h"
#include "tests/support/machine_fixture.h"

namespace {

using pc::BlinkPhase;
using pc::DisplayMode;
using pc::Frame;

uint32_t Colour(int index) {
    return pc::PaletteColour(index);
}

// A frame's pixels start on a cache line whatever their number, and keep their values as the
// storage grows and moves.
TEST(FramePixels, StartOnA64ByteBoundaryAndKeepTheirValues) {
    for (const size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{1000}, size_t{720 * 400}}) {
        pc::Pixels pixels(count, 0x11223344u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels.data()) % 64, 0u) << count;
        for (uint32_t i = 0; i < 300; ++i) pixels.push_back(i);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels.data()) % 64, 0u) << count;
        ASSERT_EQ(pixels.size(), count + 300);
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(pixels[i], 0x11223344u) << i;
        for (uint32_t i = 0; i < 300; ++i) ASSERT_EQ(pixels[count + i], i);
    }
}

TEST(PaletteColour, GivesTheSixteenColoursAsRgbaBytes) {
    // clang-format off
    const uint32_t kRgb[16] = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
    };
    // clang-format on
    for (int index = 0; index < 16; ++index) {
        const uint32_t pixel = pc::PaletteColour(index);
        uint8_t bytes[4];
        std::memcpy(bytes, &pixel, sizeof bytes);
        EXPECT_EQ(bytes[0], (kRgb[index] >> 16) & 0xFF) << "index " << index;
        EXPECT_EQ(bytes[1], (kRgb[index] >> 8) & 0xFF) << "index " << index;
        EXPECT_EQ(bytes[2], kRgb[index] & 0xFF) << "index " << index;
        EXPECT_EQ(bytes[3], 0xFF) << "index " << index;
    }
}

// Modes as each adapter's mode set makes them, and the screen each gives.
DisplayMode Mode(uint8_t bios_mode, bool graphics, int cell_width, int cell_height,
                 uint16_t segment, int frames_per_second) {
    return pc::VideoBios::WithGeometry({bios_mode,
                                        graphics,
                                        80,
                                        25,
                                        cell_width,
                                        cell_height,
                                        80 * cell_width,
                                        25 * cell_height,
                                        segment,
                                        frames_per_second,
                                        {}});
}
const DisplayMode kVgaText{};  // mode 3: 80x25 in 9x16 cells, 720x400
const DisplayMode kEgaText = Mode(3, false, 8, 14, 0xB800, 60);
const DisplayMode kMonoText = Mode(7, false, 9, 14, 0xB000, 50);
const DisplayMode kCgaText = Mode(3, false, 8, 8, 0xB800, 60);
const DisplayMode kMcgaText = Mode(3, false, 8, 16, 0xB800, 70);
const DisplayMode kMode10 = Mode(0x10, true, 8, 14, 0xA000, 60);

// A machine whose text screen holds code 0 (blank in every block) in light grey on black,
// with the hardware cursor hidden, so that each case sets up only what it looks at.
class ScanoutTest : public test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        UseMode(kVgaText);
        adapter().sequencer.character_map = 0;
        adapter().crtc.cursor_start = 0x20;
        for (int block = 0; block < pc::VideoAdapter::kBlocks; ++block) SetGlyph(block, 0, {});
    }
    pc::VideoAdapter& adapter() { return m().adapter(); }

    void UseMode(const DisplayMode& mode) {
        adapter().mode = mode;
        for (int cell = 0; cell < 80 * 25; ++cell) {
            m().memory().WriteWord(mode.text_segment, static_cast<uint16_t>(2 * cell), 0x0700);
        }
    }
    void PutCell(int row, int column, uint8_t code, uint8_t attribute) {
        m().memory().WriteWord(adapter().mode.text_segment,
                               static_cast<uint16_t>((row * 80 + column) * 2),
                               static_cast<uint16_t>(code | attribute << 8));
    }
    // Rows from the top; the rest of the glyph's 32 bytes are cleared.
    void SetGlyph(int block, int code, std::initializer_list<uint8_t> rows) {
        uint8_t* glyph = adapter().WritableGlyph(block, code);
        std::memset(glyph, 0, pc::VideoAdapter::kGlyphBytes);
        std::copy(rows.begin(), rows.end(), glyph);
    }
    void SetSolidGlyph(int code) {
        std::memset(adapter().WritableGlyph(0, code), 0xFF, pc::VideoAdapter::kGlyphBytes);
    }

    void Scan(BlinkPhase phase = {}) { pc::Scanout(m(), frame_, phase); }
    uint32_t At(int x, int y) const {
        return frame_.pixels.at(static_cast<size_t>(y) * frame_.width + x);
    }

    // The bands of the picture one under the other.
    Frame Bands(BlinkPhase phase = {}) {
        Frame whole;
        Frame band;
        for (int row = 0; row < pc::BandCount(m()); ++row) {
            pc::ScanoutBand(m(), band, phase, row);
            whole.width = band.width;
            whole.height += band.height;
            whole.pixels.insert(whole.pixels.end(), band.pixels.begin(), band.pixels.end());
        }
        return whole;
    }

    Frame frame_;
};

TEST_F(ScanoutTest, GlyphRowDotsAreForegroundOnBackground) {
    SetGlyph(0, 0x41, {0, 0, 0, 0xA5});
    PutCell(1, 2, 0x41, 0x1E);  // yellow on blue
    Scan();
    ASSERT_EQ(frame_.width, 720);
    ASSERT_EQ(frame_.height, 400);
    for (int dot = 0; dot < 9; ++dot) {
        const bool lit = dot < 8 && (0xA5 >> (7 - dot)) & 1;
        EXPECT_EQ(At(2 * 9 + dot, 16 + 3), Colour(lit ? 14 : 1)) << "dot " << dot;
        EXPECT_EQ(At(2 * 9 + dot, 16 + 2), Colour(1)) << "dot " << dot;
    }
    // The cells around keep their own colours.
    EXPECT_EQ(At(2 * 9 - 1, 16 + 3), Colour(0));
    EXPECT_EQ(At(3 * 9, 16 + 3), Colour(0));
    EXPECT_EQ(At(2 * 9, 16 - 1), Colour(0));
    EXPECT_EQ(At(2 * 9, 2 * 16), Colour(0));
}

TEST_F(ScanoutTest, NinthColumnCopiesTheEighthOnlyForLineDrawingCodes) {
    struct Case {
        uint8_t code;
        uint8_t bits;
        bool ninth_lit;
    };
    const Case kCases[] = {
        {0x41, 0xFF, false}, {0xBF, 0xFF, false}, {0xC0, 0xFF, true},  {0xC4, 0x01, true},
        {0xDF, 0xFF, true},  {0xDB, 0xFE, false}, {0xE0, 0xFF, false},
    };
    for (const Case& c : kCases) {
        SetGlyph(0, c.code, {c.bits});
        PutCell(0, 0, c.code, 0x4F);  // white on red
        Scan();
        EXPECT_EQ(At(7, 0), Colour(c.bits & 1 ? 15 : 4)) << "code " << int{c.code};
        EXPECT_EQ(At(8, 0), Colour(c.ninth_lit ? 15 : 4)) << "code " << int{c.code};
    }
}

// Each adapter's text geometry: a solid block in the bottom-right cell must fill exactly the
// last cell of the picture.
struct GeometryCase {
    const char* name;
    DisplayMode mode;
    int width, height, cell_width, cell_height;
};

class TextGeometryTest : public ScanoutTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(TextGeometryTest, LastCellSitsInTheBottomRightCorner) {
    const GeometryCase& c = GetParam();
    UseMode(c.mode);
    SetSolidGlyph(0xDB);
    PutCell(24, 79, 0xDB, 0x0F);
    Scan();
    ASSERT_EQ(frame_.width, c.width);
    ASSERT_EQ(frame_.height, c.height);
    const int left = c.width - c.cell_width, top = c.height - c.cell_height;
    EXPECT_EQ(At(c.width - 1, c.height - 1), Colour(15));
    EXPECT_EQ(At(left, top), Colour(15));
    EXPECT_EQ(At(left - 1, c.height - 1), Colour(0));
    EXPECT_EQ(At(c.width - 1, top - 1), Colour(0));
}

INSTANTIATE_TEST_SUITE_P(Adapters, TextGeometryTest,
                         ::testing::Values(GeometryCase{"Vga", kVgaText, 720, 400, 9, 16},
                                           GeometryCase{"Ega", kEgaText, 640, 350, 8, 14},
                                           GeometryCase{"Mono", kMonoText, 720, 350, 9, 14},
                                           GeometryCase{"Cga", kCgaText, 640, 200, 8, 8},
                                           GeometryCase{"Mcga", kMcgaText, 640, 400, 8, 16}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ScanoutTest, BlinkPhaseHidesOnlyTheForegroundOfBlinkingCells) {
    SetSolidGlyph(0xDB);
    PutCell(0, 0, 0xDB, 0x9F);  // blinking white on blue
    PutCell(0, 1, 0xDB, 0x1F);  // steady white on blue
    Scan({true, true});
    EXPECT_EQ(At(0, 0), Colour(15));
    EXPECT_EQ(At(9, 0), Colour(15));
    Scan({true, false});
    EXPECT_EQ(At(0, 0), Colour(1));
    EXPECT_EQ(At(8, 15), Colour(1));
    EXPECT_EQ(At(9, 0), Colour(15));
}

TEST_F(ScanoutTest, CharacterMapRegisterPicksTheBlockByAttributeBit3) {
    // Block b's glyph for 41h lights dot b only, so the lit dot names the block shown.
    for (int block = 0; block < pc::VideoAdapter::kBlocks; ++block) {
        SetGlyph(block, 0x41, {static_cast<uint8_t>(0x80 >> block)});
    }
    struct Case {
        uint8_t map;
        uint8_t attribute;
        int block;
    };
    const Case kCases[] = {
        {0x00, 0x07, 0}, {0x00, 0x0F, 0}, {0x04, 0x07, 0}, {0x04, 0x0F, 1}, {0x01, 0x07, 1},
        {0x01, 0x0F, 0}, {0x10, 0x07, 4}, {0x10, 0x0F, 0}, {0x20, 0x0F, 4}, {0x12, 0x07, 6},
        {0x2C, 0x0F, 7}, {0x2C, 0x07, 0}, {0x3F, 0x07, 7}, {0x3F, 0x0F, 7},
    };
    for (const Case& c : kCases) {
        adapter().sequencer.character_map = c.map;
        PutCell(0, 0, 0x41, c.attribute);
        Scan();
        for (int dot = 0; dot < 8; ++dot) {
            EXPECT_EQ(At(dot, 0), Colour(dot == c.block ? c.attribute & 0x0F : 0))
                << "map " << int{c.map} << " attribute " << int{c.attribute} << " dot " << dot;
        }
    }
}

TEST_F(ScanoutTest, MonochromeAttributes) {
    UseMode(kMonoText);
    SetGlyph(0, 0x41, {0xF0});  // dots 0-3 on the top line, nothing on the bottom line (13)
    struct Case {
        uint8_t attribute;
        bool blink_visible;
        int dots, background;
        int underline;  // colour of the bottom line, -1 when not underlined
    };
    const Case kCases[] = {
        {0x07, true, 7, 0, -1}, {0x0F, true, 15, 0, -1}, {0x17, true, 7, 0, -1},
        {0x01, true, 7, 0, 7},  {0x09, true, 15, 0, 15}, {0x71, true, 7, 0, 7},
        {0x70, true, 0, 7, -1}, {0x78, true, 0, 7, -1},  {0xF0, true, 0, 7, -1},
        {0x00, true, 0, 0, -1}, {0x08, true, 0, 0, -1},  {0x80, true, 0, 0, -1},
        {0x88, true, 0, 0, -1}, {0x87, true, 7, 0, -1},  {0x87, false, 0, 0, -1},
        {0x81, true, 7, 0, 7},  {0x81, false, 0, 0, -1},
    };
    for (const Case& c : kCases) {
        PutCell(0, 0, 0x41, c.attribute);
        Scan({true, c.blink_visible});
        const std::string what =
            "attribute " + std::to_string(c.attribute) + (c.blink_visible ? "" : " blinked off");
        const uint32_t bottom = Colour(c.underline < 0 ? c.background : c.underline);
        EXPECT_EQ(At(0, 0), Colour(c.dots)) << what;
        EXPECT_EQ(At(5, 0), Colour(c.background)) << what;
        EXPECT_EQ(At(0, 12), Colour(c.background)) << what;
        EXPECT_EQ(At(0, 13), bottom) << what;
        EXPECT_EQ(At(8, 13), bottom) << what;
        EXPECT_EQ(At(9, 13), Colour(0)) << what;  // the next cell is not underlined
    }
}

TEST_F(ScanoutTest, HardwareCursorCoversItsScanLines) {
    struct Case {
        uint8_t start, end;
        bool lit;
        int first, last;  // lines drawn, first > last for none
    };
    const Case kCases[] = {
        {0x0E, 0x0F, true, 14, 15}, {0x00, 0x0F, true, 0, 15}, {0x06, 0x07, true, 6, 7},
        {0x2E, 0x0F, true, 1, 0},   {0x0E, 0x0F, false, 1, 0}, {0x0E, 0x1F, true, 14, 15},
        {0x4E, 0x0F, true, 14, 15}, {0x0F, 0x0E, true, 1, 0},  {0x10, 0x1F, true, 1, 0},
    };
    PutCell(3, 5, 0x00, 0x1E);  // blank glyph, yellow on blue
    adapter().crtc.cursor_location = 3 * 80 + 5;
    for (const Case& c : kCases) {
        adapter().crtc.cursor_start = c.start;
        adapter().crtc.cursor_end = c.end;
        Scan({c.lit, true});
        for (int line = 0; line < 16; ++line) {
            const bool drawn = line >= c.first && line <= c.last;
            for (int dot = 0; dot < 9; ++dot) {
                EXPECT_EQ(At(5 * 9 + dot, 3 * 16 + line), Colour(drawn ? 14 : 1))
                    << "start " << int{c.start} << " end " << int{c.end} << " line " << line
                    << " dot " << dot;
            }
        }
        EXPECT_EQ(At(6 * 9, 3 * 16 + 15), Colour(0));
        EXPECT_EQ(At(5 * 9, 4 * 16), Colour(0));
    }
}

TEST_F(ScanoutTest, HardwareCursorFollowsTheTextGeometry) {
    UseMode(kEgaText);  // 8x14 cells
    PutCell(24, 79, 0x00, 0x1E);
    adapter().crtc.cursor_location = 24 * 80 + 79;
    adapter().crtc.cursor_start = 0x0C;
    adapter().crtc.cursor_end = 0x1F;  // cut off at the cell's last line
    Scan();
    EXPECT_EQ(At(639, 349), Colour(14));
    EXPECT_EQ(At(632, 348), Colour(14));
    EXPECT_EQ(At(632, 347), Colour(1));
    EXPECT_EQ(At(631, 349), Colour(0));
}

TEST_F(ScanoutTest, MouseTextCursorMasksTheCellAtScanoutOnly) {
    SetGlyph(0, 0x41, {0xF0});
    SetGlyph(0, 0x42, {0x0F});
    PutCell(3, 5, 0x41, 0x1E);  // yellow on blue
    auto call = [&](uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        pc::Registers regs;
        regs.ax = ax;
        regs.bx = bx;
        regs.cx = cx;
        regs.dx = dx;
        m().mouse().Interrupt(m(), regs);
    };
    call(0x01);                                     // show
    m().mouse().MoveTo(m(), 5 * 8 + 3, 3 * 8 + 7);  // 8x8 driver pixels a cell
    struct Case {
        uint16_t screen_mask, cursor_mask;
        int dot0, dot5;  // colours on the top line
    };
    const Case kCases[] = {
        {0x77FF, 0x7700, 1, 6},   // 1Eh & 77h ^ 77h = 61h: blue on brown
        {0x00FF, 0x4F00, 15, 4},  // the character kept, white on red
        {0x0000, 0x2F42, 2, 15},  // another character, white on green
    };
    for (const Case& c : kCases) {
        call(0x0A, 0, c.screen_mask, c.cursor_mask);
        Scan();
        EXPECT_EQ(At(5 * 9, 3 * 16), Colour(c.dot0)) << "masks " << c.screen_mask;
        EXPECT_EQ(At(5 * 9 + 5, 3 * 16), Colour(c.dot5)) << "masks " << c.screen_mask;
        EXPECT_EQ(At(4 * 9, 3 * 16), Colour(0)) << "masks " << c.screen_mask;
        EXPECT_EQ(m().memory().ReadWord(0xB800, (3 * 80 + 5) * 2), 0x1E41);
    }
    call(0x02);  // hide: the cell shows what memory holds
    Scan();
    EXPECT_EQ(At(5 * 9, 3 * 16), Colour(14));
    EXPECT_EQ(At(5 * 9 + 5, 3 * 16), Colour(1));
}

TEST_F(ScanoutTest, Mode10ColourIndexComesFromThePlaneBits) {
    UseMode(kMode10);
    for (int plane = 0; plane < 4; ++plane) {
        std::memset(adapter().WritablePlane(plane), 0, pc::VideoAdapter::kPlaneSize);
    }
    // Row 1: pixel x has colour x for x 0-15.
    for (int index = 0; index < 16; ++index) {
        for (int plane = 0; plane < 4; ++plane) {
            if (!(index >> plane & 1)) continue;
            uint8_t& byte = adapter().WritablePlane(plane)[80 + index / 8];
            byte = static_cast<uint8_t>(byte | 0x80 >> (index % 8));
        }
    }
    // The last byte of the last row: planes 0, 1 and 3, colour 11 in all 8 pixels.
    const int last = 349 * 80 + 79;
    adapter().WritablePlane(0)[last] = adapter().WritablePlane(1)[last] =
        adapter().WritablePlane(3)[last] = 0xFF;
    Scan();
    ASSERT_EQ(frame_.width, 640);
    ASSERT_EQ(frame_.height, 350);
    for (int index = 0; index < 16; ++index) {
        EXPECT_EQ(At(index, 1), Colour(index)) << "pixel " << index;
        EXPECT_EQ(At(index, 0), Colour(0)) << "pixel " << index;
        EXPECT_EQ(At(index, 2), Colour(0)) << "pixel " << index;
    }
    EXPECT_EQ(At(16, 1), Colour(0));
    for (int x = 632; x < 640; ++x) EXPECT_EQ(At(x, 349), Colour(11)) << "x " << x;
    EXPECT_EQ(At(631, 349), Colour(0));
    EXPECT_EQ(At(639, 348), Colour(0));
}

TEST_F(ScanoutTest, NonsenseModesStayInsideTheirBuffers) {
    // Under the sanitizers a read or write outside the frame, the page or a plane fails here.
    std::vector<DisplayMode> modes;
    for (const int columns : {-1, 0, 1, 40, 1000}) {
        for (const int cell_height : {-3, 0, 1, 32, 33, 1000}) {
            DisplayMode mode = kVgaText;
            mode.columns = columns;
            mode.rows = columns == 40 ? 100000 : 25;
            mode.cell_width = columns == 1 ? 100 : -9;
            mode.cell_height = cell_height;
            mode.text_segment = 0xFFFF;  // the page runs past 1 MiB
            modes.push_back(pc::VideoBios::WithGeometry(mode));
        }
    }
    for (const int width : {-8, 0, 3, 641, 100000}) {
        for (const int height : {-1, 0, 819, 820, 100000}) {
            DisplayMode mode = kMode10;
            mode.width = width;
            mode.height = height;
            modes.push_back(pc::VideoBios::WithGeometry(mode));
        }
    }
    adapter().crtc.cursor_start = 0x00;
    adapter().crtc.cursor_end = 0x1F;
    for (const uint16_t location : {uint16_t{0}, uint16_t{1999}, uint16_t{0xFFFF}}) {
        adapter().crtc.cursor_location = location;
        for (const DisplayMode& mode : modes) {
            adapter().mode = mode;
            Scan();
            const std::string what =
                "columns " + std::to_string(mode.columns) + " rows " + std::to_string(mode.rows) +
                " cell height " + std::to_string(mode.cell_height) + " width " +
                std::to_string(mode.width) + " height " + std::to_string(mode.height);
            ASSERT_GT(frame_.width, 0) << what;
            ASSERT_GT(frame_.height, 0) << what;
            ASSERT_LE(frame_.width, 132 * 9) << what;
            ASSERT_LE(frame_.height, 60 * 32) << what;
            ASSERT_EQ(frame_.pixels.size(), static_cast<size_t>(frame_.width) * frame_.height)
                << what;
            const Frame bands = Bands();
            ASSERT_EQ(bands.width, frame_.width) << what;
            ASSERT_EQ(bands.height, frame_.height) << what;
        }
    }
}

// The bands a screenshot is written from are the whole picture, line for line: cells of every
// kind (line drawing, underlined, blinking), the hardware cursor, and mode 10h's planes.
TEST_F(ScanoutTest, BandsMakeTheWholePicture) {
    SetGlyph(0, 0xC4, {0x00, 0xFF, 0x81, 0x01, 0x80, 0x3C, 0x18, 0xFF, 0x01});
    SetGlyph(0, 0x41, {0x18, 0x24, 0x42, 0x7E, 0x42, 0x42, 0x81, 0x01});
    adapter().crtc.cursor_start = 0x02;
    adapter().crtc.cursor_end = 0x1F;  // cut off at the cell's foot
    adapter().crtc.cursor_location = 24 * 80 + 79;
    for (const DisplayMode& mode : {kVgaText, kEgaText, kMonoText, kCgaText, kMode10}) {
        UseMode(mode);
        for (int cell = 0; cell < 80 * 25; ++cell) {
            PutCell(cell / 80, cell % 80, cell % 3 ? 0x41 : 0xC4, static_cast<uint8_t>(cell * 7));
        }
        for (int plane = 0; plane < 4; ++plane) {
            for (int i = 0; i < 350 * 80; ++i) {
                adapter().WritablePlane(plane)[i] = static_cast<uint8_t>(i * (plane + 3) + i / 80);
            }
        }
        for (const BlinkPhase phase : {BlinkPhase{true, true}, BlinkPhase{false, false}}) {
            Scan(phase);
            const Frame bands = Bands(phase);
            ASSERT_EQ(bands.width, frame_.width) << "mode " << int{mode.bios_mode};
            ASSERT_EQ(bands.height, frame_.height) << "mode " << int{mode.bios_mode};
            for (size_t i = 0; i < bands.pixels.size(); ++i) {
                ASSERT_EQ(bands.pixels[i], frame_.pixels[i])
                    << "mode " << int{mode.bios_mode} << " " << frame_.width << "x" << frame_.height
                    << ", pixel " << i % frame_.width << "," << i / frame_.width;
            }
        }
    }
}

// A partial scanout draws the cells asked for, exactly as a whole one, and nothing else.
TEST_F(ScanoutTest, PartialScanoutRedrawsOnlyTheCellsAskedFor) {
    SetGlyph(0, 0x41, {0xFF, 0x81, 0x81, 0xFF});
    adapter().crtc.cursor_start = 0x00;
    adapter().crtc.cursor_end = 0x0F;
    adapter().crtc.cursor_location = 3 * 80 + 5;
    Scan();
    const Frame before = frame_;
    PutCell(3, 5, 0x41, 0x1E);
    PutCell(3, 6, 0x41, 0x4F);
    PutCell(10, 10, 0x41, 0x2F);  // changed, but not asked for
    pc::Scanout(m(), frame_, {}, pc::CellRect{5, 3, 2, 1});
    Frame whole;
    pc::Scanout(m(), whole, {});
    for (int y = 0; y < frame_.height; ++y) {
        for (int x = 0; x < frame_.width; ++x) {
            const bool asked = y / 16 == 3 && x / 9 >= 5 && x / 9 < 7;
            const uint32_t want = asked ? whole.pixels[static_cast<size_t>(y) * whole.width + x]
                                        : before.pixels[static_cast<size_t>(y) * before.width + x];
            ASSERT_EQ(At(x, y), want) << "x " << x << " y " << y;
        }
    }
    // Mode 10h: a cell is 8 pixels of 14 lines.
    adapter().mode = kMode10;
    Scan();
    adapter().WritablePlane(2)[(14 * 2 + 13) * 80 + 4] = 0x80;  // cell row 2, column 4, last line
    adapter().WritablePlane(1)[0] = 0xFF;                       // not asked for
    pc::Scanout(m(), frame_, {}, pc::CellRect{4, 2, 1, 1});
    EXPECT_EQ(At(4 * 8, 14 * 2 + 13), Colour(4));
    EXPECT_EQ(At(4 * 8 + 1, 14 * 2 + 13), Colour(0));
    EXPECT_EQ(At(0, 0), Colour(0));
}

// A frame that is not the mode's size gets a whole scanout, and a rectangle is held to the screen.
TEST_F(ScanoutTest, PartialScanoutOfAFrameOfAnotherSizeIsWhole) {
    PutCell(24, 79, 0x00, 0x70);
    frame_.width = 3;
    frame_.height = 3;
    frame_.pixels.assign(9, 0);
    pc::Scanout(m(), frame_, {}, pc::CellRect{0, 0, 1, 1});
    ASSERT_EQ(frame_.width, 720);
    EXPECT_EQ(At(719, 399), Colour(7));
    PutCell(24, 79, 0x00, 0x10);
    pc::Scanout(m(), frame_, {}, pc::CellRect{70, 20, 500, 500});
    EXPECT_EQ(At(719, 399), Colour(1));
    pc::Scanout(m(), frame_, {}, pc::CellRect{-5, -5, 2, 2});  // nothing on the screen
    EXPECT_EQ(At(719, 399), Colour(1));
}

// A VGA with a monochrome display sums every colour to grey, in text and in mode 10h alike: 30 %
// red, 59 % green and 11 % blue of the DAC's 6-bit values, rounded, the sum widened to 8 bits as
// the DAC's levels are (bits 5-4 repeated below). Worked by hand: yellow is 63, 63, 21 in the
// DAC, (1890 + 3717 + 231 + 50) / 100 = 58, EBh.
TEST_F(ScanoutTest, VgaMonoShowsTheGreySumOfEachColour) {
    Use(pc::AdapterProfile::VgaMono);
    adapter().mode = kVgaText;
    std::memset(adapter().WritableGlyph(0, 0x41), 0xF0, pc::VideoAdapter::kGlyphBytes);
    const struct {
        uint8_t attribute;
        int fg_grey, bg_grey;
    } kCases[] = {
        {0x1E, 0xEB, 0x14},  // yellow (58) on blue (5)
        {0x4A, 0xBA, 0x34},  // light green (46) on red (13)
        {0x6D, 0x9A, 0x65},  // light magenta (38) on brown (25)
    };
    auto grey = [](int level) { return pc::RgbPixel(level, level, level); };
    for (int i = 0; i < 3; ++i) PutCell(0, i, 0x41, kCases[i].attribute);
    Scan();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(At(i * 9, 0), grey(kCases[i].fg_grey)) << i;
        EXPECT_EQ(At(i * 9 + 5, 0), grey(kCases[i].bg_grey)) << i;
    }
    adapter().mode = kMode10;
    adapter().WritablePlane(0)[0] = adapter().WritablePlane(2)[0] = 0x80;  // colour 5, magenta
    Scan();
    EXPECT_EQ(At(0, 0), grey(0x45)) << "magenta, 42, 0, 42 in the DAC: 17";
}

// The monochrome text displays glow in the chosen phosphor: black, normal and intense levels.
TEST_F(ScanoutTest, MonochromeTextGlowsInThePhosphorColour) {
    using Phosphor = pc::Machine::Phosphor;
    const struct {
        pc::AdapterProfile profile;
        Phosphor phosphor;
        int full[3];
    } kCases[] = {
        {pc::AdapterProfile::Mda, Phosphor::kWhite, {0xFF, 0xFF, 0xFF}},
        {pc::AdapterProfile::Hercules, Phosphor::kGreen, {0x33, 0xFF, 0x33}},
        {pc::AdapterProfile::EgaMono, Phosphor::kAmber, {0xFF, 0xB0, 0x00}},
        {pc::AdapterProfile::Mda, Phosphor::kAmber, {0xFF, 0xB0, 0x00}},
    };
    for (const auto& c : kCases) {
        Use(pc::Machine::Options{c.profile, true, c.phosphor});
        UseMode(kMonoText);
        std::memset(adapter().WritableGlyph(0, 0x41), 0xF0, pc::VideoAdapter::kGlyphBytes);
        PutCell(0, 0, 0x41, 0x07);  // normal
        PutCell(0, 1, 0x41, 0x0F);  // intense
        PutCell(0, 2, 0x41, 0x70);  // reverse: black on normal
        Scan();
        // Normal is the grey of colour 7 (AAh of FFh) of the phosphor's full glow.
        auto level = [](int channel, int grey) { return (channel * grey + 127) / 255; };
        const uint32_t normal =
            pc::RgbPixel(level(c.full[0], 0xAA), level(c.full[1], 0xAA), level(c.full[2], 0xAA));
        const uint32_t intense = pc::RgbPixel(c.full[0], c.full[1], c.full[2]);
        const uint32_t black = pc::RgbPixel(0, 0, 0);
        const auto name = pc::AdapterProfileName(c.profile);
        EXPECT_EQ(At(0, 0), normal) << name;
        EXPECT_EQ(At(5, 0), black) << name;
        EXPECT_EQ(At(9, 0), intense) << name;
        EXPECT_EQ(At(18, 0), black) << name;
        EXPECT_EQ(At(18 + 5, 0), normal) << name;
    }
    // White, the default, keeps the standard colours.
    Use(pc::AdapterProfile::Mda);
    UseMode(kMonoText);
    std::memset(adapter().WritableGlyph(0, 0x41), 0xF0, pc::VideoAdapter::kGlyphBytes);
    PutCell(0, 0, 0x41, 0x07);
    PutCell(0, 1, 0x41, 0x0F);
    Scan();
    EXPECT_EQ(At(0, 0), Colour(7));
    EXPECT_EQ(At(9, 0), Colour(15));
}

}  // namespace
