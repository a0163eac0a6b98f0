// Scaling the picture on the CPU, for windows that have no graphics processor to do it: each
// window pixel takes the colours of the picture pixels it covers, in proportion to the area it
// covers of each. At whole factors that is nearest neighbour; elsewhere only the window pixels
// that straddle an edge between two picture pixels mix them, so edges stay one pixel sharp.
// Free of SDL, so that the tests can check it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "frontend/session/view.h"
#include "platform/host/frame.h"

namespace front::view {

// What one window pixel takes along one axis: `weight` 256ths of picture pixel `index`, the rest
// of pixel `index + 1`.
struct Tap {
    int index = 0;
    int weight = 256;
    bool operator==(const Tap&) const = default;
};

inline std::vector<Tap> AxisTaps(int source, int dest) {
    std::vector<Tap> taps;
    if (source <= 0 || dest <= 0) return taps;
    taps.resize(static_cast<size_t>(dest));
    for (int o = 0; o < dest; ++o) {
        const long long from = static_cast<long long>(o) * source;  // in 1/dest of a pixel
        const long long to = from + source;
        Tap tap;
        if (source > dest) {
            // Shrinking: the pixel under the centre (too small a window to be worth more).
            tap.index = static_cast<int>((2 * from + source) / (2LL * dest));
        } else {
            tap.index = static_cast<int>(from / dest);
            const long long edge = static_cast<long long>(tap.index + 1) * dest;
            if (to > edge) {
                tap.weight = static_cast<int>(((edge - from) * 256 + source / 2) / source);
                if (tap.weight <= 0) {
                    tap = {tap.index + 1, 256};
                } else if (tap.weight >= 256) {
                    tap.weight = 256;
                }
            }
        }
        tap.index = std::min(tap.index, source - 1);
        if (tap.index == source - 1) tap.weight = 256;
        taps[static_cast<size_t>(o)] = tap;
    }
    return taps;
}

// Where a 32-bit window pixel keeps its channels.
struct PixelLayout {
    int red_shift = 16;
    int green_shift = 8;
    int blue_shift = 0;
    uint32_t opaque = 0;  // bits set in every pixel (alpha)
};

// The part of the picture that differs between two frames of the same size: within `rect`,
// only `parts` when there are any (a few cells far apart: a mouse cursor and a read-out).
struct Damage {
    bool any = false;
    Rect rect;  // in picture pixels
    std::vector<Rect> parts;

    // The rectangles to draw: the parts, or the whole rect.
    std::vector<Rect> Rects() const { return parts.empty() ? std::vector<Rect>{rect} : parts; }
};

inline bool SameSize(const pc::Frame& a, const pc::Frame& b) {
    return a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size() &&
           b.pixels.size() == static_cast<size_t>(b.width) * b.height;
}

// The part of `within` that differs between two frames of the same size.
inline Damage FindDamageIn(const pc::Frame& before, const pc::Frame& after, Rect within) {
    Damage damage;
    const int x0 = std::max(within.x, 0), y0 = std::max(within.y, 0);
    const int x1 = std::min(within.x + within.width, after.width);
    const int y1 = std::min(within.y + within.height, after.height);
    if (!SameSize(before, after) || x0 >= x1 || y0 >= y1) return damage;
    int top = -1, bottom = -1, left = x1, right = -1;
    for (int y = y0; y < y1; ++y) {
        const uint32_t* a = before.pixels.data() + static_cast<size_t>(y) * after.width;
        const uint32_t* b = after.pixels.data() + static_cast<size_t>(y) * after.width;
        if (std::memcmp(a + x0, b + x0, sizeof(uint32_t) * static_cast<size_t>(x1 - x0)) == 0) {
            continue;
        }
        if (top < 0) top = y;
        bottom = y;
        int x = x0;
        while (a[x] == b[x]) ++x;
        left = std::min(left, x);
        x = x1 - 1;
        while (a[x] == b[x]) --x;
        right = std::max(right, x);
    }
    if (top < 0) return damage;
    damage.any = true;
    damage.rect = {left, top, right - left + 1, bottom - top + 1};
    return damage;
}

// What differs between two frames; all of `after` when their sizes differ.
inline Damage FindDamage(const pc::Frame& before, const pc::Frame& after) {
    if (!SameSize(before, after)) return {true, {0, 0, after.width, after.height}, {}};
    return FindDamageIn(before, after, {0, 0, after.width, after.height});
}

// The window pixels (along one axis) whose colour depends on picture pixels [first, last]. Along
// an axis a tap's pixel and the last pixel it reaches only grow, so those window pixels are one
// run, found by halving.
inline std::pair<int, int> TapSpan(const std::vector<Tap>& taps, int first, int last) {
    const auto begin = std::partition_point(taps.begin(), taps.end(), [first](const Tap& tap) {
        return tap.index + (tap.weight < 256 ? 1 : 0) < first;
    });
    const auto end = std::partition_point(begin, taps.end(),
                                          [last](const Tap& tap) { return tap.index <= last; });
    return {static_cast<int>(begin - taps.begin()), static_cast<int>(end - taps.begin())};
}

class Scaler {
  public:
    // Sets the size to scale to; cheap when nothing changed.
    void Prepare(int image_width, int image_height, int dest_width, int dest_height) {
        if (image_width == image_width_ && image_height == image_height_ &&
            dest_width == dest_width_ && dest_height == dest_height_) {
            return;
        }
        image_width_ = image_width;
        image_height_ = image_height;
        dest_width_ = dest_width;
        dest_height_ = dest_height;
        x_taps_ = AxisTaps(image_width, dest_width);
        y_taps_ = AxisTaps(image_height, dest_height);
    }

