// The inspector's facts on the demo's own screens: the grid's cursor cells worked out by hand, the
// gallery's glyphs against the demo's table, a font page's pixels against the picture.
#include "frontend/common/spot_facts.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "mouse/cursor_glyphs.h"
#include "platform/host/frame.h"
#include "platform/host/machine_handle.h"
#include "platform/host/scanout.h"
#include "platform/machine/machine.h"
#include "tests/support/runner_support.h"
#include "tests/support/script_run.h"

namespace {

constexpr const char* kToGrid = "wait\nkey Enter\nwait\nkey Space\nwait\n";
constexpr const char* kToFontPage =
    "wait\nkey Enter\nwait\nkey Space\nwait\nkey Esc\nwait\nkey Esc\nwait\nkey Enter\nwait\n";

// The demo run under `script` on a fresh VGA machine, left where the script ends.
std::unique_ptr<pc::Machine> RunDemo(const std::string& script) {
    auto machine = std::make_unique<pc::Machine>();
    std::ostringstream errors;
    test::RunUnderScript(*machine, demo::ProgramStart, script, errors);
    return machine;
}

front::Inspection InspectCell(const pc::MachineHandle& handle, int row, int col) {
    const auto point = front::PointOfSpot(handle.geometry(), row - 1, col - 1);
    EXPECT_TRUE(point.has_value());
    return front::Inspect(handle, point->x, point->y);
}

struct GridCase {
    const char* name;
    int row, col;  // 1-based, where the mouse goes
    bool held;
    uint8_t code;  // the quadrant's arrow
    uint16_t cursor_mask;
};

// Worked by hand: the cell is a blank in the normal pair (light grey on blue, 1720h); the mask is
// background * 4096 + foreground * 256 + code, yellow on blue or, held, bright white on red.
// clang-format off
constexpr GridCase kGridCases[] = {
    {"upper_left",        8, 25, false, 224, 0x1EE0},
    {"upper_left_held",   8, 25, true,  224, 0x4FE0},
    {"upper_right",       8, 60, false, 226, 0x1EE2},
    {"upper_right_held",  8, 60, true,  226, 0x4FE2},
    {"lower_left",       18, 25, false, 225, 0x1EE1},
    {"lower_left_held",  18, 25, true,  225, 0x4FE1},
    {"lower_right",      18, 60, false, 227, 0x1EE3},
    {"lower_right_held", 18, 60, true,  227, 0x4FE3},
};
// clang-format on

class GridInspection : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridInspection, TheCursorCellIsTheBlankUnderTheMasks) {
    const GridCase& c = GetParam();
    std::string script = kToGrid;
    script += "cell " + std::to_string(c.row) + " " + std::to_string(c.col) + "\n";
    if (c.held) script += "press left\n";
    script += "wait\n";
    auto machine = RunDemo(script);
    const pc::MachineHandle handle(*machine);
    const front::Inspection facts = InspectCell(handle, c.row, c.col);

    EXPECT_FALSE(facts.graphics);
    EXPECT_EQ(facts.cell.code, 0x20);
    EXPECT_EQ(facts.cell.attribute, 0x17);
    EXPECT_EQ(facts.mouse.state.screen_mask, 0x0000);
    EXPECT_EQ(facts.mouse.state.cursor_mask, c.cursor_mask);
    EXPECT_EQ(facts.mouse.state.buttons, c.held ? 1 : 0);
    EXPECT_EQ(facts.mouse.row, c.row - 1);
    EXPECT_EQ(facts.mouse.col, c.col - 1);
    ASSERT_TRUE(facts.mouse.on_cell);
    EXPECT_EQ(facts.mouse.before, 0x1720);
    EXPECT_EQ(facts.mouse.after, c.cursor_mask);  // (1720h AND 0) XOR mask
    ASSERT_TRUE(facts.cursor_code.has_value());
    EXPECT_EQ(*facts.cursor_code, c.code);

    // Another cell is not under the cursor.
    EXPECT_FALSE(InspectCell(handle, c.row, c.col + 1).mouse.on_cell);
}

