// How a picture is laid out in a PNG, free of any encoder, so that every build lays it out the
// same.
#include <cstring>

#include "frontend/common/png.h"

namespace front {
namespace {

constexpr size_t kMaxColours = 256;

// Reading the bytes in memory order gives the same key on little and big endian machines. R 12h, G
// 34h, B 56h make 123456h whatever the alpha.
uint32_t RgbKey(uint32_t pixel) {
    uint8_t bytes[4];
    std::memcpy(bytes, &pixel, sizeof bytes);  // R, G, B, A in memory order
    return static_cast<uint32_t>(bytes[0]) << 16 | bytes[1] << 8 | bytes[2];
}

}  // namespace

// Finds the slot that holds the key, or the free one where it belongs. The probing ends because at
// most 256 of the 512 slots are ever taken. A slot is free by its entry, not its key, since black
// has the key 0.
size_t PngLayout::Slot(uint32_t key) const {
    // The shift is tied to kSlots: 32 - 23 bits give 0 to 511. Key 1 lands in slot 316.
    size_t slot = (key * 0x9E3779B1u) >> 23;  // the top 9 bits: kSlots
    while (entries_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) % kSlots;
    return slot;
}

uint8_t PngLayout::IndexOf(uint32_t pixel) const {
    // The pixel's colour must have gone through Add while the layout stayed indexed; otherwise the
    // slot is free and 0 - 1 wraps to 255.
    return static_cast<uint8_t>(entries_[Slot(RgbKey(pixel))] - 1);
}

void PngLayout::Add(const uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count && indexed_; ++i) {
        // A run of equal pixels is hashed once.
        if (i > 0 && pixels[i] == pixels[i - 1]) continue;
        const uint32_t key = RgbKey(pixels[i]);
        const size_t slot = Slot(key);
        if (entries_[slot] != 0) continue;
        const size_t colours = palette_.size() / 3;
        // Reached only by a colour not seen before, so 256 colours still fit and the 257th turns
        // the layout to RGB for good. Later pixels and calls then change nothing.
        if (colours == kMaxColours) {
            indexed_ = false;
            palette_.clear();
            return;
        }
        keys_[slot] = key;
        // Stored plus one to keep 0 for a free slot; the last colour stores 256, which needs the
        // 16 bits.
        entries_[slot] = static_cast<uint16_t>(colours + 1);
        palette_.insert(palette_.end(),
                        {static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8),
                         static_cast<uint8_t>(key)});
    }
}

int PngLayout::depth() const {
    const size_t colours = palette_.size() / 3;
    if (!indexed_ || colours > 16) return 8;
    // PNG has no index of 3 bits, so 5 colours take 4 bits; 3 take 2.
    return colours > 4 ? 4 : colours > 2 ? 2 : 1;
}

size_t PngLayout::stride(int width) const {
    const auto pixels = static_cast<size_t>(width);
    // Rounded up to whole bytes: 10 pixels at 2 bits are 20 bits, so 3 bytes.
    return indexed_ ? (pixels * depth() + 7) / 8 : pixels * 3;
}

void PngLayout::Row(const uint32_t* pixels, int width, uint8_t* row) const {
    if (!indexed_) {
        for (int x = 0; x < width; ++x, row += 3) {
            const uint32_t key = RgbKey(pixels[x]);
            row[0] = static_cast<uint8_t>(key >> 16);
            row[1] = static_cast<uint8_t>(key >> 8);
            row[2] = static_cast<uint8_t>(key);
        }
        return;
    }
    // Indices gathered into a byte from its high bits down; runs of one colour look up once.
    const int bits = depth();
    unsigned byte = 0;
    int filled = 0;
    uint32_t last = 0;
    unsigned index = 0;
    for (int x = 0; x < width; ++x) {
        // The first pixel is always looked up, since it may equal the initial value of `last`.
        if (x == 0 || pixels[x] != last) {
            last = pixels[x];
            index = IndexOf(last);
        }
        // The depth divides 8, so an index never straddles two bytes. At 2 bits, 1, 2, 3, 0 gather
        // to 6Ch.
        byte = byte << bits | index;
        filled += bits;
        if (filled == 8) {
            *row++ = static_cast<uint8_t>(byte);
            byte = 0;
            filled = 0;
        }
    }
    // Moves a partial last byte up to the high bits: 1, 2, 3 at 2 bits are 1Bh, shifted by 2 to
    // 6Ch.
    if (filled > 0) *row = static_cast<uint8_t>(byte << (8 - filled));
}

PngShape ScreenShape(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // A pixel is (4 / width) : (3 / height) across to down: 3 * width per unit across and
    // 4 * height down, in lowest terms.
    uint32_t across = 3u * static_cast<uint32_t>(width);
    uint32_t down = 4u * static_cast<uint32_t>(height);
    // Euclid's algorithm leaves the greatest common divisor in a. For 640 x 400, 1920 and 1600
    // share 320, which gives 6 across and 5 down; 640 x 480 gives 1 and 1.
    uint32_t a = across, b = down;
    while (b != 0) {
        const uint32_t r = a % b;
        a = b;
        b = r;
    }
    return {across / a, down / a};
}

PngBands PngBandsOf(const pc::Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height) {
        return {};
    }
    // The band refers to the frame without copying it, so the frame must outlive the result and
    // keep its pixels unchanged.
    return {frame.width, frame.height,
            [&frame](int first_line, int& lines) {
                lines = frame.height - first_line;
                return frame.pixels.data() + static_cast<size_t>(first_line) * frame.width;
            },
            ScreenShape(frame.width, frame.height)};
}

bool PngPictureOf(const pc::Frame& frame, PngPicture& picture) {
    if (PngBandsOf(frame).width == 0) return false;
    PngLayout layout;
    // All pixels go in before the layout is asked for its depth, palette or stride, which can
    // change with each new colour.
    layout.Add(frame.pixels.data(), frame.pixels.size());
    picture = PngPicture{frame.width,      frame.height, layout.indexed(),          layout.depth(),
                         layout.palette(), {},           layout.stride(frame.width)};
    // Rows lie one after another, `stride` bytes each, with no filter byte between them.
    picture.data.resize(picture.stride * static_cast<size_t>(frame.height));
    for (int y = 0; y < frame.height; ++y) {
        layout.Row(frame.pixels.data() + static_cast<size_t>(y) * frame.width, frame.width,
                   picture.data.data() + y * picture.stride);
    }
    return true;
}

}  // namespace front