    const std::vector<Tap>& x_taps() const { return x_taps_; }
    const std::vector<Tap>& y_taps() const { return y_taps_; }

    // The window pixels, relative to the picture's place, that picture rectangle `damage` colours.
    Rect Affected(Rect damage) const {
        const auto [x0, x1] = TapSpan(x_taps_, damage.x, damage.x + damage.width - 1);
        const auto [y0, y1] = TapSpan(y_taps_, damage.y, damage.y + damage.height - 1);
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // Draws window pixels `area` (relative to the picture's place) of `frame` into `out`, whose
    // pixel (0, 0) is the picture's top-left corner and whose rows are `pitch` pixels apart.
    void Draw(const pc::Frame& frame, Rect area, const PixelLayout& layout, uint32_t* out,
              int pitch) {
        if (frame.width != image_width_ || frame.height != image_height_) return;
        if (frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height) return;
        area.width = std::min(area.width, dest_width_ - area.x);
        area.height = std::min(area.height, dest_height_ - area.y);
        if (area.x < 0 || area.y < 0 || area.width <= 0 || area.height <= 0) return;
        upper_.resize(static_cast<size_t>(area.width));
        lower_.resize(static_cast<size_t>(area.width));
        int upper_row = -1, lower_row = -1;
        for (int oy = area.y; oy < area.y + area.height; ++oy) {
            const Tap& ty = y_taps_[static_cast<size_t>(oy)];
            if (upper_row != ty.index) {
                if (lower_row == ty.index) {
                    std::swap(upper_, lower_);
                    std::swap(upper_row, lower_row);
                } else {
                    ScaleRow(frame, ty.index, area, upper_);
                    upper_row = ty.index;
                }
            }
            uint32_t* row = out + static_cast<size_t>(oy) * pitch + area.x;
            if (ty.weight >= 256) {
                for (int i = 0; i < area.width; ++i) row[i] = Pack(upper_[i], layout);
                continue;
            }
            if (lower_row != ty.index + 1) {
                ScaleRow(frame, ty.index + 1, area, lower_);
                lower_row = ty.index + 1;
            }
            for (int i = 0; i < area.width; ++i) {
                row[i] = Pack(Mix(upper_[i], lower_[i], ty.weight), layout);
            }
        }
    }

    // 0x00RRGGBB from a frame pixel (bytes R, G, B, A in memory).
    static uint32_t Rgb(uint32_t pixel) {
        uint8_t bytes[4];
        std::memcpy(bytes, &pixel, sizeof bytes);
        return static_cast<uint32_t>(bytes[0]) << 16 | static_cast<uint32_t>(bytes[1]) << 8 |
               bytes[2];
    }

    // `weight` 256ths of a, the rest of b, per channel of 0x00RRGGBB.
    static uint32_t Mix(uint32_t a, uint32_t b, int weight) {
        const auto w = static_cast<uint32_t>(weight), v = 256u - w;
        const uint32_t red_blue = (((a & 0xFF00FFu) * w + (b & 0xFF00FFu) * v + 0x800080u) >> 8);
        const uint32_t green = (((a & 0x00FF00u) * w + (b & 0x00FF00u) * v + 0x008000u) >> 8);
        return (red_blue & 0xFF00FFu) | (green & 0x00FF00u);
    }

  private:
    static uint32_t Pack(uint32_t rgb, const PixelLayout& layout) {
        return ((rgb >> 16) & 0xFFu) << layout.red_shift |
               ((rgb >> 8) & 0xFFu) << layout.green_shift | (rgb & 0xFFu) << layout.blue_shift |
               layout.opaque;
    }

    void ScaleRow(const pc::Frame& frame, int y, Rect area, std::vector<uint32_t>& row) const {
        const uint32_t* source = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
        for (int i = 0; i < area.width; ++i) {
            const Tap& tx = x_taps_[static_cast<size_t>(area.x + i)];
            const uint32_t left = Rgb(source[tx.index]);
            row[static_cast<size_t>(i)] =
                tx.weight >= 256 ? left : Mix(left, Rgb(source[tx.index + 1]), tx.weight);
        }
    }

    int image_width_ = 0, image_height_ = 0, dest_width_ = 0, dest_height_ = 0;
    std::vector<Tap> x_taps_, y_taps_;
    std::vector<uint32_t> upper_, lower_;  // horizontally scaled picture rows
};

}  // namespace front::view
