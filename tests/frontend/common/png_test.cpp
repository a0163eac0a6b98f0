// PNG output decoded again by libpng's own reader: the colours must come back exactly.
#include "frontend/common/png.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/frame.h"
#include "tests/support/png_support.h"

namespace {

// A pixel is four bytes in memory in the order R, G, B, A, whatever the byte order of the machine;
// memcpy keeps that order, while shifts would not. On a little-endian machine (0x12, 0x34, 0x56)
// is the number 0xFF563412. Alpha is fixed at opaque.
uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t bytes[4] = {r, g, b, 0xFF};
    uint32_t pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
}

// Fills the frame row by row from the top, so pixel (x, y) is at index y * width + x. The colour
// is a plain function pointer: a lambda given here must capture nothing.
pc::Frame MakeFrame(int width, int height, uint32_t (*colour)(int x, int y)) {
    pc::Frame frame{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) frame.pixels.push_back(colour(x, y));
    }
    return frame;
}

// Gathers the pieces the encoder hands out, in their order, into one array. Success is told
// through ok, because the bytes may be incomplete after a failure.
std::vector<uint8_t> Encode(const pc::Frame& frame, bool* ok) {
    std::vector<uint8_t> bytes;
    *ok = front::EncodePng(frame, [&](const uint8_t* data, size_t size) {
        bytes.insert(bytes.end(), data, data + size);
    });
    return bytes;
}

// A picture, given by its size and a colour for each point, with the form of PNG the encoder must
// choose for it.
struct RoundTripCase {
    const char* name;
    int width, height;
    uint32_t (*colour)(int x, int y);
    // True for a palette with indices, false for RGB pixels.
    bool indexed;
    int depth;  // bits of a pixel's index, or of an RGB channel
};

// The body of each chunk of `type`, one after the other.
std::vector<uint8_t> Chunks(const std::vector<uint8_t>& png, const char* type) {
    std::vector<uint8_t> body;
    // Chunks start after the 8 bytes of signature. Each has 4 bytes of length, 4 of type, the body
    // and 4 of checksum, so at least 12 bytes must remain for another one.
    for (size_t at = 8; at + 12 <= png.size();) {
        // The length is big-endian and counts the body only.
        const size_t size =
            static_cast<size_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], type, 4) == 0) {
            // Bodies of the same type are joined, so it does not matter into how many IDAT chunks
            // the encoder splits its data.
            body.insert(body.end(), png.begin() + at + 8, png.begin() + at + 8 + size);
        }
        // IHDR has a body of 13 bytes: from 8 the next chunk is at 8 + 12 + 13 = 33.
        at += 12 + size;
    }
    return body;
}

// Has no state of its own; it only ties the test to its parameter type.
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
    // Width and height take the first 8 bytes of the IHDR body, so the bit depth is at index 8.
    EXPECT_EQ(Chunks(png, "IHDR").at(8), c.depth);
    // The sizes are ASSERTs because the loop below indexes the decoded pixels by the count of the
    // original frame.
    ASSERT_EQ(decoded.width, c.width);
    ASSERT_EQ(decoded.height, c.height);
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        // Stops at the first wrong pixel; a broken 720 by 400 picture could otherwise report
        // 288000 of them. The index turns back into x and y by the width.
        ASSERT_EQ(decoded.pixels[i], frame.pixels[i])
            << "pixel " << i % c.width << "," << i / c.width;
    }
}

