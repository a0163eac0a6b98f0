// Golden frames: every screen of the demonstration on each adapter that shows it, reached by the
// headless runner under a script and compared pixel for pixel through a CRC-32 of the scanout's
// RGBA bytes. The expected pictures are kept beside the table in tests/data/golden/; on a mismatch
// the frame that came out is written next to its expected picture as NAME.actual.png.
//
// When a picture changes on purpose, run the test binary with GLYPHDEMO_UPDATE_GOLDEN=1: each
// case then rewrites its expected PNG and prints its table row to paste below.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "frontend/common/png.h"
#include "frontend/headless/runner.h"
#include "platform/host/frame.h"
#include "platform/host/scanout.h"
#include "platform/machine/machine.h"
#include "tests/support/png_support.h"
#include "tests/support/runner_support.h"
#include "tests/support/script_run.h"

namespace {

// The walk of frontend/sample.script, one step a screen: each step's script takes the program
// from the screen before to this one.
struct Step {
    const char* screen;
    const char* script;
};
constexpr Step kWalk[] = {
    {"01-introduction", "wait\n"},
    {"02-mouse-explanation", "key Enter\nwait\n"},
    // Upper left quadrant: the arrow points to the top left.
    {"03-grid-upper-left", "key Space\nwait\ncell 8 25\nwait\n"},
    // Lower right quadrant with the left button held: white on red.
    {"04-grid-button-held", "cell 18 60\npress left\nwait\n"},
    // Two clicks in the gallery: each shows the next cursor shape large.
    {"05-gallery",
     "release left\ncell 17 61\nwait\nkey Esc\nwait\ncell 6 40\npress left\nwait\nrelease "
     "left\nwait\npress right\nwait\nrelease right\nwait\n"},
    {"06-fonts-introduction", "key Esc\nwait\n"},
    {"07-font-medieval", "key Enter\nwait\n"},
    {"08-font-8x14", "key Enter\nwait\n"},
    {"09-font-8x8", "key Enter\nwait\n"},
    {"10-fonts-note", "key Enter\nwait\n"},
    // The closing screen; the program then ends by itself.
    {"11-closing", "key Enter\nwait\n"},
};
constexpr const char* kLastStep = "11-closing";

// Screens off the walk, each with its whole script.
struct SideScreen {
    const char* screen;
    const char* script;
    bool mouse;
    bool ends;  // the program ends on this screen
};
constexpr SideScreen kSideScreens[] = {
    // Without an EGA or a VGA the program says so and ends.
    {"no-ega-message", "wait\n", true, true},
    {"02-no-mouse-message", "wait\nkey Enter\nwait\n", false, false},
};

struct GoldenFrame {
    const char* adapter;
    const char* screen;
    int width, height;
    uint32_t crc;  // CRC-32 of the frame's pixels, bytes R, G, B, A in order
};

// On an MCGA and a monochrome EGA the graphics mode of the font pages is not there: the font
// introduction stays on the screen while the three pages wait for their keys.
const GoldenFrame kGoldenFrames[] = {
    {"vga", "01-introduction", 720, 400, 0x17450683},
    {"vga", "02-mouse-explanation", 720, 400, 0x64D37E40},
    {"vga", "03-grid-upper-left", 720, 400, 0x81B0AC20},
    {"vga", "04-grid-button-held", 720, 400, 0x91B66AC6},
    {"vga", "05-gallery", 720, 400, 0x8F466530},
    {"vga", "06-fonts-introduction", 720, 400, 0x4CB4D507},
    {"vga", "07-font-medieval", 640, 350, 0xE19F5B3A},
    {"vga", "08-font-8x14", 640, 350, 0x811429FD},
    {"vga", "09-font-8x8", 640, 350, 0x2BF2EDEF},
    {"vga", "10-fonts-note", 720, 400, 0x7B664FE3},
    {"vga", "11-closing", 720, 400, 0x7F0AA371},
    {"vga-mono", "01-introduction", 720, 400, 0xD06E8129},
    {"vga-mono", "02-mouse-explanation", 720, 400, 0xA6EA8A36},
    {"vga-mono", "03-grid-upper-left", 720, 400, 0xCD9FC6BB},
    {"vga-mono", "04-grid-button-held", 720, 400, 0xE8F42832},
    {"vga-mono", "05-gallery", 720, 400, 0x3816C3CD},
    {"vga-mono", "06-fonts-introduction", 720, 400, 0x688F916A},
    {"vga-mono", "07-font-medieval", 640, 350, 0xA7A3D8BC},
    {"vga-mono", "08-font-8x14", 640, 350, 0x8F656852},
    {"vga-mono", "09-font-8x8", 640, 350, 0x8E5E030B},
    {"vga-mono", "10-fonts-note", 720, 400, 0x98486E66},
    {"vga-mono", "11-closing", 720, 400, 0x4398A4A7},
    {"ega", "01-introduction", 640, 350, 0x8C2E5AA1},
    {"ega", "02-mouse-explanation", 640, 350, 0x4A0E784C},
    {"ega", "03-grid-upper-left", 640, 350, 0xA2F1C9FB},
    {"ega", "04-grid-button-held", 640, 350, 0xA761E239},
    {"ega", "05-gallery", 640, 350, 0x3E5311A0},
    {"ega", "06-fonts-introduction", 640, 350, 0xA6C625F1},
    {"ega", "07-font-medieval", 640, 350, 0xE19F5B3A},
    {"ega", "08-font-8x14", 640, 350, 0x811429FD},
    {"ega", "09-font-8x8", 640, 350, 0x2BF2EDEF},
    {"ega", "10-fonts-note", 640, 350, 0x1D98E134},
    {"ega", "11-closing", 640, 350, 0xAE88464D},
    {"ega-mono", "01-introduction", 720, 350, 0xD551796F},
    {"ega-mono", "02-mouse-explanation", 720, 350, 0x97992524},
    {"ega-mono", "03-grid-upper-left", 720, 350, 0x015CB585},
    {"ega-mono", "04-grid-button-held", 720, 350, 0x7680BBA8},
    {"ega-mono", "05-gallery", 720, 350, 0x8B23652F},
    {"ega-mono", "06-fonts-introduction", 720, 350, 0x2B21EF70},
    {"ega-mono", "07-font-medieval", 720, 350, 0x2B21EF70},
    {"ega-mono", "08-font-8x14", 720, 350, 0x2B21EF70},
    {"ega-mono", "09-font-8x8", 720, 350, 0x2B21EF70},
    {"ega-mono", "10-fonts-note", 720, 350, 0xF8492434},
    {"ega-mono", "11-closing", 720, 350, 0x6475F2A1},
    {"mcga", "01-introduction", 640, 400, 0x931E5DC4},
    {"mcga", "02-mouse-explanation", 640, 400, 0xA1A2DE1C},
    {"mcga", "03-grid-upper-left", 640, 400, 0x4177FF98},
    {"mcga", "04-grid-button-held", 640, 400, 0xDFD548F8},
    {"mcga", "05-gallery", 640, 400, 0x7B78DBB8},
    {"mcga", "06-fonts-introduction", 640, 400, 0x0CC38245},
    {"mcga", "07-font-medieval", 640, 400, 0x0CC38245},
    {"mcga", "08-font-8x14", 640, 400, 0x0CC38245},
    {"mcga", "09-font-8x8", 640, 400, 0x0CC38245},
    {"mcga", "10-fonts-note", 640, 400, 0x79F0E470},
    {"mcga", "11-closing", 640, 400, 0xDFC3A87E},
    {"vga", "02-no-mouse-message", 720, 400, 0x77DEDCAD},
    {"cga", "no-ega-message", 640, 200, 0x4A2F269F},
    {"hercules", "no-ega-message", 720, 350, 0xA77AA726},
    {"mda", "no-ega-message", 720, 350, 0xA77AA726},
};

struct Route {
    std::string script;
    bool mouse = true;
    bool ends = false;
};

bool RouteTo(const std::string& screen, Route& route) {
    for (const Step& step : kWalk) {
        route.script += step.script;
        if (screen == step.screen) {
            route.ends = screen == kLastStep;
            return true;
        }
    }
    for (const SideScreen& side : kSideScreens) {
        if (screen == side.screen) {
            route = Route{side.script, side.mouse, side.ends};
            return true;
        }
    }
    return false;
}

// A frame is at most 132x60 cells of 9x16 pixels: far below what one call of crc32 takes.
uint32_t FrameCrc(const pc::Pixels& pixels) {
    const auto* bytes = reinterpret_cast<const Bytef*>(pixels.data());
    return static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(pixels.size() * sizeof(uint32_t))));
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Where two pictures first differ and in how many pixels, for the failure message.
std::string Difference(const test::DecodedPng& expected, const pc::Frame& actual) {
    if (!expected.ok) return "the expected picture is missing or unreadable";
    if (expected.width != actual.width || expected.height != actual.height) {
        return "the expected picture is " + std::to_string(expected.width) + "x" +
               std::to_string(expected.height);
    }
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        if (expected.pixels[i] != actual.pixels[i] && differing++ == 0) first = i;
    }
    if (differing == 0) return "the expected picture shows this frame: the table is stale";
    const int width = actual.width;
    return std::to_string(differing) +
           (differing == 1 ? " pixel differs, at x " : " pixels differ, the first at x ") +
           std::to_string(first % width) + ", y " + std::to_string(first / width) + " (" +
           Hex(expected.pixels[first]) + " expected, " + Hex(actual.pixels[first]) + ")";
}

