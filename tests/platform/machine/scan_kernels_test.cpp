// The wide kernels against the portable ones, pixel for pixel, over every glyph byte in every
// place of a group of cells and every plane byte in every place of a vector: the scanout tests
// check the pixels themselves, with whichever kernel this CPU runs.
#include "platform/machine/scan_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using pc::ScanKernel;

constexpr uint32_t kUntouched = 0xDEADBEEF;

// A buffer of `width` by `height` pixels with a margin of untouched pixels right and below.
struct Canvas {
    static constexpr int kMargin = 5;
    Canvas(int width, int height)
        : pitch(width + kMargin), pixels(static_cast<size_t>(pitch) * (height + 1), kUntouched) {}
    int pitch;
    std::vector<uint32_t> pixels;
};

struct TextCase {
    int cell_width;
    int cell_height;
    int count;  // groups and a rest, the widest row, a group alone, fewer than a group
};

class TextKernelTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextKernelTest, WideDrawsWhatPortableDraws) {
    if (pc::BestScanKernel() < ScanKernel::kWide) GTEST_SKIP() << "no wide kernel on this CPU";
    const TextCase& param = GetParam();
    // Cell c shows byte (32 * c + line + shift) on its line: over the eight shifts, every byte
    // in every place of a group and on every line.
    std::vector<uint8_t> glyphs(static_cast<size_t>(param.count) * 32);
    for (int shift = 0; shift < 256; shift += 32) {
        pc::TextCells cells{};
        for (int c = 0; c < param.count; ++c) {
            for (int line = 0; line < 32; ++line) {
                glyphs[c * 32 + line] = static_cast<uint8_t>(32 * c + line + shift);
            }
            // Colours no two cells share, so a pixel taken from the wrong cell shows; some
            // cells blinked off, some with the ninth dot copying the eighth.
            const auto seed = static_cast<uint32_t>(shift * 131 + c);
            cells.glyph[c] = &glyphs[c * 32];
            cells.bg[c] = seed * 0x9E3779B9u;
            cells.diff[c] = c % 5 == 4 ? 0 : seed * 0x85EBCA6Bu + 1;
            cells.ninth[c] = (c + shift / 32) % 3 == 0 ? 0xFF : 0;
        }
        // From each pixel of a 32-byte span: the wide kernel stores whole aligned vectors
        // where it can, so where the run starts decides which stores it makes.
        const int width = param.count * param.cell_width;
        for (int left = 0; left < 8; ++left) {
            Canvas portable(left + width, param.cell_height), wide(left + width, param.cell_height);
            pc::DrawTextCells(ScanKernel::kPortable, param.cell_width, cells, param.count,
                              param.cell_height, portable.pixels.data() + left, portable.pitch);
            pc::DrawTextCells(ScanKernel::kWide, param.cell_width, cells, param.count,
                              param.cell_height, wide.pixels.data() + left, wide.pitch);
            for (size_t i = 0; i < wide.pixels.size(); ++i) {
                const int x = static_cast<int>(i % wide.pitch),
                          y = static_cast<int>(i / wide.pitch);
                ASSERT_EQ(wide.pixels[i], portable.pixels[i])
                    << "x " << x << " y " << y << " shift " << shift << " left " << left;
                if (x < left || x >= left + width || y >= param.cell_height) {
                    ASSERT_EQ(wide.pixels[i], kUntouched) << "x " << x << " y " << y;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, TextKernelTest,
                         ::testing::Values(TextCase{9, 16, 19}, TextCase{9, 16, 132},
                                           TextCase{9, 14, 8}, TextCase{9, 32, 17},
                                           TextCase{9, 19, 3}, TextCase{9, 1, 9},
                                           TextCase{9, 16, 1}, TextCase{8, 16, 19},
                                           TextCase{8, 8, 5}),
                         [](const ::testing::TestParamInfo<TextCase>& test) {
                             const TextCase& c = test.param;
                             return std::to_string(c.count) + "_cells_of_" +
                                    std::to_string(c.cell_width) + "x" +
                                    std::to_string(c.cell_height);
                         });

// Every code and attribute word, shown and blinked off, in colour and in monochrome: the wide
// decoding gives each cell the glyph, colours and ninth dot that the portable one does.
TEST(TextDecodeTest, WideDecodesWhatPortableDecodes) {
    if (pc::BestScanKernel() < ScanKernel::kWide) GTEST_SKIP() << "no wide kernel on this CPU";
    std::array<uint32_t, 16> palette{};
    for (int i = 0; i < 16; ++i) palette[i] = 0x01030507u * (i + 1) ^ 0x80C0E0F0u;
    // Two blocks of glyphs that no cell's glyph of one reaches in the other.
    std::vector<uint8_t> generator(2 * 256 * 32);
    // A run that is no multiple of eight, so its last cells take the portable path.
    constexpr int kRun = pc::TextCells::kMax - 1;
    std::vector<uint16_t> words(65536);
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(i * 7919);
    for (bool monochrome : {false, true}) {
        for (bool blink_visible : {true, false}) {
            const pc::TextStyle style{
                &palette, {&generator[0], &generator[256 * 32]}, monochrome, blink_visible};
            for (size_t first = 0; first < words.size(); first += kRun) {
                const int count = static_cast<int>(std::min<size_t>(kRun, words.size() - first));
                pc::TextCells portable{}, wide{};
                pc::DecodeTextCells(ScanKernel::kPortable, style, &words[first], count, portable);
                pc::DecodeTextCells(ScanKernel::kWide, style, &words[first], count, wide);
                for (int c = 0; c < count; ++c) {
                    const uint16_t word = words[first + c];
                    ASSERT_EQ(wide.glyph[c], portable.glyph[c]) << std::hex << "word " << word;
                    ASSERT_EQ(wide.bg[c], portable.bg[c]) << std::hex << "word " << word;
                    ASSERT_EQ(wide.diff[c], portable.diff[c])
                        << std::hex << "word " << word << " blink " << blink_visible;
                    ASSERT_EQ(wide.ninth[c], portable.ninth[c]) << std::hex << "word " << word;
                }
            }
        }
    }
}

class PlanarKernelTest : public ::testing::TestWithParam<ScanKernel> {};

TEST_P(PlanarKernelTest, DrawsWhatPortableDraws) {
    const ScanKernel kernel = GetParam();
    if (kernel > pc::BestScanKernel()) GTEST_SKIP() << "this CPU does not run the kernel";
    // Four lines of 256 bytes a plane: byte x of line l of plane p is (x + l + p * 64) & FFh, so
    // every value sits in each of the four places of a 32-pixel vector in every plane.
    constexpr int kBytes = 256 + 3;  // and three bytes past the last whole vector
    constexpr int kLines = 4;
    std::vector<uint8_t> planes(4 * kLines * kBytes);
    for (int plane = 0; plane < 4; ++plane) {
        for (int line = 0; line < kLines; ++line) {
            for (int x = 0; x < kBytes; ++x) {
                planes[(plane * kLines + line) * kBytes + x] =
                    static_cast<uint8_t>(x + line + plane * 64);
            }
        }
    }
    // Sixteen colours whose four bytes all differ, alpha too; then the same opaque, as the
    // displays' colours are.
    for (const uint32_t alpha : {0u, 0xFF000000u}) {
        pc::Colours colours{};
        for (int i = 0; i < 16; ++i) {
            colours.palette[i] = (0x01030507u * (i + 1) ^ 0x80C0E0F0u) | alpha;
        }
        pc::CompleteColours(colours);
        for (int count : {kBytes, 8, 15}) {
            const pc::PlaneLines lines = {
                {&planes[0], &planes[kLines * kBytes], &planes[2 * kLines * kBytes],
                 &planes[3 * kLines * kBytes]},
                kBytes,
                count,
                kLines};
            Canvas portable(count * 8, kLines), wide(count * 8, kLines);
            pc::DrawPlanarBytes(ScanKernel::kPortable, lines, colours, portable.pixels.data(),
                                static_cast<size_t>(portable.pitch));
            pc::DrawPlanarBytes(kernel, lines, colours, wide.pixels.data(),
                                static_cast<size_t>(wide.pitch));
            for (size_t x = 0; x < wide.pixels.size(); ++x) {
                ASSERT_EQ(wide.pixels[x], portable.pixels[x])
                    << "pixel " << x % wide.pitch << " line " << x / wide.pitch << " count "
                    << count << " alpha " << alpha;
            }
            for (int line = 0; line < kLines; ++line) {
                EXPECT_EQ(wide.pixels[static_cast<size_t>(line * wide.pitch + count * 8)],
                          kUntouched)
                    << "line " << line << " count " << count;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, PlanarKernelTest,
                         ::testing::Values(ScanKernel::kWide, ScanKernel::kWideBitMatrix),
                         [](const ::testing::TestParamInfo<ScanKernel>& test) {
                             return test.param == ScanKernel::kWide ? "Wide" : "WideBitMatrix";
                         });

}  // namespace
