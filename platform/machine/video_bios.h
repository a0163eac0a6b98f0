// INT 10h: the video BIOS. It keeps the BIOS data area true and drives the adapter.
#pragma once

#include <cstdint>

#include "platform/seam/registers.h"

namespace pc {

class Machine;
class Memory;

class VideoBios {
  public:
    // Scan lines that a VGA gives the next text mode set (AH=12h BL=30h).
    enum class ScanLines : uint8_t { k200 = 0, k350 = 1, k400 = 2 };

    void Reset() { *this = VideoBios{}; }
    void Interrupt(Machine& machine, Registers& regs);

    // AH=00h: sets `mode` if the adapter has it (bit 7 keeps video memory as it is).
    void SetMode(Machine& machine, uint8_t mode);
    ScanLines scan_lines() const { return scan_lines_; }
    // Bell characters that the teletype has sounded.
    uint64_t bells() const { return bells_; }

    // Puts the ROM fonts and the ROM's signature into the video ROM area.
    static void InstallRom(Memory& memory);

    // Addresses of the ROM fonts in the video ROM area (segment kVideoRomSegment).
    static constexpr uint16_t kFont8x14Offset = 0x1000;
    static constexpr uint16_t kFont8x8Offset = 0x2000;  // 256 glyphs: 128-255 right behind 0-127
    static constexpr uint16_t kFont8x16Offset = 0x3000;
    // An empty table of 9-dot glyph replacements (AX=1130h BH=5 and 7).
    static constexpr uint16_t kNoAlternatesOffset = 0x0F00;

  private:
    void CharacterGenerator(Machine& machine, Registers& regs);  // AH=11h

    ScanLines scan_lines_ = ScanLines::k400;
    uint64_t bells_ = 0;
};

}  // namespace pc
