// Scaling the picture on the CPU, for windows that have no graphics processor to do it: each
// window pixel takes the colours of the picture pixels it covers, in proportion to the area it
// covers of each. At whole factors that is nearest neighbour; elsewhere only the window pixels
// that straddle an edge between two picture pixels mix them, so edges stay one pixel sharp.
// Free of SDL, so that the tests can check it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "frontend/session/view.h"
#include "platform/host/frame.h"
#include "platform/host/machine_settings.h"

// Loops over bytes that GCC's -O2 leaves scalar, done many bytes at once (clang vectorizes
// them at -O2 anyway).
#if defined(__GNUC__) && !defined(__clang__)
#define GLYPH_VECTORIZED [[gnu::optimize("tree-vectorize")]]
#else
#define GLYPH_VECTORIZED
#endif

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

// A CRT's look over the scaled picture (--crt, the page's ?crt): scanlines from a vertical
// scale of 2.5 up, deeper as the scale grows; a light shadow mask of red, green and blue columns
// with them; and a glow, the light of each picture pixel spreading half a pixel to either side
// and into the dark between the scanlines. A monochrome tube has no mask, and its glow is the
// phosphor's colour, which its pixels already are.
struct CrtLook {
    bool on = false;
    bool monochrome = false;
    bool operator==(const CrtLook&) const = default;
};

// The look `on` asks for, on the display of `adapter`.
inline CrtLook CrtLookFor(bool on, pc::AdapterProfile adapter) {
    return {on, on && !pc::HasColourDisplay(adapter)};
}

// How much darker, in 256ths, the scanlines' gaps are at a vertical scale of `dest` window rows
// for `source` picture rows: none below 2.5, then from 77 (30 %) to 128 (50 %) at 4 and above.
inline int ScanlineDepth(int source, int dest) {
    if (source <= 0 || 2 * dest < 5 * source) return 0;
    const long long step = (2LL * dest - 5LL * source) * 256 / (3LL * source);  // 256 at 4x
    return static_cast<int>(std::min<long long>(77 + step * 51 / 256, 128));
}

class Scaler {
  public:
    // Sets the size to scale to and the look; cheap when nothing changed.
    void Prepare(int image_width, int image_height, int dest_width, int dest_height,
                 CrtLook crt = {}) {
        if (image_width == image_width_ && image_height == image_height_ &&
            dest_width == dest_width_ && dest_height == dest_height_ && crt == crt_) {
            return;
        }
        image_width_ = image_width;
        image_height_ = image_height;
        dest_width_ = dest_width;
        dest_height_ = dest_height;
        crt_ = crt;
        x_taps_ = AxisTaps(image_width, dest_width);
        x_whole_ = std::all_of(x_taps_.begin(), x_taps_.end(),
                               [](const Tap& tap) { return tap.weight >= 256; });
        y_taps_ = AxisTaps(image_height, dest_height);
        PrepareCrt();
    }

    const std::vector<Tap>& x_taps() const { return x_taps_; }
    const std::vector<Tap>& y_taps() const { return y_taps_; }