INSTANTIATE_TEST_SUITE_P(Quadrants, GridInspection, ::testing::ValuesIn(kGridCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(GridInspection, TheCentreShowsTheMonogramAndTheLinesTheirNinthColumn) {
    auto machine = RunDemo(std::string(kToGrid) + "cell 8 25\nwait\n");
    const pc::MachineHandle handle(*machine);

    const front::Inspection centre = InspectCell(handle, 13, 40);
    EXPECT_EQ(centre.cell.code, 235);
    EXPECT_TRUE(centre.cell.redefined);
    EXPECT_EQ(centre.cell.glyph.width, 9);
    EXPECT_EQ(centre.cell.glyph.height, 16);
    EXPECT_FALSE(centre.cell.glyph.ninth_copies);
    // The monogram, B, a tilde and V stacked, as the demo loads it for code EBh.
    const uint8_t monogram[16] = {0x7C, 0x66, 0x7C, 0x66, 0x66, 0x7C, 0x00, 0x76,
                                  0x1C, 0x00, 0x66, 0x66, 0x66, 0x3C, 0x18, 0x00};
    for (int line = 0; line < 16; ++line) EXPECT_EQ(centre.cell.glyph.rows[line], monogram[line]);

    // The horizontal line (C4h) is in the line-drawing block: its ninth column copies the eighth.
    const front::Inspection line = InspectCell(handle, 13, 10);
    EXPECT_EQ(line.cell.code, 0xC4);
    EXPECT_FALSE(line.cell.redefined);
    EXPECT_TRUE(line.cell.glyph.ninth_copies);
    bool ninth_lit = false;
    for (int y = 0; y < 16; ++y) ninth_lit |= line.cell.glyph.Dot(8, y);
    EXPECT_TRUE(ninth_lit);

    // The strip: exactly the 30 cursor glyphs.
    std::vector<uint8_t> cursor_codes;
    for (int code = 224; code <= 253; ++code) cursor_codes.push_back(static_cast<uint8_t>(code));
    EXPECT_EQ(centre.redefined, cursor_codes);
}

// The numbers of the JSON array after `key` in `json`.
std::vector<int> JsonNumbers(const std::string& json, const std::string& key) {
    std::vector<int> numbers;
    size_t at = json.find("\"" + key + "\": [");
    if (at == std::string::npos) return numbers;
    std::istringstream in(json.substr(json.find('[', at) + 1));
    int value = 0;
    char separator = ',';
    while (separator == ',' && in >> value >> separator) numbers.push_back(value);
    return numbers;
}

TEST(GalleryInspection, EachClickShowsTheNextRedefinedGlyphAsTheDemoTableHasIt) {
    // Click by click the field (row 10, column 1) shows the cursor's new code, 225 to 252 and
    // then 224 again: inspected by the script's own command after each click.
    test::ScratchDir scratch;
    std::string script = std::string(kToGrid) + "key Esc\nwait\ncell 6 40\nwait\n";
    for (int click = 1; click <= 29; ++click) {
        script += "click left\ninspect 10 1 " + scratch / std::to_string(click) + "\n";
    }
    RunDemo(script);
    for (int click = 1; click <= 29; ++click) {
        const std::string json = test::ReadFile(scratch / std::to_string(click));
        const int code = click == 29 ? 224 : 224 + click;
        ASSERT_NE(json.find("\"code\": " + std::to_string(code) + ","), std::string::npos)
            << "click " << click << ": " << json;
        EXPECT_NE(json.find("\"redefined\": true}"), std::string::npos) << json;
        EXPECT_NE(json.find("\"cursorCode\": " + std::to_string(code) + "}"), std::string::npos);
        const uint8_t* table = demo::CursorGlyphs + (code - demo::kFirstCursorCode) * 16;
        EXPECT_EQ(JsonNumbers(json, "rows"), std::vector<int>(table, table + 16))
            << "code " << code;
    }
}

TEST(FontPageInspection, APixelsPlaneBitsAreTheColourThePictureShows) {
    auto machine = RunDemo(kToFontPage);
    const pc::MachineHandle handle(*machine);
    ASSERT_EQ(handle.bios_mode(), 0x10);
    pc::Frame frame;
    pc::Scanout(*machine, frame, pc::BlinkPhase{true, true});
    const std::array<uint32_t, 16>& colours = handle.colours();

    int ink = 0;
    for (int y = 0; y < frame.height; y += 3) {
        for (int x = 0; x < frame.width; x += 5) {
            const front::Inspection facts = front::Inspect(handle, x, y);
            ASSERT_TRUE(facts.graphics);
            EXPECT_EQ(colours[facts.pixel.colour],
                      frame.pixels[static_cast<size_t>(y) * frame.width + x])
                << x << "," << y;
            if (facts.pixel.colour != 0) ++ink;
        }
    }
    EXPECT_GT(ink, 100);  // the page has text on it, not only background

    const front::Inspection facts = front::Inspect(handle, 0, 0);
    // The drawing leaves write mode 0, replace, bit mask FFh and all planes, as it found them.
    EXPECT_EQ(facts.pixel.write.write_mode, 0);
    EXPECT_EQ(facts.pixel.write.function, 0);
    EXPECT_EQ(facts.pixel.write.bit_mask, 0xFF);
    EXPECT_EQ(facts.pixel.write.map_mask, 0x0F);
    // A pixel costs four register writes and one memory write: the page took thousands.
    EXPECT_GT(facts.pixel.counts.port_writes, 4 * facts.pixel.counts.memory_writes / 2);
    EXPECT_GT(facts.pixel.counts.memory_writes, 1000u);
}

TEST(WriteCounts, CountOutInstructionsAndBytesAndStartAgainAtAModeSet) {
    pc::Machine machine;
    pc::MachineHandle handle(machine);
    machine.Out(0x3C4, 0x02);
    machine.OutWord(0x3CE, 0xFF08);
    machine.OutWord(0x3C4, 0x0F02);  // a word to the sequencer: one instruction
    machine.WriteByte(0xA000, 0, 0xFF);
    machine.WriteWord(0xB800, 0, 0x0741);
    EXPECT_EQ(handle.write_counts().port_writes, 3u);
    EXPECT_EQ(handle.write_counts().memory_writes, 3u);
    pc::Registers regs;
    regs.ax = 0x0010;
    machine.Interrupt(0x10, regs);
    EXPECT_EQ(handle.write_counts().port_writes, 0u);
    EXPECT_EQ(handle.write_counts().memory_writes, 0u);
}

TEST(InspectionJson, IsOneLineWithTheCellsFactsCountedFromOne) {
    auto machine = RunDemo(std::string(kToGrid) + "cell 8 25\nwait\n");
    const pc::MachineHandle handle(*machine);
    const std::string json = front::InspectionJson(InspectCell(handle, 8, 25));
    EXPECT_EQ(json.find('\n'), json.size() - 1);
    EXPECT_NE(json.find("\"cell\": {\"row\": 8, \"col\": 25, \"code\": 32,"), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"screenMask\": 0, \"cursorMask\": 7904, \"onCell\": true, "
                        "\"before\": 5920, \"after\": 7904"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"cursorCode\": 224}"), std::string::npos) << json;
}

}  // namespace

