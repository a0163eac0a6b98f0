// INT 10h as the console, the banner painter, the font capture and the glyph loader call it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "display/adapter.h"
#include "driver/driver.h"
#include "platform/host/screen.h"
#include "platform/machine/machine.h"
#include "platform/machine/rom_fonts.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"
#include "tests/support/interrupt_helpers.h"
#include "tests/support/machine_fixture.h"

namespace {

using pc::AdapterProfile;

// Raises INT 10h through the same path a program takes, with AH or AX choosing the function, and
// returns the registers as the call left them. A register that the caller leaves out goes in as
// zero. The tests can therefore tell an unanswered call by registers that come back as they went
// in.
pc::Registers Bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return test::Raise(0x10, ax, bx, cx, dx);
}

// GoogleTest names allow letters and digits only: "vga-mono" becomes "vgamono".
std::string ProfileTestName(AdapterProfile profile) {
    std::string name(pc::AdapterProfileName(profile));
    // std::remove only moves the kept letters forward, so erase must then cut off the leftover
    // tail.
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

// Reads the BIOS data area from the machine's memory, not from the adapter, so a test can check
// that the two agree.
uint8_t Bda(uint16_t offset) {
    return pc::PeekByte(pc::kBiosDataSegment, offset);
}
uint16_t BdaWord(uint16_t offset) {
    return pc::PeekWord(pc::kBiosDataSegment, offset);
}

class VideoBiosTest : public test::MachineTest {
  protected:
    // Text cells of page 0, 0-based, as character (low) and attribute (high).
    uint16_t Cell(int row, int col) const {
        // Two bytes a cell, 80 cells a row: row 24, column 79 is cell 1999 at offset 3998. The
        // segment is fixed at B800h, so these helpers suit only the modes whose text lies there;
        // the monochrome profiles keep theirs at B000h.
        return m().memory().ReadWord(0xB800, static_cast<uint16_t>((row * 80 + col) * 2));
    }
    void PutCell(int row, int col, uint16_t cell) {
        m().memory().WriteWord(0xB800, static_cast<uint16_t>((row * 80 + col) * 2), cell);
    }
    // Each row r filled with the character 'A' + r in attribute r + 1.
    void FillRows() {
        // Row 0 becomes 0141h, row 1 0242h and row 24 1959h. As no two rows share a word, a cell
        // tells which row it came from after a scroll.
        for (int row = 0; row < 25; ++row) {
            for (int col = 0; col < 80; ++col) {
                PutCell(row, col, static_cast<uint16_t>((row + 1) << 8 | ('A' + row)));
            }
        }
    }
    // AH=02h takes the page in BH, here 0, and the position in DX with the row in the high byte:
    // row 24, column 1 goes in as 1801h.
    void Locate(int row, int col) { Bios(0x0200, 0, 0, static_cast<uint16_t>(row << 8 | col)); }
    // Asks the BIOS (AH=03h, page 0) and not the CRT controller, so it gives the position the BIOS
    // keeps for that page even while another one is shown.
    std::pair<int, int> Cursor() {
        const pc::Registers regs = Bios(0x0300);
        return {regs.dh(), regs.dl()};
    }
    // The colour goes in BL and counts in graphics mode. In text mode a printed character takes
    // the attribute already in its cell, which is why the text tests leave it at 0.
    void Teletype(uint8_t ch, uint8_t colour = 0) {
        Bios(static_cast<uint16_t>(0x0E00 | ch), colour);
    }
};

// The power-on text mode of every profile and what the data area says about it.
struct ModeCase {
    AdapterProfile profile;
    uint8_t mode;
    uint16_t crtc_port;
    uint8_t rows_less_one;  // 0: a BIOS that does not keep 0484h/0485h
    uint16_t char_height;
    uint16_t cursor_shape;
    int width, height, cell_width, cell_height;
    uint16_t text_segment;
};

// Runs once for each row of the table below, each time on a machine of that row's profile.
class PowerOnModeTest : public test::MachineTestWithParam<ModeCase> {};

TEST_P(PowerOnModeTest, DataAreaAndAdapterDescribeTheTextMode) {
    const ModeCase& c = GetParam();
    Use(c.profile);
    // The mode is recorded in two places, the data area for programs and the adapter for the
    // display. Both are compared with the same expected row so that they cannot drift apart.
    EXPECT_EQ(Bda(pc::kBdaVideoMode), c.mode);
    EXPECT_EQ(BdaWord(pc::kBdaColumns), 80);
    EXPECT_EQ(BdaWord(pc::kBdaCrtcPort), c.crtc_port);
    EXPECT_EQ(Bda(pc::kBdaRowsLessOne), c.rows_less_one);
    EXPECT_EQ(BdaWord(pc::kBdaCharHeight), c.char_height);
    EXPECT_EQ(BdaWord(pc::kBdaCursorShape), c.cursor_shape);
    EXPECT_EQ(BdaWord(pc::kBdaCursorPos), 0);
    EXPECT_EQ(Bda(pc::kBdaActivePage), 0);
    const pc::DisplayMode& mode = m().adapter().mode;
    EXPECT_EQ(mode.bios_mode, c.mode);
    EXPECT_FALSE(mode.graphics);
    EXPECT_EQ(mode.width, c.width);
    EXPECT_EQ(mode.height, c.height);
    EXPECT_EQ(mode.cell_width, c.cell_width);
    EXPECT_EQ(mode.cell_height, c.cell_height);
    EXPECT_EQ(mode.text_segment, c.text_segment);
    // The shape word of the data area is split over two controller registers, so 0B0Ch must arrive
    // as start 0Bh and end 0Ch.
    EXPECT_EQ(m().adapter().crtc.cursor_start, c.cursor_shape >> 8);
    EXPECT_EQ(m().adapter().crtc.cursor_end, c.cursor_shape & 0xFF);
    // Word 0720h is a space in attribute 7. Offset 3998 is the last of the 2000 cells, so the two
    // reads cover both ends of the cleared screen.
    EXPECT_EQ(pc::PeekWord(c.text_segment, 0), 0x0720);
    EXPECT_EQ(pc::PeekWord(c.text_segment, 3998), 0x0720);
    // Function 0Fh reports the mode.
    const pc::Registers state = Bios(0x0F00);
    EXPECT_EQ(state.al(), c.mode);
    EXPECT_EQ(state.ah(), 80);
    EXPECT_EQ(state.bh(), 0);
}

// The sizes follow from the cell: 80 columns of 9 dots are 720 and 25 rows of 16 lines are 400. A
// new row has to keep width at 80 times the cell width and height at 25 times the cell height.
INSTANTIATE_TEST_SUITE_P(
    Profiles, PowerOnModeTest,
    ::testing::Values(
        ModeCase{AdapterProfile::Vga, 3, 0x3D4, 24, 16, 0x0D0E, 720, 400, 9, 16, 0xB800},
        ModeCase{AdapterProfile::VgaMono, 7, 0x3B4, 24, 16, 0x0D0E, 720, 400, 9, 16, 0xB000},
        ModeCase{AdapterProfile::Ega, 3, 0x3D4, 24, 14, 0x0B0C, 640, 350, 8, 14, 0xB800},
        ModeCase{AdapterProfile::EgaMono, 7, 0x3B4, 24, 14, 0x0B0C, 720, 350, 9, 14, 0xB000},
        ModeCase{AdapterProfile::Mcga, 3, 0x3D4, 24, 16, 0x0D0E, 640, 400, 8, 16, 0xB800},
        ModeCase{AdapterProfile::Cga, 3, 0x3D4, 0, 0, 0x0607, 640, 200, 8, 8, 0xB800},
        ModeCase{AdapterProfile::Hercules, 7, 0x3B4, 0, 0, 0x0B0C, 720, 350, 9, 14, 0xB000},
        ModeCase{AdapterProfile::Mda, 7, 0x3B4, 0, 0, 0x0B0C, 720, 350, 9, 14, 0xB000}),
    [](const ::testing::TestParamInfo<ModeCase>& param) {
        return ProfileTestName(param.param.profile);
    });

// What the demo's adapter detection makes of each profile.
struct DetectionCase {
    AdapterProfile profile;
    int16_t adapter_type;
    // An adapter without the function leaves BX at the 0010h it was called with and CL at 0.
    // Otherwise BH tells colour (0) from monochrome (1), as in 0003h against 0103h.
    uint16_t ega_bx, ega_cl;  // AH=12h BL=10h: BX and CL after the call
    // AL returns 1Ah only where the function exists, giving 1A1Ah. Elsewhere AX stays at 1A00h and
    // BL at 0, and detection has to fall back on other signs.
    uint16_t dcc_ax, dcc_bl;  // AX=1A00h: AX and BL after the call (AH stays 1Ah)
};

class DetectionTest : public test::MachineTestWithParam<DetectionCase> {};

TEST_P(DetectionTest, BiosAnswersAndAdapterType) {
    const DetectionCase& c = GetParam();
    Use(c.profile);
    const pc::Registers ega = Bios(0x1200, 0x0010);
    EXPECT_EQ(ega.bx, c.ega_bx);
    EXPECT_EQ(ega.cl(), c.ega_cl);
    const pc::Registers dcc = Bios(0x1A00);
    EXPECT_EQ(dcc.ax, c.dcc_ax);
    EXPECT_EQ(dcc.bl(), c.dcc_bl);
    // The demo's detection runs against the same machine, so a changed BIOS answer shows up here
    // as a wrong adapter type as well as in the registers above.
    EXPECT_EQ(demo::GetAdapterType(), c.adapter_type);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, DetectionTest,
    ::testing::Values(DetectionCase{AdapterProfile::Vga, 7, 0x0003, 0x09, 0x1A1A, 0x08},
                      DetectionCase{AdapterProfile::VgaMono, 6, 0x0103, 0x0B, 0x1A1A, 0x07},
                      DetectionCase{AdapterProfile::Ega, 5, 0x0003, 0x09, 0x1A00, 0x00},
                      DetectionCase{AdapterProfile::EgaMono, 4, 0x0103, 0x0B, 0x1A00, 0x00},
                      DetectionCase{AdapterProfile::Mcga, 9, 0x0010, 0x00, 0x1A1A, 0x0C},
                      DetectionCase{AdapterProfile::Cga, 3, 0x0010, 0x00, 0x1A00, 0x00},
                      DetectionCase{AdapterProfile::Hercules, 2, 0x0010, 0x00, 0x1A00, 0x00},
                      DetectionCase{AdapterProfile::Mda, 1, 0x0010, 0x00, 0x1A00, 0x00}),
    [](const ::testing::TestParamInfo<DetectionCase>& param) {
        return ProfileTestName(param.param.profile);
    });

TEST_F(VideoBiosTest, ModeSetClearsAndResetsWhatTheProgramChanged) {
    FillRows();
    // Page 3 is shown first so that the active page, the page start and the controller's start
    // address are all away from zero. Otherwise the checks for zero after the mode set would prove
    // nothing.
    Bios(0x0503);
    Locate(12, 40);
    Bios(0x0100, 0, 0x2000);
    // A word written to an index port carries the register number in the low byte and the value in
    // the high byte: register 8 gets 0Fh.
    pc::OutWord(0x3CE, 0x0F08);  // bit mask 0Fh
    std::memset(m().adapter().WritableGlyph(0, 'A'), 0xFF, pc::VideoAdapter::kGlyphBytes);

    Bios(0x0003);
    EXPECT_EQ(Cell(0, 0), 0x0720);
    EXPECT_EQ(Cell(24, 79), 0x0720);
    EXPECT_EQ(Cursor(), std::make_pair(0, 0));
    EXPECT_EQ(BdaWord(pc::kBdaCursorShape), 0x0D0E);
    EXPECT_EQ(m().adapter().crtc.cursor_location, 0);
    EXPECT_EQ(m().adapter().crtc.start_address, 0);
    EXPECT_EQ(Bda(pc::kBdaActivePage), 0);
    EXPECT_EQ(BdaWord(pc::kBdaPageStart), 0);
    EXPECT_EQ(m().adapter().graphics().bit_mask, 0xFF);
    EXPECT_EQ(0, std::memcmp(m().adapter().glyph(0, 'A'), &pc::kRomFont8x16['A' * 16], 16));
    EXPECT_EQ(m().adapter().glyph(0, 'A')[16], 0) << "lines below the cell are cleared";
}

TEST_F(VideoBiosTest, GraphicsModeOnTheAdaptersThatHaveIt) {
    struct Case {
        AdapterProfile profile;
        bool has_mode_10h;
    };
    for (const Case c : {Case{AdapterProfile::Vga, true}, Case{AdapterProfile::VgaMono, true},
                         Case{AdapterProfile::Ega, true}, Case{AdapterProfile::EgaMono, false},
                         Case{AdapterProfile::Mcga, false}, Case{AdapterProfile::Cga, false},
                         Case{AdapterProfile::Mda, false}}) {
        Use(c.profile);
        // Taken before the mode set, since the refused case must look for its marker where the
        // text was.
        const uint16_t segment = m().adapter().mode.text_segment;
        const uint8_t mode_before = Bda(pc::kBdaVideoMode);
        pc::PokeWord(segment, 0, 0x1E41);
        // A mark in graphics memory: where mode 10h is accepted, the mode set must clear it to 0.
        m().adapter().WritablePlane(2)[100] = 0x55;
        Bios(0x0010);
        const std::string name(pc::AdapterProfileName(c.profile));
        if (c.has_mode_10h) {
            EXPECT_EQ(Bda(pc::kBdaVideoMode), 0x10) << name;
            // Still 25 rows, now of 14 lines each, which makes up the 350 lines of the mode.
            EXPECT_EQ(Bda(pc::kBdaRowsLessOne), 24) << name;
            EXPECT_EQ(BdaWord(pc::kBdaCharHeight), 14) << name;
            EXPECT_TRUE(m().adapter().mode.graphics) << name;
            EXPECT_EQ(m().adapter().mode.width, 640) << name;
            EXPECT_EQ(m().adapter().mode.height, 350) << name;
            EXPECT_EQ(m().adapter().plane(2)[100], 0) << name;
            EXPECT_EQ(Bios(0x0F00).al(), 0x10) << name;
        } else {
            EXPECT_EQ(Bda(pc::kBdaVideoMode), mode_before) << name;
            EXPECT_FALSE(m().adapter().mode.graphics) << name;
            EXPECT_EQ(pc::PeekWord(segment, 0), 0x1E41) << name << ": the screen stays";
        }
    }
}

// The screen each mode set gives the display mode.
TEST(ScreenGeometry, OfEachModeTheDemoUses) {
    struct Case {
        pc::AdapterProfile profile;
        uint8_t mode;
        pc::ScreenGeometry want;
    };
    const Case cases[] = {
        {pc::AdapterProfile::Vga, 3, {false, 80, 25, 9, 16, 720, 400, 8, 8, 640, 200}},
        {pc::AdapterProfile::Ega, 3, {false, 80, 25, 8, 14, 640, 350, 8, 8, 640, 200}},
        {pc::AdapterProfile::Cga, 3, {false, 80, 25, 8, 8, 640, 200, 8, 8, 640, 200}},
        {pc::AdapterProfile::Mda, 7, {false, 80, 25, 9, 14, 720, 350, 8, 8, 640, 200}},
        {pc::AdapterProfile::Vga, 0x10, {true, 80, 25, 8, 14, 640, 350, 8, 14, 640, 350}},
    };
    for (const Case& c : cases) {
        pc::Machine machine({c.profile, true});
        machine.video_bios().SetMode(machine, c.mode);
        const pc::ScreenGeometry& got = machine.adapter().mode.geometry;
        const auto name = pc::AdapterProfileName(c.profile);
        EXPECT_EQ(got.graphics, c.want.graphics) << name;
        EXPECT_EQ(got.columns, c.want.columns) << name;
        EXPECT_EQ(got.rows, c.want.rows) << name;
        EXPECT_EQ(got.cell_width, c.want.cell_width) << name;
        EXPECT_EQ(got.cell_height, c.want.cell_height) << name;
        EXPECT_EQ(got.width, c.want.width) << name;
        EXPECT_EQ(got.height, c.want.height) << name;
        EXPECT_EQ(got.mouse_cell_width, c.want.mouse_cell_width) << name;
        EXPECT_EQ(got.mouse_cell_height, c.want.mouse_cell_height) << name;
        EXPECT_EQ(got.mouse_width, c.want.mouse_width) << name;
        EXPECT_EQ(got.mouse_height, c.want.mouse_height) << name;
    }
    // A display mode as it comes, the adapter's at reset, holds the screen its fields give.
    EXPECT_TRUE(pc::DisplayMode{}.geometry == pc::VideoBios::WithGeometry({}).geometry);
}

// The geometry is brought into bounds whatever the mode fields say: 1000 columns drop to the
// maximum, -3 rows rise to 1 and a cell of 99 lines shrinks to one glyph slot. The width is then
// worked out from the limited column count, not from the 1000 asked for.
TEST(ScreenGeometry, HoldsAbsurdModesInsideTheBounds) {
    pc::DisplayMode mode;
    mode.columns = 1000;
    mode.rows = -3;
    mode.cell_height = 99;
    const pc::ScreenGeometry text = pc::VideoBios::WithGeometry(mode).geometry;
    EXPECT_EQ(text.columns, pc::ScreenGeometry::kMaxColumns);
    EXPECT_EQ(text.rows, 1);
    EXPECT_EQ(text.cell_height, pc::VideoAdapter::kGlyphBytes);
    EXPECT_EQ(text.width, text.columns * 9);
    mode.graphics = true;
    mode.width = 5000;
    mode.height = 100000;
    const pc::ScreenGeometry planar = pc::VideoBios::WithGeometry(mode).geometry;
    EXPECT_EQ(planar.width, 640);
    // A graphics height is limited by memory: the rows times the bytes per row may not exceed one
    // plane, or a reader walking the geometry would run off its end.
    EXPECT_LE(planar.height * pc::VideoAdapter::kPlaneBytesPerRow, pc::VideoAdapter::kPlaneSize);
}

TEST_F(VideoBiosTest, ScanLineSelectionOnVgaOnly) {
    // AL selects the scan lines, 1 for 350 and 2 for 400, and comes back as 12h when the call is
    // served. The choice takes effect at the next mode set, so the checks follow one.
    EXPECT_EQ(Bios(0x1201, 0x0030).al(), 0x12);
    Bios(0x0003);
    EXPECT_EQ(m().adapter().mode.height, 350);
    EXPECT_EQ(m().adapter().mode.cell_height, 14);
    EXPECT_EQ(BdaWord(pc::kBdaCharHeight), 14);
    EXPECT_EQ(BdaWord(pc::kBdaCursorShape), 0x0B0C);
    EXPECT_EQ(Bios(0x1202, 0x0030).al(), 0x12);
    Bios(0x0003);
    EXPECT_EQ(m().adapter().mode.height, 400);
    EXPECT_EQ(BdaWord(pc::kBdaCharHeight), 16);

    Use(AdapterProfile::Ega);
    // AL keeps the 02h it went in with, and the mode set after it still gives 350 lines.
    EXPECT_EQ(Bios(0x1202, 0x0030).al(), 0x02) << "an EGA BIOS does not answer";
    Bios(0x0003);
    EXPECT_EQ(m().adapter().mode.height, 350);
}

// AH=05h shows another page of the text: the data area follows, the CRT controller starts at
// the page and its cursor goes to the page's. The graphics mode keeps its one page.
TEST_F(VideoBiosTest, PageSelectShowsAnotherTextPage) {
    Bios(0x0200, 0x0200, 0, 0x0305);  // page 2's cursor: row 3, column 5
    Bios(0x0502);
    EXPECT_EQ(Bda(pc::kBdaActivePage), 2);
    // The data area counts bytes and the controller counts cells: page 2 starts at byte 2 * 4096 =
    // 2000h, which is cell 1000h.
    EXPECT_EQ(BdaWord(pc::kBdaPageStart), 0x2000);
    EXPECT_EQ(m().adapter().crtc.start_address, 0x1000);
    // The cursor location is absolute, not relative to the page: 1000h plus cell 245 of the page.
    EXPECT_EQ(m().adapter().crtc.cursor_location, 0x1000 + 3 * 80 + 5);
    Bios(0x0200, 0x0200, 0, 0x0406);
    // CursorCell gives the position relative to the start address, so 326 means row 4, column 6 on
    // any page shown.
    EXPECT_EQ(m().adapter().crtc.CursorCell(), 4 * 80 + 6) << "the cursor moves on the page shown";
    Bios(0x0508);
    EXPECT_EQ(Bda(pc::kBdaActivePage), 2) << "there is no page 8";
    Bios(0x0010);
    // In graphics mode the request for page 1 is ignored, and the page and start address stay at
    // 0.
    Bios(0x0501);
    EXPECT_EQ(Bda(pc::kBdaActivePage), 0);
    EXPECT_EQ(m().adapter().crtc.start_address, 0);
}

TEST_F(VideoBiosTest, CursorShapeAndPosition) {
    Bios(0x0100, 0, 0x2E0F);  // bit 5: hidden
    EXPECT_EQ(Bios(0x0300).cx, 0x2E0F);
    EXPECT_EQ(BdaWord(pc::kBdaCursorShape), 0x2E0F);
    EXPECT_EQ(m().adapter().crtc.cursor_start, 0x2E);
    EXPECT_EQ(m().adapter().crtc.cursor_end, 0x0F);

    // Made after the shape change, so only what follows counts as a change. Each call to Changed
    // reports against the previous one, which is why the repeated Locate below must give false.
    pc::ScreenWatch screen(m());
    Locate(24, 1);
    EXPECT_TRUE(screen.Changed().changed);
    EXPECT_EQ(Cursor(), std::make_pair(24, 1));
    EXPECT_EQ(BdaWord(pc::kBdaCursorPos), 0x1801);
    EXPECT_EQ(m().adapter().crtc.cursor_location, 24 * 80 + 1);
    Locate(24, 1);
    EXPECT_FALSE(screen.Changed().changed) << "the same position is no change";
}

// Each case starts from freshly filled rows and a known cursor, prints one character, then checks
// the cursor and all 2000 cells, so that a stray write anywhere is caught. Control codes move the
// cursor and leave the cells alone.
TEST_F(VideoBiosTest, TeletypeRules) {
    struct Case {
        const char* what;
        int row, col;
        uint8_t ch;
        int end_row, end_col;
        int written_row, written_col;  // -1: no cell changes
    };
    const Case kCases[] = {
        {"a character advances", 3, 10, 'x', 3, 11, 3, 10},
        {"after column 80 the next row", 5, 79, 'y', 6, 0, 5, 79},
        {"carriage return", 3, 40, 13, 3, 0, -1, -1},
        {"line feed", 3, 40, 10, 4, 40, -1, -1},
        {"backspace", 3, 5, 8, 3, 4, -1, -1},
        {"backspace stops at column 1", 3, 0, 8, 3, 0, -1, -1},
        {"bell", 3, 7, 7, 3, 7, -1, -1},
        {"line feed above the last row", 23, 0, 10, 24, 0, -1, -1},
    };
    for (const Case& c : kCases) {
        FillRows();
        Locate(c.row, c.col);
        Teletype(c.ch);
        EXPECT_EQ(Cursor(), std::make_pair(c.end_row, c.end_col)) << c.what;
        for (int row = 0; row < 25; ++row) {
            for (int col = 0; col < 80; ++col) {
                const bool written = row == c.written_row && col == c.written_col;
                // Only the character byte of the written cell changes. For 'x' in row 3 the word
                // goes from 0444h to 0478h, with attribute 4 kept.
                const uint16_t expected =
                    static_cast<uint16_t>((row + 1) << 8 | (written ? c.ch : 'A' + row));
                ASSERT_EQ(Cell(row, col), expected) << c.what << " at " << row << "," << col;
            }
        }
    }
    // The counter runs over all the cases, so 1 means that the bell code rang once and no other
    // character did.
    EXPECT_EQ(m().video_bios().bells(), 1u);
}

TEST_F(VideoBiosTest, LineFeedOnTheLastRowScrollsWithTheAttributeAtTheCursor) {
    FillRows();
    // An attribute found nowhere else in the row, so that the fill shows which cell it was taken
    // from.
    PutCell(24, 10, 0x4E5A);
    Locate(24, 10);
    Teletype(10);
    EXPECT_EQ(Cursor(), std::make_pair(24, 10));
    EXPECT_EQ(Cell(0, 0), 0x0242) << "row 2 moved to the top";
    EXPECT_EQ(Cell(23, 10), 0x4E5A);
    EXPECT_EQ(Cell(23, 11), 0x1959);
    // The fill is a space in attribute 4Eh, the one at the cursor, across the whole row. Row 24's
    // own attribute, 19h, would give 1920h.
    for (int col = 0; col < 80; ++col) ASSERT_EQ(Cell(24, col), 0x4E20) << col;

    // Wrapping past the last cell scrolls too; the fill is the attribute at the new cursor.
    FillRows();
    PutCell(24, 0, 0x3130);
    Locate(24, 79);
    // The character is written first, in the cell's own attribute, as 1921h. Then the cursor wraps
    // to column 0 and the screen scrolls, which takes the character to row 23 and fills row 24
    // with attribute 31h from the new cursor cell.
    Teletype('!');
    EXPECT_EQ(Cursor(), std::make_pair(24, 0));
    EXPECT_EQ(Cell(23, 79), 0x1921);
    EXPECT_EQ(Cell(24, 79), 0x3120);

    // Blanks printed along the last row do not scroll.
    FillRows();
    Locate(24, 1);
    // From column 1, 78 blanks fill columns 1 to 78 and leave the cursor at 79. A 79th would write
    // the last cell, wrap and scroll.
    for (int i = 0; i < 78; ++i) Teletype(' ');
    EXPECT_EQ(Cursor(), std::make_pair(24, 79));
    EXPECT_EQ(Cell(0, 0), 0x0141);
}

TEST_F(VideoBiosTest, WriteCharacterAndAttribute) {
    FillRows();
    Locate(1, 78);
    // Three cells from column 78 run over the end of the row: columns 78 and 79, then column 0 of
    // the next row. The cells on either side are checked to be untouched.
    Bios(0x0951, 0x002F, 3);
    EXPECT_EQ(Cursor(), std::make_pair(1, 78)) << "the cursor stays";
    EXPECT_EQ(Cell(1, 77), 0x0242);
    EXPECT_EQ(Cell(1, 78), 0x2F51);
    EXPECT_EQ(Cell(1, 79), 0x2F51);
    EXPECT_EQ(Cell(2, 0), 0x2F51);
    EXPECT_EQ(Cell(2, 1), 0x0343);

    Bios(0x0A52, 0x002F, 1);  // character only
    EXPECT_EQ(Cell(1, 78), 0x2F52);
    PutCell(1, 78, 0x1C33);
    // AH=08h returns the cell as it lies in memory, attribute in AH and character in AL.
    EXPECT_EQ(Bios(0x0800).ax, 0x1C33);

    // A count that runs past the text buffer stops at its end.
    const uint8_t rom_signature = pc::PeekByte(pc::kVideoRomSegment, 0);
    Locate(24, 79);
    // The count would go far past the 32 KiB of text memory. The fill must cover the remaining
    // pages up to the last word at 7FFEh and stop, leaving the video ROM as it was.
    Bios(0x0958, 0x0070, 0xFFFF);
    EXPECT_EQ(pc::PeekWord(0xB800, 0x7FFE), 0x7058);
    EXPECT_EQ(pc::PeekByte(pc::kVideoRomSegment, 0), rom_signature);
}

// AH=06h moves the window up and 07h down, AL gives the lines, BH the fill attribute, CX the top
// left corner and DX the bottom right one, each with the row in the high byte. A count of 0, or
// one larger than the window, blanks it.
TEST_F(VideoBiosTest, Scrolling) {
    struct Case {
        const char* what;
        uint16_t ax, bx, cx, dx;
        // The source row of each cell inside the window, or -1 for the fill; outside it
        // everything stays.
        int top, left, bottom, right;
        int shift;  // rows moved: positive up, negative down, 0 blank
    };
    const Case kCases[] = {
        {"whole screen blank", 0x0600, 0x1E00, 0x0000, 0x184F, 0, 0, 24, 79, 0},
        {"window up one", 0x0601, 0x4700, 0x0203, 0x0406, 2, 3, 4, 6, 1},
        {"window down two", 0x0702, 0x4700, 0x0203, 0x0506, 2, 3, 5, 6, -2},
        {"more lines than the window", 0x0609, 0x4700, 0x0203, 0x0406, 2, 3, 4, 6, 0},
        {"window past the screen is clipped", 0x0601, 0x5500, 0x1600, 0xFFFF, 22, 0, 24, 79, 1},
    };
    for (const Case& c : kCases) {
        FillRows();
        Bios(c.ax, c.bx, c.cx, c.dx);
        const uint8_t fill = static_cast<uint8_t>(c.bx >> 8);
        for (int row = 0; row < 25; ++row) {
            for (int col = 0; col < 80; ++col) {
                const bool inside =
                    row >= c.top && row <= c.bottom && col >= c.left && col <= c.right;
                int source = row;
                if (inside) {
                    // Where the row's content came from. With rows 2 to 4 moved up one, row 2
                    // shows row 3, while row 4 would need row 5 from outside the window and is
                    // filled. With rows 2 to 5 moved down two, row 4 shows row 2 and rows 2 and 3
                    // are filled.
                    source = c.shift == 0 ? -1 : row + c.shift;
                    if (source < c.top || source > c.bottom) source = -1;
                }
                const uint16_t expected =
                    source < 0 ? static_cast<uint16_t>(fill << 8 | 0x20)
                               : static_cast<uint16_t>((source + 1) << 8 | ('A' + source));
                ASSERT_EQ(Cell(row, col), expected) << c.what << " at " << row << "," << col;
            }
        }
    }
}

TEST_F(VideoBiosTest, GraphicsTeletypeDrawsTheRomGlyphOnColourZero) {
    Bios(0x0010);
    // Byte 1120 is the top line of text row 1, since a row takes 14 lines of 80 bytes. It must
    // survive the drawing in row 0 and later turn up at byte 0.
    for (int p = 0; p < 4; ++p) m().adapter().WritablePlane(p)[14 * 80 + 0] = 0xFF;  // row 1 line 0
    Locate(0, 0);
    // The low four bits of the colour select the planes: 0Ch sets bits 2 and 3, so the glyph
    // appears in those planes and the other two are cleared.
    Teletype('A', 0x1C);  // colour 0Ch: planes 2 and 3
    EXPECT_EQ(Cursor(), std::make_pair(0, 1));
    for (int line = 0; line < 14; ++line) {
        const uint8_t glyph = pc::kRomFont8x14['A' * 14 + line];
        const uint16_t offset = static_cast<uint16_t>(line * 80);
        EXPECT_EQ(m().adapter().plane(0)[offset], 0) << line;
        EXPECT_EQ(m().adapter().plane(1)[offset], 0) << line;
        EXPECT_EQ(m().adapter().plane(2)[offset], glyph) << line;
        EXPECT_EQ(m().adapter().plane(3)[offset], glyph) << line;
    }
    Locate(0, 0);
    // A graphics screen stores dots and no character codes, so the BIOS has to find the character
    // by comparing the dots with its font.
    EXPECT_EQ(Bios(0x0800).al(), 'A');

    // At the bottom the screen scrolls with colour 0.
    Locate(24, 0);
    Teletype(10);
    EXPECT_EQ(Cursor(), std::make_pair(24, 0));
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(m().adapter().plane(p)[0], 0xFF) << "row 1 moved up, plane " << p;
        EXPECT_EQ(m().adapter().plane(p)[24 * 14 * 80 + 5 * 80], 0) << p;
    }
}