    // The window pixels, relative to the picture's place, that picture rectangle `damage` colours
    // (with the CRT's glow, one picture pixel more to either side).
    Rect Affected(Rect damage) const {
        const int reach = crt_.on ? 1 : 0;
        const auto [x0, x1] =
            TapSpan(x_taps_, damage.x - reach, damage.x + damage.width - 1 + reach);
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
        if (crt_.on) {
            DrawCrt(frame, area, layout, out, pitch);
            return;
        }
        // Where each channel has a byte of its own, the rows are packed once a picture row: the
        // window rows of one picture row are copies, and Mix weighs the bytes wherever they are.
        const bool packed = ByteChannels(layout);
        const auto width = static_cast<size_t>(area.width);
        upper_.resize(width);
        lower_.resize(width);
        int upper_row = -1, lower_row = -1;
        for (int oy = area.y; oy < area.y + area.height; ++oy) {
            const Tap& ty = y_taps_[static_cast<size_t>(oy)];
            if (upper_row != ty.index) {
                if (lower_row == ty.index) {
                    std::swap(upper_, lower_);
                    std::swap(upper_row, lower_row);
                } else {
                    ScaleRow(frame, ty.index, area, upper_, packed ? &layout : nullptr);
                    upper_row = ty.index;
                }
            }
            uint32_t* row = out + static_cast<size_t>(oy) * pitch + area.x;
            if (ty.weight >= 256) {
                if (packed) {
                    std::memcpy(row, upper_.data(), width * sizeof(uint32_t));
                } else {
                    for (size_t i = 0; i < width; ++i) row[i] = Pack(upper_[i], layout);
                }
                continue;
            }
            if (lower_row != ty.index + 1) {
                ScaleRow(frame, ty.index + 1, area, lower_, packed ? &layout : nullptr);
                lower_row = ty.index + 1;
            }
            if (packed) {
                // Mix, byte by byte: the opaque bits, the same in both rows, stay as they are.
                const auto w = static_cast<unsigned>(ty.weight);
                WeighBytes(AsBytes(upper_), AsBytes(lower_), reinterpret_cast<uint8_t*>(row),
                           4 * width, w, 256 - w, 128);
            } else {
                for (size_t i = 0; i < width; ++i) {
                    row[i] = Pack(Mix(upper_[i], lower_[i], ty.weight), layout);
                }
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
    // Per window row: the weights of the pixel and of its glow; per column: the channel the
    // mask lets through whole, and how much it takes of the others.
    void PrepareCrt() {
        crt_rows_.clear();
        mask_factor_.clear();
        mask_factor_swapped_.clear();
        if (!crt_.on || image_height_ <= 0 || dest_height_ <= 0) return;
        const int depth = ScanlineDepth(image_height_, dest_height_);
        crt_rows_.resize(static_cast<size_t>(dest_height_));
        for (int oy = 0; oy < dest_height_; ++oy) {
            // Where the row's centre falls in its picture line: 0 on the beam, 1 between lines.
            const long long centre = (2LL * oy + 1) * image_height_;  // in 1/(2 dest) of a line
            const long long within = centre % (2LL * dest_height_);
            const long long off = std::abs(2 * within - 2LL * dest_height_);  // 0 .. 2 dest
            const long long gap = off * off * 256 / (4LL * dest_height_ * dest_height_);
            const int gain = 256 - static_cast<int>(depth * gap / 256);
            // a + b = 128 + gain / 2: never more light than the picture has, so no clamping.
            const int glow = kGlow * gain / 256;
            crt_rows_[static_cast<size_t>(oy)] = {static_cast<uint32_t>(gain - glow),
                                                  static_cast<uint32_t>((256 - gain) / 2 + glow)};
        }
        // A triad of columns needs three window pixels a picture pixel to sit in.
        const bool triads_fit = dest_width_ >= 3 * image_width_;
        const int dim = crt_.monochrome || !triads_fit ? 0 : depth * 3 / 10;
        if (dim == 0) return;
        // Per window column and byte: columns of red, green and blue in turn. In a 0x00RRGGBB
        // pixel red is byte 2 (little-endian); in the layout with red and blue swapped, byte 0.
        for (const bool swapped : {false, true}) {
            std::vector<uint16_t>& factors = swapped ? mask_factor_swapped_ : mask_factor_;
            factors.resize(4 * static_cast<size_t>(dest_width_));
            for (int ox = 0; ox < dest_width_; ++ox) {
                const int channel = ox % 3;  // red, green, blue
                const int through = swapped ? channel : 2 - channel;
                for (int byte = 0; byte < 4; ++byte) {
                    factors[4 * static_cast<size_t>(ox) + byte] =
                        static_cast<uint16_t>(byte == through || byte == 3 ? 256 : 256 - dim);
                }
            }
        }
    }

    // Picture row `y` scaled over window columns [first, first + count) and its glow, in
    // 0x00RRGGBB or, when `swap`, 0x00BBGGRR.
    void CrtRow(const pc::Frame& frame, int y, int first, int count, bool swap, pc::Pixels& row,
                pc::Pixels& glow) {
        const uint32_t* source = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
        const int from = x_taps_[static_cast<size_t>(first)].index;
        const int to =
            std::min(x_taps_[static_cast<size_t>(first + count - 1)].index + 1, frame.width - 1);
        const auto n = static_cast<size_t>(to - from + 1);
        // The picture pixels [from - 1, to + 1], the edges' own where the picture ends.
        source_.resize(n + 2);
        for (size_t k = 0; k < n + 2; ++k) {
            const int x = std::clamp(from - 1 + static_cast<int>(k), 0, frame.width - 1);
            source_[k] = swap ? (source[x] & 0xFFFFFFu) : Rgb(source[x]);
        }
        source_glow_.resize(n);
        GlowBytes(AsBytes(source_), AsBytes(source_glow_), 4 * n);
        row.resize(static_cast<size_t>(count));
        glow.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const Tap& tx = x_taps_[static_cast<size_t>(first + i)];
            const auto at = static_cast<size_t>(tx.index - from);
            if (tx.weight >= 256) {
                row[static_cast<size_t>(i)] = source_[at + 1];
                glow[static_cast<size_t>(i)] = source_glow_[at];
            } else {
                row[static_cast<size_t>(i)] = Mix(source_[at + 1], source_[at + 2], tx.weight);
                glow[static_cast<size_t>(i)] =
                    Mix(source_glow_[at], source_glow_[at + 1], tx.weight);
            }
        }
    }

    // The glow of each pixel of `padded` but its first and last: (left + 2 centre + right) / 4.
    GLYPH_VECTORIZED static void GlowBytes(const uint8_t* __restrict padded,
                                           uint8_t* __restrict glow, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) {
            glow[i] =
                static_cast<uint8_t>((padded[i] + 2u * padded[i + 4] + padded[i + 8] + 2u) >> 2);
        }
    }

    // Byte by byte, so that the compiler can do many at once: out = (x * a + y * b + round) / 256.
    // With a + b <= 256 no byte overflows.
    GLYPH_VECTORIZED static void WeighBytes(const uint8_t* __restrict x,
                                            const uint8_t* __restrict y, uint8_t* __restrict out,
                                            size_t bytes, unsigned a, unsigned b, unsigned round) {
        for (size_t i = 0; i < bytes; ++i) {
            out[i] = static_cast<uint8_t>((x[i] * a + y[i] * b + round) >> 8);
        }
    }
    // out = (x * factor + 128) / 256, a factor a byte (256 keeps the byte).
    GLYPH_VECTORIZED static void ScaleBytes(uint8_t* __restrict x,
                                            const uint16_t* __restrict factor, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) {
            x[i] = static_cast<uint8_t>((x[i] * factor[i] + 128u) >> 8);
        }
    }

