// The 1 MiB real-mode address space as plain RAM (video memory at A000h is the adapter's).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/machine/zeroed_allocator.h"

namespace pc {

class Memory {
  public:
    static constexpr uint32_t kSize = 0x100000;

    // Writes that change a byte stamp its chunk with a new generation, so that a screen watch
    // compares only the chunks written since it last looked.
    static constexpr int kChunkShift = 8;
    static constexpr uint32_t kChunks = kSize >> kChunkShift;
    static constexpr uint32_t kChunkSize = 1u << kChunkShift;

    Memory() { Reset(); }
    // Every chunk counts as changed at a reset, through reset_stamp_ rather than by filling
    // the stamps, which would take their pages at every start.
    void Reset() {
        ram_ = ZeroedBytes(kSize);
        chunk_stamps_ = Stamps(kChunks);
        reset_stamp_ = ++generation_;
    }

    // Offsets wrap at 64 KiB before the segment is added; addresses wrap at 1 MiB.
    static constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
        return ((static_cast<uint32_t>(segment) << 4) + offset) & (kSize - 1);
    }

    uint8_t Read(uint32_t linear) const { return ram_[linear & (kSize - 1)]; }
    void Write(uint32_t linear, uint8_t value) {
        uint8_t& byte = ram_[linear & (kSize - 1)];
        if (byte == value) return;
        byte = value;
        chunk_stamps_[(linear & (kSize - 1)) >> kChunkShift] = ++generation_;
    }
    uint16_t ReadWord(uint16_t segment, uint16_t offset) const {
        return static_cast<uint16_t>(Read(Linear(segment, offset)) |
                                     Read(Linear(segment, static_cast<uint16_t>(offset + 1))) << 8);
    }
    void WriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
        Write(Linear(segment, offset), static_cast<uint8_t>(value));
        Write(Linear(segment, static_cast<uint16_t>(offset + 1)), static_cast<uint8_t>(value >> 8));
    }
    // Runs of bytes, stamping each chunk once where they change it: what the BIOS's clears and
    // scrolls write. A run wraps at 1 MiB as single writes do.
    void Write(uint32_t linear, const uint8_t* data, uint32_t count) {
        for (uint32_t done = 0; done < count;) {
            const uint32_t at = (linear + done) & (kSize - 1);
            const uint32_t span = std::min(count - done, kChunkSize - (at & (kChunkSize - 1)));
            uint8_t* bytes = ram_.data() + at;
            if (std::memcmp(bytes, data + done, span) != 0) {
                std::memcpy(bytes, data + done, span);
                chunk_stamps_[at >> kChunkShift] = ++generation_;
            }
            done += span;
        }
    }
    // A run of bytes read out, wrapping at 1 MiB.
    void Read(uint32_t linear, uint8_t* data, uint32_t count) const {
        for (uint32_t done = 0; done < count;) {
            const uint32_t at = (linear + done) & (kSize - 1);
            const uint32_t span = std::min(count - done, kSize - at);
            std::memcpy(data + done, ram_.data() + at, span);
            done += span;
        }
    }
    void FillWords(uint32_t linear, uint32_t words, uint16_t value) {
        // The word over a chunk and one byte more, so that a piece may start on either byte.
        std::array<uint8_t, kChunkSize + 1> pattern;
        for (size_t i = 0; i < pattern.size(); ++i) {
            pattern[i] = static_cast<uint8_t>(i & 1 ? value >> 8 : value);
        }
        for (uint32_t done = 0; done < 2 * words;) {
            const uint32_t span =
                std::min(2 * words - done, kChunkSize - ((linear + done) & (kChunkSize - 1)));
            Write(linear + done, pattern.data() + (done & 1), span);
            done += span;
        }
    }
    uint8_t Read(uint16_t segment, uint16_t offset) const { return Read(Linear(segment, offset)); }
    void Write(uint16_t segment, uint16_t offset, uint8_t value) {
        Write(Linear(segment, offset), value);
    }

    // The whole address space, for checks that compare it before and after.
    const ZeroedBytes& bytes() const { return ram_; }

    // The generation of the last change anywhere, and of the last change in a chunk.
    uint64_t generation() const { return generation_; }
    uint64_t chunk_stamp(uint32_t linear) const {
        return std::max(chunk_stamps_[(linear & (kSize - 1)) >> kChunkShift], reset_stamp_);
    }

  private:
    using Stamps = std::vector<uint64_t, ZeroedAllocator<uint64_t>>;
    ZeroedBytes ram_;
    Stamps chunk_stamps_;
    uint64_t reset_stamp_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace pc