const std::string kGoldenFolder = std::string(GLYPHDEMO_TEST_DATA) + "/golden/";
constexpr const char* kActualSuffix = ".actual.png";

std::string CaseName(const GoldenFrame& golden) {
    return std::string(golden.adapter) + "-" + golden.screen;
}
void PrintTo(const GoldenFrame& golden, std::ostream* os) {
    *os << CaseName(golden);
}

class GoldenFrameTest : public ::testing::TestWithParam<GoldenFrame> {};

TEST_P(GoldenFrameTest, ScreenShowsItsExpectedFrame) {
    const GoldenFrame& golden = GetParam();
    Route route;
    ASSERT_TRUE(RouteTo(golden.screen, route)) << "no route to " << golden.screen;
    const std::optional<pc::AdapterProfile> adapter = pc::ParseAdapterProfile(golden.adapter);
    ASSERT_TRUE(adapter.has_value()) << golden.adapter;

    auto machine = std::make_unique<pc::Machine>(pc::Machine::Options{*adapter, route.mouse});
    std::ostringstream errors;
    const int exit_code = test::RunUnderScript(*machine, demo::ProgramStart, route.script, errors);
    if (route.ends) {
        EXPECT_EQ(exit_code, 0);
        EXPECT_EQ(errors.str(), "");
    } else {
        // The script ends on the screen while the program waits there for input.
        EXPECT_EQ(exit_code, front::kExitScriptRanOut);
        EXPECT_EQ(errors.str(),
                  "glyphdemo: the script ended while the program was still running\n");
    }

    pc::Frame frame;
    pc::Scanout(*machine, frame, pc::BlinkPhase{true, true});
    const uint32_t crc = FrameCrc(frame.pixels);
    const std::string expected_path = kGoldenFolder + CaseName(golden) + ".png";
    const std::string actual_path = kGoldenFolder + CaseName(golden) + kActualSuffix;
    std::string error;

    if (std::getenv("GLYPHDEMO_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(front::WritePngFile(frame, expected_path, &error)) << error;
        std::filesystem::remove(actual_path);
        std::printf("    {\"%s\", \"%s\", %d, %d, %s},\n", golden.adapter, golden.screen,
                    frame.width, frame.height, Hex(crc).c_str());
        return;
    }

    const test::DecodedPng expected = test::ReadPngFile(expected_path);
    const bool matches = frame.width == golden.width && frame.height == golden.height &&
                         crc == golden.crc && expected.ok && expected.pixels == frame.pixels;
    if (matches) {
        std::filesystem::remove(actual_path);  // left by an earlier failure
        return;
    }
    ASSERT_TRUE(front::WritePngFile(frame, actual_path, &error)) << error;
    ADD_FAILURE() << CaseName(golden) << ": the frame is " << frame.width << "x" << frame.height
                  << " with CRC " << Hex(crc) << ", the table has " << golden.width << "x"
                  << golden.height << " with CRC " << Hex(golden.crc) << "; "
                  << Difference(expected, frame) << ".\n  expected: " << expected_path
                  << "\n  actual:   " << actual_path
                  << "\nWhen the change is meant, GLYPHDEMO_UPDATE_GOLDEN=1 "
                     "tests/glyphdemo_tests --gtest_filter='Screens/GoldenFrameTest.*' (in the "
                     "build tree) rewrites the expected pictures and prints the table.";
}

INSTANTIATE_TEST_SUITE_P(Screens, GoldenFrameTest, ::testing::ValuesIn(kGoldenFrames),
                         [](const ::testing::TestParamInfo<GoldenFrame>& test) {
                             std::string name = CaseName(test.param);
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// The headless screenshot is written band by band, never from a whole frame; the window's Ctrl+F5
// and the page's screenshot() encode the whole frame. On every screen of the walk, text and
// graphics, colour and monochrome, the two are the same bytes.
TEST(GoldenFrames, ScreenshotIsTheWholeFrameEncoded) {
    test::ScratchDir scratch;
    for (const pc::AdapterProfile adapter :
         {pc::AdapterProfile::Vga, pc::AdapterProfile::EgaMono}) {
        for (const Step& step : kWalk) {
            if (std::string(step.screen) == kLastStep) continue;  // the program has ended there
            Route route;
            ASSERT_TRUE(RouteTo(step.screen, route));
            const std::string path = scratch / (std::string(step.screen) + ".png");
            pc::Machine machine(pc::Machine::Options{adapter, route.mouse});
            std::ostringstream errors;
            test::RunUnderScript(machine, demo::ProgramStart, route.script + "screenshot " + path,
                                 errors);
            pc::Frame frame;
            pc::Scanout(machine, frame, pc::BlinkPhase{true, true});
            std::string encoded;
            ASSERT_TRUE(front::EncodePng(frame, [&encoded](const uint8_t* data, size_t size) {
                encoded.append(reinterpret_cast<const char*>(data), size);
            }));
            EXPECT_TRUE(test::ReadFile(path) == encoded) << step.screen << ": " << errors.str();
        }
    }
}

// A picture left behind by a screen that is no longer in the table would mislead whoever looks.
TEST(GoldenFrames, EveryExpectedPictureHasItsRowInTheTable) {
    std::set<std::string> rows;
    for (const GoldenFrame& golden : kGoldenFrames) {
        EXPECT_TRUE(rows.insert(CaseName(golden) + ".png").second) << "twice: " << CaseName(golden);
    }
    for (const auto& entry : std::filesystem::directory_iterator(kGoldenFolder)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".png") && !name.ends_with(kActualSuffix)) {
            EXPECT_EQ(rows.count(name), 1u) << kGoldenFolder << name << " has no row";
        }
    }
}

}  // namespace