    // The rows are scaled across once a picture row, with their glow; each window row then
    // weighs the two for its place on the scanline, and the mask dims the channels each column
    // does not let through. Where the window's channels are bytes 0-2 (the usual layouts) the
    // work is done in its own layout, otherwise in RGB and packed after.
    void DrawCrt(const pc::Frame& frame, Rect area, const PixelLayout& layout, uint32_t* out,
                 int pitch) {
        const bool swap = layout.red_shift == 0 && layout.blue_shift == 16;
        const bool in_layout =
            layout.green_shift == 8 && (swap || (layout.red_shift == 16 && layout.blue_shift == 0));
        const auto count = static_cast<size_t>(area.width);
        const size_t bytes = 4 * count;
        static_assert(std::endian::native == std::endian::little, "pixels' bytes, low first");
        const std::vector<uint16_t>& factors =
            in_layout && swap ? mask_factor_swapped_ : mask_factor_;
        const uint16_t* mask =
            factors.empty() ? nullptr : factors.data() + 4 * static_cast<size_t>(area.x);
        int upper_row = -1, lower_row = -1;
        lit_.resize(count);
        for (int oy = area.y; oy < area.y + area.height; ++oy) {
            const Tap& ty = y_taps_[static_cast<size_t>(oy)];
            if (upper_row != ty.index) {
                if (lower_row == ty.index) {
                    std::swap(upper_, lower_);
                    std::swap(upper_glow_, lower_glow_);
                    std::swap(upper_row, lower_row);
                } else {
                    CrtRow(frame, ty.index, area.x, area.width, in_layout && swap, upper_,
                           upper_glow_);
                    upper_row = ty.index;
                }
            }
            const uint8_t* rgb = AsBytes(upper_);
            const uint8_t* glow = AsBytes(upper_glow_);
            if (ty.weight < 256) {
                if (lower_row != ty.index + 1) {
                    CrtRow(frame, ty.index + 1, area.x, area.width, in_layout && swap, lower_,
                           lower_glow_);
                    lower_row = ty.index + 1;
                }
                mixed_.resize(count);
                mixed_glow_.resize(count);
                const auto w = static_cast<unsigned>(ty.weight);
                WeighBytes(AsBytes(upper_), AsBytes(lower_), AsBytes(mixed_), bytes, w, 256 - w,
                           128);
                WeighBytes(AsBytes(upper_glow_), AsBytes(lower_glow_), AsBytes(mixed_glow_), bytes,
                           w, 256 - w, 128);
                rgb = AsBytes(mixed_);
                glow = AsBytes(mixed_glow_);
            }
            const CrtWeights weights = crt_rows_[static_cast<size_t>(oy)];
            WeighBytes(rgb, glow, AsBytes(lit_), bytes, weights.a, weights.b, 0);
            if (mask != nullptr) ScaleBytes(AsBytes(lit_), mask, bytes);
            uint32_t* row = out + static_cast<size_t>(oy) * pitch + area.x;
            if (in_layout) {
                const uint32_t opaque = layout.opaque;
                for (size_t i = 0; i < count; ++i) row[i] = (lit_[i] & 0xFFFFFFu) | opaque;
            } else {
                for (size_t i = 0; i < count; ++i) row[i] = Pack(lit_[i], layout);
            }
        }
    }