// The expected depth is the smallest of 1, 2, 4 and 8 bits that numbers all the colours: 2 colours
// need 1 bit, 4 need 2, 5 to 16 need 4, and 17 to 256 need 8. Nine pixels of 1 bit fill one byte
// and one bit of the next, five of 2 bits take 10 bits, and three of 4 bits take 12, so these rows
// end in a partly used byte.
INSTANTIATE_TEST_SUITE_P(
    Frames, PngRoundTrip,
    ::testing::Values(
        // The sixteen colours in stripes, as a scanout gives them.
        RoundTripCase{"Palette", 720, 400,
                      [](int x, int y) { return pc::PaletteColour((x / 9 + y / 16) & 15); }, true,
                      4},
        RoundTripCase{"OnePixel", 1, 1, [](int, int) { return Rgba(0x12, 0x34, 0x56); }, true, 1},
        // Rows that end inside a byte, at each depth below 8.
        RoundTripCase{"TwoColours", 9, 3,
                      [](int x, int y) { return pc::PaletteColour((x + y) % 2 * 15); }, true, 1},
        RoundTripCase{"FourColours", 5, 4,
                      [](int x, int y) { return pc::PaletteColour((x + 2 * y) % 4); }, true, 2},
        RoundTripCase{"FiveColours", 3, 3,
                      [](int x, int y) { return pc::PaletteColour((x + y) % 5); }, true, 4},
        RoundTripCase{"SeventeenColours", 17, 2,
                      [](int x, int) { return Rgba(static_cast<uint8_t>(x * 15), 0, 0); }, true, 8},
        // Exactly 256 colours still fit a palette; one more does not.
        RoundTripCase{"FullPalette", 16, 16,
                      [](int x, int y) {
                          // x and y run from 0 to 15, so the pairs of red and green make exactly
                          // 256 colours.
                          return Rgba(static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16),
                                      7);
                      },
                      true, 8},
        RoundTripCase{"TrueColour", 257, 3,
                      [](int x, int y) {
                          // Green takes the high bits of x, so x = 256 is (0, 1) and not a repeat
                          // of x = 0. The first row alone has 257 colours, one too many for a
                          // palette.
                          return Rgba(static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8),
                                      static_cast<uint8_t>(y));
                      },
                      false, 8}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Png, RefusesInconsistentFrames) {
    // An empty picture, one pixel where four are due, negative sizes, and a height of zero. For -1
    // by -1 the product is 1 and matches the one pixel, and 1 by 0 matches its empty list, so
    // comparing the product with the pixel count would not be enough: the signs and zeros count
    // too.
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

std::vector<uint8_t> EncodeBands(const pc::Frame& frame, int lines_a_band, bool* ok) {
    const front::PngBands bands{frame.width, frame.height,
                                [&](int first_line, int& lines) {
                                    lines = std::min(lines_a_band, frame.height - first_line);
                                    return frame.pixels.data() +
                                           static_cast<size_t>(first_line) * frame.width;
                                },
                                front::ScreenShape(frame.width, frame.height)};
    std::vector<uint8_t> bytes;
    *ok = front::EncodePng(bands, [&](const uint8_t* data, size_t size) {
        bytes.insert(bytes.end(), data, data + size);
    });
    return bytes;
}

// The encoder takes the picture band by band, as the headless screenshot gives it: any split of
// the lines makes the bytes of the whole frame, in a palette and in RGB.
TEST(Png, BandsMakeTheBytesOfTheWholeFrame) {
    // The first picture fits a palette, the second has more than 256 colours and goes out as RGB.
    const pc::Frame frames[] = {
        MakeFrame(720, 400, [](int x, int y) { return pc::PaletteColour((x / 9 + y / 16) & 15); }),
        MakeFrame(257, 9,
                  [](int x, int y) {
                      return Rgba(static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8),
                                  static_cast<uint8_t>(y));
                  }),
    };
    for (const pc::Frame& frame : frames) {
        bool ok = false;
        const std::vector<uint8_t> whole = Encode(frame, &ok);
        ASSERT_TRUE(ok);
        // 7 divides neither 400 nor 9, so a short band comes last. 16 is more than the second
        // picture has, and the callback cuts it to 9. The frame's height gives a single band.
        for (const int lines : {1, 7, 16, frame.height}) {
            EXPECT_EQ(EncodeBands(frame, lines, &ok), whole) << frame.width << " " << lines;
            EXPECT_TRUE(ok);
        }
    }
}

