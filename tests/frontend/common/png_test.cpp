// PNG output decoded again by libpng's own reader: the colours must come back exactly.
#include "frontend/common/png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/frame.h"
#include "tests/support/png_support.h"

namespace {

uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t bytes[4] = {r, g, b, 0xFF};
    uint32_t pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
}

pc::Frame MakeFrame(int width, int height, uint32_t (*colour)(int x, int y)) {
    pc::Frame frame{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) frame.pixels.push_back(colour(x, y));
    }
    return frame;
}

std::vector<uint8_t> Encode(const pc::Frame& frame, bool* ok) {
    std::vector<uint8_t> bytes;
    *ok = front::EncodePng(frame, [&](const uint8_t* data, size_t size) {
        bytes.insert(bytes.end(), data, data + size);
    });
    return bytes;
}

struct RoundTripCase {
    const char* name;
    int width, height;
    uint32_t (*colour)(int x, int y);
    bool indexed;
};

class PngRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PngRoundTrip, DecodesToTheSamePixels) {
    const RoundTripCase& c = GetParam();
    const pc::Frame frame = MakeFrame(c.width, c.height, c.colour);
    bool ok = false;
    const std::vector<uint8_t> png = Encode(frame, &ok);
    ASSERT_TRUE(ok);
    const test::DecodedPng decoded = test::DecodePng(png);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.indexed, c.indexed);
    ASSERT_EQ(decoded.width, c.width);
    ASSERT_EQ(decoded.height, c.height);
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        ASSERT_EQ(decoded.pixels[i], frame.pixels[i])
            << "pixel " << i % c.width << "," << i / c.width;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PngRoundTrip,
    ::testing::Values(
        // The sixteen colours in stripes, as a scanout gives them.
        RoundTripCase{"Palette", 720, 400,
                      [](int x, int y) { return pc::PaletteColour((x / 9 + y / 16) & 15); }, true},
        RoundTripCase{"OnePixel", 1, 1, [](int, int) { return Rgba(0x12, 0x34, 0x56); }, true},
        // Exactly 256 colours still fit a palette; one more does not.
        RoundTripCase{"FullPalette", 16, 16,
                      [](int x, int y) {
                          return Rgba(static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16),
                                      7);
                      },
                      true},
        RoundTripCase{"TrueColour", 257, 3,
                      [](int x, int y) {
                          return Rgba(static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8),
                                      static_cast<uint8_t>(y));
                      },
                      false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Png, RefusesInconsistentFrames) {
    const pc::Frame kBad[] = {
        {0, 0, {}},
        {2, 2, {Rgba(1, 2, 3)}},
        {-1, -1, {Rgba(1, 2, 3)}},
        {1, 0, {}},
    };
    for (const pc::Frame& frame : kBad) {
        bool ok = true;
        const std::vector<uint8_t> png = Encode(frame, &ok);
        EXPECT_FALSE(ok) << frame.width << "x" << frame.height;
    }
}

TEST(Png, WritesAFileThatDecodes) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("glyphdemo_png_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "frame.png").string();
    const pc::Frame frame = MakeFrame(9, 16, [](int x, int y) { return pc::PaletteColour(x ^ y); });

    std::string error;
    ASSERT_TRUE(front::WritePngFile(frame, path, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    const test::DecodedPng decoded = test::DecodePng(bytes);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.pixels, frame.pixels);

    EXPECT_FALSE(front::WritePngFile(frame, (dir / "missing" / "frame.png").string(), &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;

    // A frame that cannot be encoded leaves no file behind.
    const std::string bad_path = (dir / "bad.png").string();
    EXPECT_FALSE(front::WritePngFile(pc::Frame{}, bad_path, &error));
    EXPECT_FALSE(std::filesystem::exists(bad_path));
    std::filesystem::remove_all(dir);
}

}  // namespace