TEST_F(VideoBiosTest, FontInformation) {
    struct Case {
        uint8_t selector;
        uint16_t offset;
        const uint8_t* font;
        std::size_t bytes;
    };
    const Case kCases[] = {
        {2, pc::VideoBios::kFont8x14Offset, pc::kRomFont8x14, sizeof pc::kRomFont8x14},
        {3, pc::VideoBios::kFont8x8Offset, pc::kRomFont8x8, sizeof pc::kRomFont8x8},
        {6, pc::VideoBios::kFont8x16Offset, pc::kRomFont8x16, sizeof pc::kRomFont8x16},
        {4, pc::VideoBios::kFont8x8Offset + 1024, pc::kRomFont8x8 + 1024, 1024},
        {5, pc::VideoBios::kAlternates9x14Offset, pc::kRomAlternates9x14,
         pc::kRomAlternates9x14Size},
        {7, pc::VideoBios::kAlternates9x16Offset, pc::kRomAlternates9x16,
         pc::kRomAlternates9x16Size},
    };
    for (const Case& c : kCases) {
        const pc::Registers regs = Bios(0x1130, static_cast<uint16_t>(c.selector << 8));
        EXPECT_EQ(regs.es, pc::kVideoRomSegment) << int{c.selector};
        EXPECT_EQ(regs.bp, c.offset) << int{c.selector};
        // CX and DL describe the current mode, not the font asked for, so they stay at 16 and 24
        // for each selector.
        EXPECT_EQ(regs.cx, 16) << "bytes per character of the current mode";
        EXPECT_EQ(regs.dl(), 24);
        // Selector 3 names 128 glyphs; a 2048-byte copy from there reads all 256.
        for (std::size_t i = 0; i < c.bytes; ++i) {
            ASSERT_EQ(pc::PeekByte(regs.es, static_cast<uint16_t>(regs.bp + i)), c.font[i])
                << "selector " << int{c.selector} << " byte " << i;
        }
    }

    Use(AdapterProfile::Cga);
    // A CGA BIOS does not serve the call, so ES and BP keep the zeros they went in with.
    const pc::Registers regs = Bios(0x1130, 0x0200);
    EXPECT_EQ(regs.es, 0);
    EXPECT_EQ(regs.bp, 0);
}