// A band source that gives no pixels, no lines or more lines than are left fails the encoding.
TEST(Png, RefusesBandsThatDoNotFitThePicture) {
    const pc::Frame frame = MakeFrame(8, 4, [](int x, int) { return pc::PaletteColour(x); });
    const auto pixels = [&frame](int first_line) {
        return frame.pixels.data() + static_cast<size_t>(first_line) * frame.width;
    };
    const std::function<const uint32_t*(int, int&)> kBad[] = {
        [](int, int& lines) -> const uint32_t* {
            lines = 1;
            return nullptr;
        },
        [&](int first_line, int& lines) {
            lines = 0;
            return pixels(first_line);
        },
        [&](int first_line, int& lines) {
            lines = 5 - first_line;  // one line more than the picture has
            return pixels(first_line);
        },
        // Good at first, wrong when the rows are written: the second pass fails too.
        [&, calls = 0](int first_line, int& lines) mutable -> const uint32_t* {
            lines = frame.height - first_line;
            return ++calls == 1 ? pixels(first_line) : nullptr;
        },
    };
    for (const auto& band : kBad) {
        EXPECT_FALSE(front::EncodePng(front::PngBands{frame.width, frame.height, band, {}},
                                      [](const uint8_t*, size_t) {}));
    }
    EXPECT_FALSE(front::EncodePng(front::PngBands{frame.width, frame.height, nullptr, {}},
                                  [](const uint8_t*, size_t) {}));
}

