// A headless recording of the demo: the grid while the mouse moves and the gallery while it
// clicks. Decoded again, each frame is the screenshot taken at that moment, and the delays add
// up to the runner's frame clock (each wait takes kWaitFrames frames of the display).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/headless/script.h"
#include "tests/support/gif_support.h"
#include "tests/support/png_support.h"
#include "tests/support/runner_support.h"

namespace {

using test::ReadFile;
using test::RunScript;
using test::ScratchDir;

// Cells of the grid and clicks in the gallery, each followed by a wait and a screenshot.
const char* const kGridMoves[] = {"cell 8 25", "cell 8 45", "cell 18 60", "mouse 100 20"};
const char* const kGalleryClicks[] = {"press left", "release left", "press right", "release right"};

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(Recording, FramesAreTheScreenshotsOfTheirMoments) {
    ScratchDir scratch;
    std::string script = "wait\nkey Enter\nwait\nkey Space\nwait\nrecord demo.gif\n";
    int shots = 0, waits = 0;
    auto step = [&](const char* command) {
        script += std::string(command) + "\nwait\nscreenshot " + std::to_string(shots++) + ".png\n";
        ++waits;
    };
    for (const char* move : kGridMoves) step(move);
    step("key Esc");
    step("cell 6 40");
    for (const char* click : kGalleryClicks) step(click);
    script += "stop\n";
    const test::ProcessResult run = RunScript(scratch, script);
    ASSERT_EQ(run.exit_code, 3) << run.err;  // the script ends in the gallery

    const test::Decoded gif = test::Decode(Bytes(ReadFile(scratch / "demo.gif")));
    ASSERT_FALSE(gif.frames.empty());
    // The recording starts on the grid as it stood, then one frame for each screenshot that
    // shows something new.
    size_t frame = 0;
    for (int shot = 0; shot < shots; ++shot) {
        const test::DecodedPng png = test::ReadPngFile(scratch / (std::to_string(shot) + ".png"));
        ASSERT_TRUE(png.ok) << shot;
        while (frame < gif.frames.size() && gif.frames[frame].pixels != png.pixels) ++frame;
        ASSERT_LT(frame, gif.frames.size()) << "no frame shows screenshot " << shot;
        EXPECT_EQ(gif.width, png.width);
        EXPECT_EQ(gif.height, png.height);
    }
    EXPECT_GE(gif.frames.size(), 6u);  // the mouse moves and the cursor shapes are seen
    // VGA text at 70 frames a second: a wait is 10/70 s on the clock, 142857143 ns rounded.
    const long long clock_ns = waits * ((front::kWaitFrames * 1'000'000'000LL + 35) / 70);
    int total = 0;
    for (int delay : gif.delays) total += delay;
    EXPECT_EQ(total, (clock_ns + 5'000'000) / 10'000'000);
}

TEST(Recording, ScriptsThatRecordWrongAreRefusedBeforeTheyRun) {
    ScratchDir scratch;
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"wait\nstop\n", "line 2: stop without a recording"},
        {"record a.gif\nwait\nrecord b.gif\n", "line 3: record while the recording of line 1"},
        {"record\n", "line 1: record takes one file name"},
        {"record a.gif\nstop now\n", "line 2: stop takes nothing"},
    };
    for (const Case& c : cases) {
        const test::ProcessResult run = RunScript(scratch, c.script);
        EXPECT_EQ(run.exit_code, 2) << c.script;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
}

// A recording the script leaves going is finished when the program ends, and one that cannot be
// written says why, with its line.
TEST(Recording, EndsWithTheProgramAndReportsAFileItCannotWrite) {
    ScratchDir scratch;
    const test::ProcessResult unwritable =
        RunScript(scratch, "record missing/folder/x.gif\nwait\n");
    EXPECT_EQ(unwritable.exit_code, 2);
    EXPECT_NE(unwritable.err.find("script line 1: cannot write missing/folder/x.gif"),
              std::string::npos)
        << unwritable.err;

    std::string walk = "record all.gif\n";
    for (int i = 0; i < 40; ++i) walk += "wait\nkey Enter\nkey Esc\n";
    const test::ProcessResult whole = RunScript(scratch, walk + "wait\n", {"--no-mouse"});
    EXPECT_EQ(whole.exit_code, 0) << whole.err;
    const test::Decoded gif = test::Decode(Bytes(ReadFile(scratch / "all.gif")));
    EXPECT_GE(gif.frames.size(), 8u);  // every screen of the demo
}

}  // namespace
