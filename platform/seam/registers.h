// The processor registers that a software interrupt reads and writes.
#pragma once

#include <cstdint>

namespace pc {

// Ten 16-bit words, zero until set. The byte accessors store nothing of their own: they cut halves
// out of ax to dx, so a word and its two bytes cannot disagree.
struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0;
    uint16_t flags = 0;

    // Masks within flags: bit 0, bit 6 and bit 9.
    static constexpr uint16_t kCarry = 0x0001;
    static constexpr uint16_t kZero = 0x0040;
    static constexpr uint16_t kInterrupt = 0x0200;

    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
    uint8_t bl() const { return static_cast<uint8_t>(bx); }
    uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
    uint8_t cl() const { return static_cast<uint8_t>(cx); }
    uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
    uint8_t dl() const { return static_cast<uint8_t>(dx); }
    void set_ah(uint8_t v) { ax = High(ax, v); }
    void set_al(uint8_t v) { ax = Low(ax, v); }
    void set_bh(uint8_t v) { bx = High(bx, v); }
    void set_bl(uint8_t v) { bx = Low(bx, v); }
    void set_ch(uint8_t v) { cx = High(cx, v); }
    void set_cl(uint8_t v) { cx = Low(cx, v); }
    void set_dh(uint8_t v) { dx = High(dx, v); }
    void set_dl(uint8_t v) { dx = Low(dx, v); }

  private:
    // Replaces the upper byte and keeps the lower: 0x1234 with 0xAB becomes 0xAB34.
    static uint16_t High(uint16_t word, uint8_t v) {
        return static_cast<uint16_t>((word & 0x00FF) | (v << 8));
    }
    // The counterpart for the lower byte: 0x1234 with 0xAB becomes 0x12AB, so setting AL leaves AH
    // alone.
    static uint16_t Low(uint16_t word, uint8_t v) {
        return static_cast<uint16_t>((word & 0xFF00) | v);
    }
};

}  // namespace pc
