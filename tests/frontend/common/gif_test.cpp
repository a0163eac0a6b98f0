// The recorder's GIF, decoded again with giflib: every frame as the picture was, the delays as
// the recording's clock had them, and nothing more than changed.
#include "frontend/common/gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/common/output_file.h"
#include "tests/support/gif_support.h"
#include "tests/support/runner_support.h"

namespace {

using front::GifRecorder;
using std::chrono::milliseconds;
using test::Decode;
using test::Decoded;

pc::Frame Filled(int width, int height, int colour) {
    pc::Frame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * height, pc::PaletteColour(colour));
    return frame;
}

// Finishes the recording at `at` and decodes what it made.
Decoded Finished(GifRecorder& gif, std::chrono::nanoseconds at) {
    EXPECT_TRUE(gif.Finish(at)) << gif.error();
    return Decode(gif.TakeFile());
}

// The top-left `width` x `height` of `screen`.
pc::Frame Crop(const pc::Frame& screen, int width, int height) {
    pc::Frame part = Filled(width, height, 0);
    for (int y = 0; y < height; ++y) {
        std::memcpy(&part.pixels[static_cast<size_t>(y) * width],
                    &screen.pixels[static_cast<size_t>(y) * screen.width], 4u * width);
    }
    return part;
}

TEST(GifRecorder, FramesComeBackExactlyWithTheirDelays) {
    GifRecorder gif;
    pc::Frame a = Filled(40, 30, 1);
    pc::Frame b = a;
    for (int x = 5; x < 9; ++x) b.pixels[10 * 40 + x] = pc::PaletteColour(14);  // a small change
    pc::Frame c = Filled(40, 30, 15);
    c.pixels[0] = pc::PaletteColour(4);
    // At 70 frames a second, 10 frames apart: 14.29 hundredths each, the rounding carried.
    auto frames = [](int n) { return std::chrono::nanoseconds(n * 1'000'000'000LL / 70); };
    ASSERT_TRUE(gif.Add(a, frames(0)));
    ASSERT_TRUE(gif.Add(b, frames(10)));
    ASSERT_TRUE(gif.Add(b, frames(15)));  // the same picture: nothing new
    ASSERT_TRUE(gif.Add(c, frames(20)));
    ASSERT_TRUE(gif.Finish(frames(30))) << gif.error();
    const std::vector<uint8_t> file = gif.TakeFile();
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");

    const Decoded decoded = Decode(file);
    ASSERT_EQ(decoded.frames.size(), 3u);
    EXPECT_EQ(decoded.frames[0].pixels, a.pixels);
    EXPECT_EQ(decoded.frames[1].pixels, b.pixels);
    EXPECT_EQ(decoded.frames[2].pixels, c.pixels);
    EXPECT_EQ(decoded.delays, (std::vector<int>{14, 15, 14}));  // 0, 14, 29, 43 hundredths
    // Only the rectangle that changed is stored.
    EXPECT_EQ(decoded.images[1].Left, 5);
    EXPECT_EQ(decoded.images[1].Top, 10);
    EXPECT_EQ(decoded.images[1].Width, 4);
    EXPECT_EQ(decoded.images[1].Height, 1);
}

// Players show delays under two hundredths as ten: a quicker change gives way to the next one,
// which takes its start, so the time still adds up.
TEST(GifRecorder, ChangesTooQuickToShowGiveWayToTheNext) {
    GifRecorder gif;
    ASSERT_TRUE(gif.Add(Filled(8, 8, 1), milliseconds(0)));
    ASSERT_TRUE(gif.Add(Filled(8, 8, 2), milliseconds(100)));
    ASSERT_TRUE(gif.Add(Filled(8, 8, 3), milliseconds(108)));  // 1 hundredth after the last
    ASSERT_TRUE(gif.Add(Filled(8, 8, 4), milliseconds(300)));
    const Decoded decoded = Finished(gif, milliseconds(500));
    ASSERT_EQ(decoded.frames.size(), 3u);
    EXPECT_EQ(decoded.frames[1].pixels, Filled(8, 8, 3).pixels);
    EXPECT_EQ(decoded.delays, (std::vector<int>{10, 20, 20}));
}

// Text at 720x400 and graphics at 640x350 in one recording: the file's screen is the larger,
// the smaller picture at its top-left with nothing of the larger around it.
TEST(GifRecorder, PicturesOfTwoSizes) {
    GifRecorder gif;
    const pc::Frame big = Filled(72, 40, 1);
    pc::Frame small = Filled(64, 35, 2);
    small.pixels[3] = pc::PaletteColour(12);
    ASSERT_TRUE(gif.Add(small, milliseconds(0)));
    ASSERT_TRUE(gif.Add(big, milliseconds(100)));
    ASSERT_TRUE(gif.Add(small, milliseconds(200)));
    const Decoded decoded = Finished(gif, milliseconds(300));
    EXPECT_EQ(decoded.width, 72);
    EXPECT_EQ(decoded.height, 40);
    ASSERT_EQ(decoded.frames.size(), 3u);
    EXPECT_EQ(Crop(decoded.frames[0], 64, 35).pixels, small.pixels);
    EXPECT_EQ(decoded.frames[1].pixels, big.pixels);
    EXPECT_EQ(Crop(decoded.frames[2], 64, 35).pixels, small.pixels);
    EXPECT_EQ(decoded.frames[2].pixels[static_cast<size_t>(39) * 72 + 71], pc::PaletteColour(0));
}

TEST(GifRecorder, RefusesWhatItCannotRecord) {
    {
        GifRecorder gif;
        EXPECT_FALSE(gif.Finish(milliseconds(10)));  // nothing shown
        EXPECT_FALSE(gif.error().empty());
    }
    {
        GifRecorder gif;
        pc::Frame broken = Filled(4, 4, 1);
        broken.pixels.pop_back();
        EXPECT_FALSE(gif.Add(broken, milliseconds(0)));
        EXPECT_FALSE(gif.error().empty());
    }
    {
        // More colours than a GIF frame can hold losslessly.
        GifRecorder gif;
        pc::Frame many = Filled(300, 1, 0);
        for (int x = 0; x < 300; ++x) many.pixels[x] = static_cast<uint32_t>(x) | 0xFF000000u;
        EXPECT_TRUE(gif.Add(many, milliseconds(0)));  // written once its end is known
        EXPECT_FALSE(gif.Finish(milliseconds(100)));
        EXPECT_NE(gif.error().find("256"), std::string::npos) << gif.error();
    }
}

// Into a file, the recording is written frame by frame and the screen's size put in at the end:
// the same bytes as made in memory, also when a later picture is the larger one.
TEST(GifRecorder, WrittenIntoAFileAsItIsMadeGivesTheSameFile) {
    test::ScratchDir scratch;
    const pc::Frame small = Filled(64, 35, 1);
    const pc::Frame big = Filled(72, 40, 4);
    GifRecorder memory;
    front::OutputFile file;
    ASSERT_TRUE(file.Open(scratch / "r.gif"));
    GifRecorder streamed(file);
    for (GifRecorder* gif : {&memory, &streamed}) {
        ASSERT_TRUE(gif->Add(small, milliseconds(0)));
        ASSERT_TRUE(gif->Add(big, milliseconds(100)));
        ASSERT_TRUE(gif->Add(small, milliseconds(200)));
        ASSERT_TRUE(gif->Finish(milliseconds(300))) << gif->error();
    }
    ASSERT_TRUE(file.Commit()) << file.error();
    const std::vector<uint8_t> expected = memory.TakeFile();
    const std::string written = test::ReadFile(scratch / "r.gif");
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), expected);
    EXPECT_TRUE(streamed.TakeFile().empty());  // nothing was held
}

}  // namespace
