// The 1 MiB real-mode address space as plain RAM (video memory at A000h is the adapter's).
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

class Memory {
  public:
    static constexpr uint32_t kSize = 0x100000;

    Memory() : ram_(kSize, 0) {}
    void Reset() { ram_.assign(kSize, 0); }

    // Offsets wrap at 64 KiB before the segment is added; addresses wrap at 1 MiB.
    static constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
        return ((static_cast<uint32_t>(segment) << 4) + offset) & (kSize - 1);
    }

    uint8_t Read(uint32_t linear) const { return ram_[linear & (kSize - 1)]; }
    void Write(uint32_t linear, uint8_t value) { ram_[linear & (kSize - 1)] = value; }
    uint16_t ReadWord(uint16_t segment, uint16_t offset) const {
        return static_cast<uint16_t>(Read(Linear(segment, offset)) |
                                     Read(Linear(segment, static_cast<uint16_t>(offset + 1))) << 8);
    }
    void WriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
        Write(Linear(segment, offset), static_cast<uint8_t>(value));
        Write(Linear(segment, static_cast<uint16_t>(offset + 1)), static_cast<uint8_t>(value >> 8));
    }
    uint8_t Read(uint16_t segment, uint16_t offset) const { return Read(Linear(segment, offset)); }
    void Write(uint16_t segment, uint16_t offset, uint8_t value) {
        Write(Linear(segment, offset), value);
    }

    // The whole address space, for checks that compare it before and after.
    const std::vector<uint8_t>& bytes() const { return ram_; }

  private:
    std::vector<uint8_t> ram_;
};

}  // namespace pc
