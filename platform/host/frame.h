// An RGBA picture of the screen, as the scanout makes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace pc {

// Storage that starts on a 64-byte boundary: the scanout draws whole cache lines of a frame, and
// a vector store across two lines costs two.
template <typename T>
struct LineAlignedAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};

    LineAlignedAllocator() = default;
    template <typename U>
    LineAlignedAllocator(const LineAlignedAllocator<U>&) {}
    T* allocate(std::size_t count) {
        return static_cast<T*>(::operator new(count * sizeof(T), kAlignment));
    }
    void deallocate(T* storage, std::size_t) { ::operator delete(storage, kAlignment); }
    template <typename U>
    bool operator==(const LineAlignedAllocator<U>&) const {
        return true;
    }
};

// One pixel per element, bytes R, G, B, A in memory order.
using Pixels = std::vector<uint32_t, LineAlignedAllocator<uint32_t>>;

struct Frame {
    int width = 0;
    int height = 0;
    Pixels pixels;
};

// A Frame pixel of these red, green and blue levels, opaque.
uint32_t RgbPixel(int red, int green, int blue);
// The standard 16 colours as Frame pixels.
uint32_t PaletteColour(int index);

}  // namespace pc