namespace {

// The whole walk with and without the inspector's commands between its steps: every dump and
// screenshot the same, byte for byte.
TEST(HeadlessInspect, LooksWithoutChangingWhatTheDumpsShow) {
    const std::vector<std::string> steps = {"wait\nkey Enter\nwait\n",
                                            "key Space\nwait\ncell 8 25\nwait\n",
                                            "press left\ncell 18 60\nwait\n",
                                            "release left\nwait\nkey Esc\nwait\ncell 6 40\n",
                                            "click left\n",
                                            "key Esc\nwait\nkey Enter\nwait\n",
                                            "key Enter\nwait\n"};
    test::ScratchDir plain, inspected;
    std::string plain_script, inspected_script;
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string n = std::to_string(i);
        const std::string dumps = "screenshot " + n + ".png\ntext " + n + ".txt\nattrs " + n +
                                  ".a\nstate " + n + ".json\n";
        plain_script += steps[i] + dumps;
        inspected_script += steps[i] + "inspect 1 1 i" + n + ".json\ninspect 13 40 j" + n +
                            ".json\nglyphs g" + n + ".psf\n" + dumps;
    }
    const test::ProcessResult a = test::RunScript(plain, plain_script);
    const test::ProcessResult b = test::RunScript(inspected, inspected_script);
    EXPECT_EQ(a.exit_code, b.exit_code);
    EXPECT_EQ(a.err, b.err);
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string n = std::to_string(i);
        for (const std::string& name : {n + ".png", n + ".txt", n + ".a", n + ".json"}) {
            const std::string expected = test::ReadFile(plain / name);
            ASSERT_FALSE(expected.empty()) << name;
            EXPECT_EQ(test::ReadFile(inspected / name), expected) << name;
        }
    }
}

TEST(HeadlessInspect, ASpotOffTheScreenEndsTheRunWithCodeTwo) {
    test::ScratchDir scratch;
    const test::ProcessResult text = test::RunScript(scratch, "inspect 26 1 out.json\n");
    EXPECT_EQ(text.exit_code, 2);
    EXPECT_EQ(text.err,
              "glyphdemo: script line 1: inspect 26 1: outside the screen of 25 rows of 80 "
              "columns\n");
    const test::ProcessResult graphics =
        test::RunScript(scratch, std::string(kToFontPage) + "inspect 351 1 out.json\n");
    EXPECT_EQ(graphics.exit_code, 2);
    EXPECT_NE(graphics.err.find("inspect 351 1: outside the screen of 350 lines of 640 pixels"),
              std::string::npos)
        << graphics.err;
    EXPECT_FALSE(std::filesystem::exists(scratch / "out.json"));
}

}  // namespace