// The nine-dot alternates in the ROM: between the fonts, each table ended by a code 0.
TEST(RomAlternates, FitTheRomAndEndInAZeroCode) {
    EXPECT_LE(pc::VideoBios::kAlternates9x14Offset + pc::kRomAlternates9x14Size,
              pc::VideoBios::kAlternates9x16Offset);
    EXPECT_LE(pc::VideoBios::kAlternates9x16Offset + pc::kRomAlternates9x16Size,
              pc::VideoBios::kFont8x16Offset);
    // An entry is a code byte and 14 lines, 15 bytes together. The remainder of 1 is the closing
    // zero; for the 16-line table an entry is 17 bytes.
    EXPECT_EQ(pc::kRomAlternates9x14Size % 15, 1u);
    EXPECT_EQ(pc::kRomAlternates9x14[pc::kRomAlternates9x14Size - 1], 0);
    EXPECT_EQ(pc::kRomAlternates9x16Size % 17, 1u);
    EXPECT_EQ(pc::kRomAlternates9x16[pc::kRomAlternates9x16Size - 1], 0);
}

// A nine-dot text mode puts the alternates in place of the font's glyphs; an eight-dot one
// keeps the font's. M is in both tables and is drawn differently in each.
TEST_F(VideoBiosTest, NineDotModesLoadTheAlternates) {
    struct Case {
        AdapterProfile profile;
        uint16_t lines;  // AH=12h BL=30h before the mode set: 0 none, else AL + 1
        uint8_t mode;
        int height;
        bool nine_dots;
    };
    const Case kCases[] = {
        {AdapterProfile::Vga, 0, 0x03, 16, true},     {AdapterProfile::Vga, 2, 0x03, 14, true},
        {AdapterProfile::EgaMono, 0, 0x07, 14, true}, {AdapterProfile::Ega, 0, 0x03, 14, false},
        {AdapterProfile::Mcga, 0, 0x03, 16, false},
    };
    for (const Case& c : kCases) {
        Use(c.profile);
        if (c.lines != 0) Bios(static_cast<uint16_t>(0x1200 | (c.lines - 1)), 0x0030);
        Bios(c.mode);
        ASSERT_EQ(m().adapter().mode.cell_height, c.height) << int{c.mode};
        const uint8_t* table = c.height == 14 ? pc::kRomAlternates9x14 : pc::kRomAlternates9x16;
        const uint8_t* font = c.height == 14 ? pc::kRomFont8x14 : pc::kRomFont8x16;
        const uint8_t* alternate_m = nullptr;
        // Steps over whole entries, one code byte and then the glyph's lines, until the zero code.
        // A wrong step would take glyph data for codes.
        for (const uint8_t* entry = table; *entry != 0; entry += 1 + c.height) {
            if (*entry == 'M') alternate_m = entry + 1;
        }
        ASSERT_NE(alternate_m, nullptr);
        // If both shapes of M were alike, the comparisons below would pass whichever one had been
        // loaded.
        ASSERT_NE(std::memcmp(alternate_m, font + 'M' * c.height, c.height), 0);
        // Points into the adapter's own glyph memory, so after the reload further down the same
        // pointer shows the new content.
        const uint8_t* shown = m().adapter().WritableGlyph(0, 'M');
        EXPECT_EQ(std::memcmp(shown, c.nine_dots ? alternate_m : font + 'M' * c.height, c.height),
                  0)
            << int{c.mode} << " " << c.height;
        EXPECT_EQ(std::memcmp(pc::VideoBios::RomGlyph(m().adapter().mode, 'M'), shown, c.height), 0)
            << "the ROM's shape is the one the mode loads";
        EXPECT_EQ(std::memcmp(m().adapter().WritableGlyph(0, 'A'), font + 'A' * c.height, c.height),
                  0)
            << "a glyph outside the table";

        // Reloading the ROM font over glyphs of the program's (AX=1101h, 1104h) brings the
        // alternates back with it.
        uint8_t mine[32] = {0x81};
        std::memcpy(m().adapter().WritableGlyph(0, 'M'), mine, sizeof mine);
        Bios(c.height == 14 ? 0x1101 : 0x1104);
        EXPECT_EQ(std::memcmp(shown, c.nine_dots ? alternate_m : font + 'M' * c.height, c.height),
                  0);
    }
}

