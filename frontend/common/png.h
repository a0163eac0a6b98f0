// PNG encoding of a scanout frame: into any byte sink (memory, a file), exact colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/common/output_file.h"
#include "platform/host/frame.h"

namespace front {

using ByteSink = std::function<void(const uint8_t* data, size_t size)>;

// The deflate's settings, chosen by measuring the demo's eleven screens: level 4 takes an eighth
// less CPU for the whole walk than libpng's default 6 for 9 % more bytes (at the fewest bits a
// pixel: still a quarter smaller than 8-bit pixels at level 6); a 16 KiB window and a small hash
// take 96 KiB instead of 256 KiB for 0.4 % more. The page's encoder uses the same, for the same
// bytes.
constexpr int kPngLevel = 4;
constexpr int kPngWindowBits = 14;
constexpr int kPngMemLevel = 6;

// How a picture's pixels become PNG rows: with a palette of its colours in the order they first
// appear (alpha ignored) while it has at most 256, at the fewest bits an index needs (1, 2, 4 or
// 8: the deflate then has less to do), or three RGB bytes a pixel. Every pixel, in picture
// order, goes through Add before any row is made.
class PngLayout {
  public:
    void Add(const uint32_t* pixels, size_t count);
    bool indexed() const { return indexed_; }
    // Bits of a palette index, or 8 bits a channel for RGB.
    int depth() const;
    const std::vector<uint8_t>& palette() const { return palette_; }  // R, G, B of each entry
    size_t stride(int width) const;
    // The PNG row of `width` pixels, `stride(width)` bytes, the leftmost pixel in the high bits.
    void Row(const uint32_t* pixels, int width, uint8_t* row) const;

  private:
    static constexpr size_t kSlots = 512;  // a hash of the colours, at most half full
    size_t Slot(uint32_t key) const;
    uint8_t IndexOf(uint32_t pixel) const;

    bool indexed_ = true;
    std::vector<uint8_t> palette_;
    std::array<uint32_t, kSlots> keys_{};     // R << 16 | G << 8 | B
    std::array<uint16_t, kSlots> entries_{};  // index + 1; 0: a free slot
};

// The picture as PNG rows, laid out by a PngLayout.
struct PngPicture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    int depth = 8;
    std::vector<uint8_t> palette;  // R, G, B of each entry
    std::vector<uint8_t> data;
    size_t stride = 0;
};

// False for an empty or inconsistent frame.
bool PngPictureOf(const pc::Frame& frame, PngPicture& picture);

// The shape of a pixel, as a PNG's pHYs chunk gives it to viewers: pixels per unit across and
// down (no unit); {0, 0} writes no chunk.
struct PngShape {
    uint32_t across = 0;
    uint32_t down = 0;
    bool operator==(const PngShape&) const = default;
};
// A screen picture of `width` x `height` as the monitor showed it, at 4:3, whatever its pixels.
PngShape ScreenShape(int width, int height);

// A picture handed to the encoder in bands of whole lines, top to bottom, as often as it asks,
// so that the encoder never needs the whole frame: `band(first_line, lines)` gives the pixels of
// the lines from `first_line` on and sets `lines` to how many it gives.
struct PngBands {
    int width = 0;
    int height = 0;
    std::function<const uint32_t*(int first_line, int& lines)> band;
    PngShape shape;
};
// `frame` as one band, a screen's picture (ScreenShape); width 0 for an empty or inconsistent
// frame.
PngBands PngBandsOf(const pc::Frame& frame);

// Encodes the picture as a PNG laid out by a PngLayout. Alpha is dropped (the scanout's pixels
// are opaque). False for an empty or inconsistent picture, or when the encoder fails.
bool EncodePng(const PngBands& picture, const ByteSink& sink);
bool EncodePng(const pc::Frame& frame, const ByteSink& sink);

// Writes `frame` to `path` through an OutputFile; on failure, false with a one-line reason in
// `*error` (if given).
bool WritePngFile(const PngBands& picture, const std::string& path, std::string* error,
                  const OutputOptions& options = {});
bool WritePngFile(const pc::Frame& frame, const std::string& path, std::string* error,
                  const OutputOptions& options = {});

}  // namespace front
