// INT 10h: the video BIOS. It keeps the BIOS data area true and drives the adapter.
// The dispatch and the small calls are in video_bios.cpp, mode sets in video_modes.cpp, the text
// and pixel services in video_text.cpp, the character generator calls in video_fonts.cpp.
#pragma once

#include <cstdint>

#include "platform/host/display_mode.h"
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
    // `mode` with the screen it gives, every value held inside what the scanout can draw: what a
    // mode set leaves in the adapter, and where a mode built by hand takes its geometry.
    static DisplayMode WithGeometry(DisplayMode mode);
    // Bell characters that the teletype has sounded.
    uint64_t bells() const { return bells_; }

    // Puts the ROM fonts and the ROM's signature into the video ROM area.
    static void InstallRom(Memory& memory);

    // Addresses of the ROM fonts in the video ROM area (segment kVideoRomSegment).
    static constexpr uint16_t kFont8x14Offset = 0x1000;
    static constexpr uint16_t kFont8x8Offset = 0x2000;  // 256 glyphs: 128-255 right behind 0-127
    static constexpr uint16_t kFont8x16Offset = 0x3000;
    // The nine-dot modes' replacements for the 8x14 and 8x16 glyphs (AX=1130h BH=5 and 7).
    static constexpr uint16_t kAlternates9x14Offset = 0x2800;
    static constexpr uint16_t kAlternates9x16Offset = 0x2A00;
    // The ROM font of 8, 14 or 16 scan lines a character (any other height: the 8x14 one).
    static uint16_t RomFontOffset(int cell_height);
    // Whether a font of `height` lines loaded in `mode` takes the nine-dot alternates.
    static bool TakesAlternates(const DisplayMode& mode, int height);
    // The shape the ROM gives `code` in `mode`: its alternate there, or the font's glyph of the
    // mode's height; nullptr where the ROM has no font of that height.
    static const uint8_t* RomGlyph(const DisplayMode& mode, uint8_t code);

  private:
    // Interrupt vectors that the video BIOS keeps pointing at its fonts.
    static constexpr uint8_t kUpperFontVector = 0x1F;     // 8x8 glyphs 128-255
    static constexpr uint8_t kGraphicsFontVector = 0x43;  // the font of the graphics modes

    // One member per function, named as the function is (video_bios.cpp).
    void SetCursorShape(Machine& machine, Registers& regs);      // AH=01h
    void SetCursorPosition(Machine& machine, Registers& regs);   // AH=02h
    void ReadCursor(Machine& machine, Registers& regs);          // AH=03h
    void SelectPage(Machine& machine, Registers& regs);          // AH=05h
    void ReadVideoState(Machine& machine, Registers& regs);      // AH=0Fh
    void AlternateSelect(Machine& machine, Registers& regs);     // AH=12h
    void DisplayCombination(Machine& machine, Registers& regs);  // AH=1Ah

    // Text and pixels (video_text.cpp).
    enum class Direction { kUp, kDown };
    void Scroll(Machine& machine, Registers& regs, Direction direction);  // AH=06h, 07h
    void ReadCharacter(Machine& machine, Registers& regs);                // AH=08h
    enum class Writes { kCharacterAndAttribute, kCharacter };
    void WriteCharacters(Machine& machine, Registers& regs, Writes writes);  // AH=09h, 0Ah
    void WritePixel(Machine& machine, Registers& regs);                      // AH=0Ch
    void ReadPixel(Machine& machine, Registers& regs);                       // AH=0Dh
    void Teletype(Machine& machine, Registers& regs);                        // AH=0Eh

    // The character generator, AH=11h (video_fonts.cpp).
    void CharacterGenerator(Machine& machine, Registers& regs);
    void LoadUserGlyphs(Machine& machine, Registers& regs);   // AL=00h
    void SelectBlocks(Machine& machine, Registers& regs);     // AL=03h
    void FontInformation(Machine& machine, Registers& regs);  // AL=30h
    // Character generator block `block` takes the ROM font of `height` scan lines (AL=01h,
    // 02h, 04h, and every mode set for block 0).
    // In a nine-dot text mode the glyphs of the mode's alternate table replace the font's, as
    // the cell's ninth column leaves room for wider shapes.
    static void LoadRomFont(Machine& machine, int block, int height);

    // The parts of a mode set (video_modes.cpp).
    void ClearVideoMemory(Machine& machine);
    void SetModeData(Machine& machine, bool kept_memory);

    ScanLines scan_lines_ = ScanLines::k400;
    uint64_t bells_ = 0;
};

}  // namespace pc