TEST_F(VideoBiosTest, LoadingUserGlyphs) {
    constexpr uint16_t kTable = 0x0010;
    // The table holds 1 to 64 in order, so a glyph line tells which table byte it came from: with
    // 16 bytes a glyph, the second one starts at 17.
    for (uint16_t i = 0; i < 64; ++i) pc::PokeByte(0x2000, kTable + i, static_cast<uint8_t>(i + 1));
    std::memset(m().adapter().WritableGlyph(0, 0xE2), 0xEE, pc::VideoAdapter::kGlyphBytes);
    pc::ScreenWatch screen(m());

    pc::Registers regs;
    regs.ax = 0x1100;
    regs.bx = 0x1000;  // 16 bytes a glyph, block 0
    regs.cx = 2;
    regs.dx = 0xE0;
    regs.es = 0x2000;
    regs.bp = kTable;
    pc::Interrupt(0x10, regs);
    // Any cell on the screen may use a changed glyph, so the watch reports the whole screen and no
    // single cells.
    EXPECT_TRUE(screen.Changed().whole);
    for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(m().adapter().glyph(0, 0xE0)[line], line + 1);
        EXPECT_EQ(m().adapter().glyph(0, 0xE1)[line], line + 17);
    }
    EXPECT_EQ(m().adapter().glyph(0, 0xE2)[0], 0xEE) << "only the count is loaded";

    // 14-byte glyphs leave the slot's other lines; codes stop at 255.
    std::memset(m().adapter().WritableGlyph(1, 0), 0x77, pc::VideoAdapter::kGlyphBytes);
    std::memset(m().adapter().WritableGlyph(0, 0xFF), 0x99, pc::VideoAdapter::kGlyphBytes);
    regs.ax = 0x1100;
    regs.bx = 0x0E00;
    // Five glyphs from code 255 on leave room for just one. The other four are dropped and must
    // not run on into block 1, whose first slot is marked for that.
    regs.cx = 5;
    regs.dx = 0xFF;
    pc::Interrupt(0x10, regs);
    EXPECT_EQ(m().adapter().glyph(0, 0xFF)[13], 14);
    EXPECT_EQ(m().adapter().glyph(0, 0xFF)[14], 0x99);
    EXPECT_EQ(m().adapter().glyph(1, 0)[0], 0x77);

    // AX=1103h passes BL to the sequencer's character map register, which picks the font blocks in
    // use. It is set back to 0 to show that the change works both ways.
    Bios(0x1103, 0x0005);
    EXPECT_EQ(m().adapter().sequencer.character_map, 0x05);
    Bios(0x1103, 0x0000);
    EXPECT_EQ(m().adapter().sequencer.character_map, 0x00);
}

TEST_F(VideoBiosTest, MouseRangesFollowTheModeSet) {
    auto position = [] {
        pc::Registers regs;
        regs.ax = 0x0003;
        pc::Interrupt(0x33, regs);
        return std::make_pair(int{regs.cx}, int{regs.dx});
    };
    m().mouse().MoveTo(m(), 600, 340);
    // The request for row 340 is held at 199, the last of the 25 * 8 = 200 rows in text mode.
    // After the switch to mode 10h the range is 350 rows and the same request goes through.
    EXPECT_EQ(position(), std::make_pair(600, 199)) << "text: 8 virtual rows a cell";
    Bios(0x0010);
    m().mouse().MoveTo(m(), 600, 340);
    EXPECT_EQ(position(), std::make_pair(600, 340));
}

}  // namespace
