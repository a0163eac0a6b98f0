// Storage that takes no memory until it is written: the machine's large blocks (RAM, planes,
// character generator) are mostly never touched by a program.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace pc {

// Hands out zeroed storage and leaves value-initialised elements as they come. A large block is
// fresh pages of its own from the system, mapped on demand, so the parts that a program never
// touches take no memory, and given back whole when freed (from calloc, a freed block would be
// reused for other allocations and zeroed again, page by page). The browser's memory has no
// pages to leave untouched: calloc there.
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    static constexpr size_t kOwnPages = 32 * 1024;  // blocks from this size up

    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}
    T* allocate(size_t count) {
        void* storage = nullptr;
        if (OwnPages(count)) {
            storage = ::mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (storage == MAP_FAILED) storage = nullptr;
        } else {
            storage = std::calloc(count, sizeof(T));
        }
        if (storage == nullptr) throw std::bad_alloc();
        return static_cast<T*>(storage);
    }
    void deallocate(T* storage, size_t count) {
        if (OwnPages(count)) {
            ::munmap(storage, count * sizeof(T));
        } else {
            std::free(storage);
        }
    }
    template <typename U>
    void construct(U*) {}  // calloc has zeroed it
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const {
        return true;
    }

  private:
    static bool OwnPages(size_t count) {
#if defined(__EMSCRIPTEN__)
        (void)count;
        return false;
#else
        return count >= kOwnPages / sizeof(T);
#endif
    }
};

// Zeroed bytes as fresh pages.
using ZeroedBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

}  // namespace pc
