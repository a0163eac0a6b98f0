// An RGBA picture of the screen, as the scanout makes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace pc {

// Storage that starts on a 64-byte boundary: the scanout draws whole cache lines of a frame, and
// a vector store across two lines costs two.
template <typename T>
struct LineAlignedAllocator {
    using value_type = T;
    static constexpr std::size_t kAlignment = 64;

    LineAlignedAllocator() = default;
    template <typename U>
    LineAlignedAllocator(const LineAlignedAllocator<U>&) {}
    // The vector asks for no more than this, so that the room for the move cannot overflow.
    std::size_t max_size() const noexcept { return (SIZE_MAX - kAlignment) / sizeof(T); }
    // From the plain heap, moved up to the boundary with the block's own address kept just
    // below it: the heap's own aligned blocks left more of a run's memory resident.
    T* allocate(std::size_t count) {
        auto* block = static_cast<unsigned char*>(::operator new(count * sizeof(T) + kAlignment));
        const auto at = (reinterpret_cast<std::uintptr_t>(block) + kAlignment) & ~(kAlignment - 1);
        auto* storage = reinterpret_cast<unsigned char*>(at);
        std::memcpy(storage - sizeof block, &block, sizeof block);
        return reinterpret_cast<T*>(storage);
    }
    void deallocate(T* storage, std::size_t) {
        unsigned char* block;
        std::memcpy(&block, reinterpret_cast<unsigned char*>(storage) - sizeof block, sizeof block);
        ::operator delete(block);
    }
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