    static uint8_t* AsBytes(pc::Pixels& pixels) {
        return reinterpret_cast<uint8_t*>(pixels.data());
    }

    static uint32_t Pack(uint32_t rgb, const PixelLayout& layout) {
        return ((rgb >> 16) & 0xFFu) << layout.red_shift |
               ((rgb >> 8) & 0xFFu) << layout.green_shift | (rgb & 0xFFu) << layout.blue_shift |
               layout.opaque;
    }

    // Frame pixels in `layout`: the usual layout of a window (red and blue swapped), and the
    // frame's own, with fixed shifts that the compiler does many at once.
    GLYPH_VECTORIZED static void Convert(const uint32_t* __restrict from, uint32_t* __restrict to,
                                         size_t count, const PixelLayout& layout) {
        const uint32_t opaque = layout.opaque;
        static_assert(std::endian::native == std::endian::little, "pixels' bytes, low first");
        if (layout.red_shift == 16 && layout.green_shift == 8 && layout.blue_shift == 0) {
            for (size_t i = 0; i < count; ++i) {
                const uint32_t p = from[i];
                to[i] = (p & 0xFFu) << 16 | (p & 0xFF00u) | ((p >> 16) & 0xFFu) | opaque;
            }
        } else if (layout.red_shift == 0 && layout.green_shift == 8 && layout.blue_shift == 16) {
            for (size_t i = 0; i < count; ++i) to[i] = (from[i] & 0xFFFFFFu) | opaque;
        } else {
            for (size_t i = 0; i < count; ++i) to[i] = Pack(Rgb(from[i]), layout);
        }
    }

    // Whether each of the channels is a byte of its own among bytes 0 to 2.
    static bool ByteChannels(const PixelLayout& layout) {
        const auto bit = [](int shift) { return shift >= 0 && shift < 64 ? 1ULL << shift : 0; };
        return (bit(layout.red_shift) | bit(layout.green_shift) | bit(layout.blue_shift)) ==
               (1ULL | 1ULL << 8 | 1ULL << 16);
    }

