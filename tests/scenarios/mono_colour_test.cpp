// The monochrome displays as the headless runner's screenshots show them: a VGA with a mono
// display in greys only; the monochrome text displays in their phosphor's hue alone, at no more
// brightness than its intense level; white by default, which keeps the pictures of before.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/host/frame.h"
#include "tests/support/png_support.h"
#include "tests/support/runner_support.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb Channels(uint32_t pixel) {
    uint8_t bytes[4];
    std::memcpy(bytes, &pixel, sizeof bytes);
    return {bytes[0], bytes[1], bytes[2]};
}

// The first screen's screenshot with these options.
test::DecodedPng Introduction(const test::ScratchDir& scratch,
                              const std::vector<std::string>& options, const std::string& name) {
    const test::ProcessResult run =
        test::RunScript(scratch, "wait\nscreenshot " + name + ".png\n", options);
    // 3: the demo goes on; 0: on mda and hercules it asks for an EGA or VGA and ends.
    EXPECT_TRUE(run.exit_code == 3 || run.exit_code == 0) << run.exit_code << " " << run.err;
    return test::ReadPngFile(scratch / (name + ".png"));
}

TEST(MonoColour, EachPhosphorGlowsInItsHueAlone) {
    test::ScratchDir scratch;
    struct Case {
        const char* colour;
    };
    const Case cases[] = {{"white"}, {"green"}, {"amber"}};
    for (const char* adapter : {"ega-mono", "mda", "hercules"}) {
        std::set<uint32_t> seen_colours;
        size_t lit_levels = 0;  // the colours other than black, added up over the three
        for (const Case& c : cases) {
            const test::DecodedPng png =
                Introduction(scratch, {"--adapter", adapter, "--mono-colour", c.colour}, c.colour);
            ASSERT_TRUE(png.ok) << adapter << " " << c.colour;
            std::set<uint32_t> levels(png.pixels.begin(), png.pixels.end());
            EXPECT_GE(levels.size(), 2u) << adapter << " " << c.colour;
            EXPECT_LE(levels.size(), 4u) << adapter << " " << c.colour;  // black, normal, intense
            for (const uint32_t pixel : levels) {
                const Rgb p = Channels(pixel);
                if (std::string(c.colour) == "white") {
                    EXPECT_TRUE(p.r == p.g && p.g == p.b) << adapter << std::hex << " " << pixel;
                } else if (std::string(c.colour) == "green") {
                    EXPECT_TRUE(p.g >= p.r && p.g >= p.b) << adapter << std::hex << " " << pixel;
                } else {
                    EXPECT_TRUE(p.r >= p.g && p.g >= p.b) << adapter << std::hex << " " << pixel;
                }
            }
            seen_colours.insert(levels.begin(), levels.end());
            lit_levels += levels.size() - levels.count(pc::PaletteColour(0));
        }
        // No phosphor shares a lit colour with another: only black is common to them.
        EXPECT_EQ(seen_colours.size(), lit_levels + 1) << adapter << ": the colours look alike";
        // White is the default, and the pictures of before.
        const test::DecodedPng plain = Introduction(scratch, {"--adapter", adapter}, "plain");
        const test::DecodedPng white =
            Introduction(scratch, {"--adapter", adapter, "--mono-colour", "white"}, "white");
        EXPECT_EQ(plain.pixels, white.pixels) << adapter;
    }
}

TEST(MonoColour, AVgaWithAMonoDisplayShowsGreys) {
    test::ScratchDir scratch;
    const test::DecodedPng png = Introduction(scratch, {"--adapter", "vga-mono"}, "grey");
    ASSERT_TRUE(png.ok);
    std::set<uint32_t> levels(png.pixels.begin(), png.pixels.end());
    EXPECT_GE(levels.size(), 2u);
    for (const uint32_t pixel : levels) {
        const Rgb p = Channels(pixel);
        EXPECT_TRUE(p.r == p.g && p.g == p.b) << std::hex << pixel;
    }
}

}  // namespace
