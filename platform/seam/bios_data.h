// Fixed addresses of the PC: the BIOS data area, the interrupt table, video memory, the ROM.
#pragma once

#include <cstdint>

namespace pc {

// The interrupt table: vector n is the far pointer at 0000:n*4 (offset word, then segment).
constexpr uint16_t kInterruptTableSegment = 0x0000;
constexpr uint16_t VectorAddress(uint8_t number) {
    return static_cast<uint16_t>(number * 4);
}
// The services the program calls, by interrupt number.
constexpr uint8_t kVideoInterrupt = 0x10;
constexpr uint8_t kKeyboardInterrupt = 0x16;
constexpr uint8_t kDosInterrupt = 0x21;
constexpr uint8_t kMouseInterrupt = 0x33;

constexpr uint16_t kBiosDataSegment = 0x0040;
// Offsets within the BIOS data area.
constexpr uint16_t kBdaEquipment = 0x10;    // word: bits 4-5 the initial video mode
constexpr uint16_t kBdaMemoryKiB = 0x13;    // word: conventional memory in KiB
constexpr uint16_t kBdaVideoMode = 0x49;    // byte: current BIOS video mode
constexpr uint16_t kBdaColumns = 0x4A;      // word: text columns
constexpr uint16_t kBdaPageSize = 0x4C;     // word: bytes per display page
constexpr uint16_t kBdaPageStart = 0x4E;    // word: offset of the active page
constexpr uint16_t kBdaCursorPos = 0x50;    // 8 words: cursor column (low) and row (high) per page
constexpr uint16_t kBdaCursorShape = 0x60;  // word: end line (low), start line (high)
constexpr uint16_t kBdaActivePage = 0x62;   // byte
constexpr uint16_t kBdaCrtcPort = 0x63;     // word: 3D4h colour, 3B4h monochrome
constexpr uint16_t kBdaRowsLessOne = 0x84;  // byte
constexpr uint16_t kBdaCharHeight = 0x85;   // word: scan lines per character
constexpr uint16_t kBdaEgaInfo = 0x87;      // byte
constexpr uint16_t kBdaEgaSwitches = 0x88;  // byte
constexpr uint16_t kBdaVgaFlags = 0x89;     // byte: bit 4 selects 400 scan lines

constexpr uint16_t kGraphicsSegment = 0xA000;
constexpr uint16_t kColourTextSegment = 0xB800;
constexpr uint16_t kMonoTextSegment = 0xB000;
constexpr uint16_t kVideoRomSegment = 0xC000;
constexpr uint16_t kSystemRomSegment = 0xF000;

constexpr uint8_t kIretOpcode = 0xCF;

}  // namespace pc