    // Picture row `y` scaled across `area`, in 0x00RRGGBB or, given a `packed` layout, in it.
    // The picture pixels it reaches are converted once, then spread.
    void ScaleRow(const pc::Frame& frame, int y, Rect area, pc::Pixels& row,
                  const PixelLayout* packed) {
        const uint32_t* source = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
        const PixelLayout layout = packed != nullptr ? *packed : PixelLayout{};
        const int from = x_taps_[static_cast<size_t>(area.x)].index;
        const int to = std::min(x_taps_[static_cast<size_t>(area.x + area.width - 1)].index + 1,
                                frame.width - 1);
        source_.resize(static_cast<size_t>(to - from + 1));
        Convert(source + from, source_.data(), source_.size(), layout);
        const uint32_t* pixels = source_.data();
        uint32_t* __restrict out = row.data();
        const Tap* taps = x_taps_.data() + area.x;
        if (x_whole_) {
            int i = 0;
            // Twice as wide (text at 2x): pairs, which the compiler does many at once.
            if (2 * image_width_ == dest_width_) {
                if (area.x % 2 != 0) {
                    out[0] = pixels[taps[0].index - from];
                    i = 1;
                }
                const int pairs = (area.width - i) / 2;
                const uint32_t* first = pixels + (taps[i].index - from);
                uint32_t* pair = out + i;
                for (int k = 0; k < pairs; ++k) pair[2 * k] = pair[2 * k + 1] = first[k];
                i += 2 * pairs;
            }
            for (; i < area.width; ++i) out[i] = pixels[taps[i].index - from];
            return;
        }
        for (int i = 0; i < area.width; ++i) {
            const Tap& tx = taps[i];
            const auto at = static_cast<size_t>(tx.index - from);
            out[i] = tx.weight >= 256 ? pixels[at]
                                      : Mix(pixels[at], pixels[at + 1], tx.weight) | layout.opaque;
        }
    }

    // The glow's share, in 256ths, of a row on the beam.
    static constexpr int kGlow = 40;
    struct CrtWeights {
        uint32_t a = 256, b = 0;  // the weights of the pixel and of its glow
    };

    int image_width_ = 0, image_height_ = 0, dest_width_ = 0, dest_height_ = 0;
    CrtLook crt_;
    std::vector<Tap> x_taps_, y_taps_;
    bool x_whole_ = true;               // every window column takes one picture pixel whole
    pc::Pixels upper_, lower_;          // horizontally scaled picture rows
    std::vector<CrtWeights> crt_rows_;  // per window row
    // Per window column and byte (for 0x00RRGGBB and for red and blue swapped); empty: no mask.
    std::vector<uint16_t> mask_factor_, mask_factor_swapped_;
    // The CRT look's rows: the picture rows' glow, a row's pixels and glow mixed between two
    // picture rows, a picture row's pixels and glow at its own width.
    pc::Pixels upper_glow_, lower_glow_, mixed_, mixed_glow_, source_, source_glow_, lit_;
};

// `frame` scaled to `size` as the window's CPU scaler draws it, with `crt`: the picture as shown.
inline pc::Frame ScaledFrame(const pc::Frame& frame, Size size, CrtLook crt = {}) {
    pc::Frame scaled;
    if (size.width <= 0 || size.height <= 0) return scaled;
    scaled.width = size.width;
    scaled.height = size.height;
    scaled.pixels.assign(static_cast<size_t>(size.width) * size.height, 0);
    // A frame's bytes are R, G, B, A in memory order: a little-endian word's low byte is red.
    const PixelLayout layout{0, 8, 16, 0xFF000000u};
    Scaler scaler;
    scaler.Prepare(frame.width, frame.height, size.width, size.height, crt);
    scaler.Draw(frame, {0, 0, size.width, size.height}, layout, scaled.pixels.data(), size.width);
    return scaled;
}

}  // namespace front::view