// The page writes its PNG itself from PngPictureOf: its rows behind a filter byte 0, deflated
// with kPngLevel, kPngWindowBits and kPngMemLevel, are the encoder's IDAT bytes, its palette the
// PLTE (colours in the order they first appear) and its depth the IHDR's.
TEST(Png, PictureIsWhatTheEncoderWrites) {
    // Sixteen, two and five colours. In the second picture (0, 0) gives 0 ^ 0 = 0, a multiple of
    // 3, hence colour 1, and (1, 0) gives 1, hence 7. In the third the colours run from 15 down to
    // 11.
    const pc::Frame frames[] = {
        MakeFrame(720, 400, [](int x, int y) { return pc::PaletteColour((x / 9 + y / 16) & 15); }),
        MakeFrame(720, 400, [](int x, int y) { return pc::PaletteColour((x ^ y) % 3 ? 7 : 1); }),
        MakeFrame(640, 350, [](int x, int y) { return pc::PaletteColour(15 - (x * y) % 5); }),
    };
    for (const pc::Frame& frame : frames) {
        front::PngPicture picture;
        ASSERT_TRUE(front::PngPictureOf(frame, picture));
        ASSERT_TRUE(picture.indexed);
        std::vector<uint8_t> rows;
        for (int y = 0; y < picture.height; ++y) {
            // Filter type 0 leaves the row as it is. The byte stands before each row and is not
            // part of the stride.
            rows.push_back(0);
            const auto row = picture.data.begin() + static_cast<std::ptrdiff_t>(y * picture.stride);
            rows.insert(rows.end(), row, row + static_cast<std::ptrdiff_t>(picture.stride));
        }
        z_stream stream{};
        // Deflate gives the same bytes only for the same input and settings, so another level,
        // window or memory level than the encoder's would show up as a difference in the IDAT
        // comparison.
        ASSERT_EQ(deflateInit2(&stream, front::kPngLevel, Z_DEFLATED, front::kPngWindowBits,
                               front::kPngMemLevel, Z_DEFAULT_STRATEGY),
                  Z_OK);
        // deflateBound needs the stream already set up and gives a size that is enough for one
        // call, so there is no loop for more output.
        std::vector<uint8_t> deflated(deflateBound(&stream, rows.size()));
        stream.next_in = rows.data();
        stream.avail_in = static_cast<uInt>(rows.size());
        stream.next_out = deflated.data();
        stream.avail_out = static_cast<uInt>(deflated.size());
        // Z_FINISH with enough room ends the stream at once; any other result means it is not
        // complete.
        ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
        // The bound is an upper limit; total_out is what was really written.
        deflated.resize(stream.total_out);
        deflateEnd(&stream);

        bool ok = false;
        const std::vector<uint8_t> png = Encode(frame, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Chunks(png, "IDAT"), deflated) << frame.width << "x" << frame.height;
        EXPECT_EQ(Chunks(png, "PLTE"), picture.palette);
        EXPECT_EQ(Chunks(png, "IHDR").at(8), picture.depth);
    }
    // The second picture starts with colour 1 (blue), then shows 7 (light grey).
    front::PngPicture picture;
    ASSERT_TRUE(front::PngPictureOf(frames[1], picture));
    // Three bytes for each colour, without alpha. Index 0 is the colour of the top left pixel, and
    // two colours need one bit.
    EXPECT_EQ(picture.palette, (std::vector<uint8_t>{0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(picture.depth, 1);
}

TEST(Png, WritesAFileThatDecodes) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("glyphdemo_png_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "frame.png").string();
    // x stays below 9 and y below 16, so x ^ y never passes 15 and is a valid colour number.
    const pc::Frame frame = MakeFrame(9, 16, [](int x, int y) { return pc::PaletteColour(x ^ y); });

    std::string error;
    ASSERT_TRUE(front::WritePngFile(frame, path, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    const test::DecodedPng decoded = test::DecodePng(bytes);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.pixels, frame.pixels);

    // The folder "missing" does not exist and is not made on the way. The message must name it and
    // stay on one line.
    EXPECT_FALSE(front::WritePngFile(frame, (dir / "missing" / "frame.png").string(), &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;

    // A frame that cannot be encoded leaves no file behind.
    const std::string bad_path = (dir / "bad.png").string();
    // A default frame has no pixels to encode, though its path could be written.
    EXPECT_FALSE(front::WritePngFile(pc::Frame{}, bad_path, &error));
    EXPECT_FALSE(std::filesystem::exists(bad_path));
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Every screen picture says how the monitor showed it: 4:3 whatever its pixels, so that a viewer
// shows 640x350 and 720x400 as unsquashed as 640x480; a picture of square pixels says nothing.
TEST(Png, APhysChunkGivesTheScreensShape) {
    struct Case {
        int width, height;
        uint32_t across, down;
    };
    const Case cases[] = {
        {720, 400, 27, 20}, {640, 350, 48, 35}, {640, 200, 12, 5},
        {640, 480, 1, 1},   {320, 200, 6, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(front::ScreenShape(c.width, c.height), (front::PngShape{c.across, c.down}))
            << c.width << "x" << c.height;
        bool ok = false;
        const pc::Frame frame =
            MakeFrame(c.width, c.height, [](int x, int) { return pc::PaletteColour(x & 15); });
        const std::vector<uint8_t> png = Encode(frame, &ok);
        ASSERT_TRUE(ok);
        const std::vector<uint8_t> phys = Chunks(png, "pHYs");
        ASSERT_EQ(phys.size(), 9u) << c.width << "x" << c.height;
        auto word = [&phys](size_t at) {
            return static_cast<uint32_t>(phys[at]) << 24 | phys[at + 1] << 16 | phys[at + 2] << 8 |
                   phys[at + 3];
        };
        EXPECT_EQ(word(0), c.across);
        EXPECT_EQ(word(4), c.down);
        EXPECT_EQ(phys[8], 0);  // no unit: a shape, not a size
    }
    const pc::Frame icon = MakeFrame(16, 16, [](int, int) { return pc::PaletteColour(1); });
    front::PngBands square = front::PngBandsOf(icon);
    square.shape = {};
    std::vector<uint8_t> png;
    ASSERT_TRUE(front::EncodePng(square, [&](const uint8_t* data, size_t size) {
        png.insert(png.end(), data, data + size);
    }));
    EXPECT_TRUE(Chunks(png, "pHYs").empty());
}

}  // namespace
