// The video BIOS's character generator calls (AH=11h) and its ROM fonts.
#include <algorithm>

#include "platform/machine/interrupt_table.h"
#include "platform/machine/machine.h"
#include "platform/machine/rom_fonts.h"
#include "platform/machine/video_bios.h"
#include "platform/seam/bios_data.h"

namespace pc {

namespace {

// Blocks of the character generator that AH=11h reaches: eight on a VGA, four on an EGA.
int Blocks(const Machine& machine) {
    return IsVgaClass(machine.profile()) ? VideoAdapter::kBlocks : 4;
}

}  // namespace

uint16_t VideoBios::RomFontOffset(int cell_height) {
    switch (cell_height) {
        case 8:
            return kFont8x8Offset;
        case 16:
            return kFont8x16Offset;
        default:
            return kFont8x14Offset;
    }
}

bool VideoBios::TakesAlternates(const DisplayMode& mode, int height) {
    return !mode.graphics && mode.geometry.cell_width == 9 && (height == 14 || height == 16);
}

const uint8_t* VideoBios::RomGlyph(const DisplayMode& mode, uint8_t code) {
    const int height = mode.cell_height;
    if (TakesAlternates(mode, height)) {
        const uint8_t* entry = height == 14 ? kRomAlternates9x14 : kRomAlternates9x16;
        for (; *entry != 0; entry += 1 + height) {
            if (*entry == code) return entry + 1;
        }
    }
    switch (height) {
        case 8:
            return kRomFont8x8 + code * 8;
        case 14:
            return kRomFont8x14 + code * 14;
        case 16:
            return kRomFont8x16 + code * 16;
        default:
            return nullptr;
    }
}

void VideoBios::CharacterGenerator(Machine& machine, Registers& regs) {
    if (!TraitsOf(machine.profile()).font_services) return;
    const int block = regs.bl() % Blocks(machine);
    // clang-format off
    switch (regs.al()) {
        case 0x00: LoadUserGlyphs(machine, regs); break;
        case 0x01: LoadRomFont(machine, block, 14); break;
        case 0x02: LoadRomFont(machine, block, 8); break;
        case 0x03: SelectBlocks(machine, regs); break;
        case 0x04: LoadRomFont(machine, block, 16); break;
        case 0x30: FontInformation(machine, regs); break;
        default: machine.unserved().Note(kVideoInterrupt, UnservedCalls::Selector::kAx, regs); break;
    }
    // clang-format on
}

// ES:BP the table, CX glyphs, DX the first code, BH bytes a glyph, BL the block.
void VideoBios::LoadUserGlyphs(Machine& machine, Registers& regs) {
    const Memory& memory = machine.memory();
    const int bytes = std::min<int>(regs.bh(), VideoAdapter::kGlyphBytes);
    const int block = regs.bl() % Blocks(machine);
    for (int i = 0; i < regs.cx && regs.dx + i < 256; ++i) {
        uint8_t* glyph = machine.adapter().WritableGlyph(block, regs.dx + i);
        const uint16_t source = static_cast<uint16_t>(regs.bp + i * regs.bh());
        for (int line = 0; line < bytes; ++line) {
            glyph[line] = memory.Read(regs.es, static_cast<uint16_t>(source + line));
        }
    }
}

// BL the character map: the blocks that attribute bit 3 selects.
void VideoBios::SelectBlocks(Machine& machine, Registers& regs) {
    auto& sequencer = machine.adapter().sequencer;
    // An EGA has four blocks, two bits a selection.
    const uint8_t bits = Blocks(machine) == VideoAdapter::kBlocks
                             ? VideoAdapter::Sequencer::kCharacterMapBits
                             : uint8_t{0x0F};
    const uint8_t map = regs.bl() & bits;
    sequencer.character_map = map;
}

// BH which font: ES:BP its address, CX bytes a character, DL rows on screen less one.
void VideoBios::FontInformation(Machine& machine, Registers& regs) {
    const Memory& memory = machine.memory();
    Vector font{kVideoRomSegment, 0};
    switch (regs.bh()) {
        case 0:
            font = ReadVector(memory, kUpperFontVector);
            break;
        case 1:
            font = ReadVector(memory, kGraphicsFontVector);
            break;
        case 2:
            font.offset = kFont8x14Offset;
            break;
        case 3:
            font.offset = kFont8x8Offset;
            break;
        case 4:
            font.offset = kFont8x8Offset + 128 * 8;
            break;
        case 6:
            font.offset = kFont8x16Offset;
            break;
        case 5:
            font.offset = kAlternates9x14Offset;
            break;
        case 7:
            font.offset = kAlternates9x16Offset;
            break;
        default:
            return;
    }
    regs.es = font.segment;
    regs.bp = font.offset;
    regs.cx = memory.ReadWord(kBiosDataSegment, kBdaCharHeight);
    regs.set_dl(memory.Read(kBiosDataSegment, kBdaRowsLessOne));
}

void VideoBios::LoadRomFont(Machine& machine, int block, int height) {
    const uint32_t font = Memory::Linear(kVideoRomSegment, RomFontOffset(height));
    const auto rows = static_cast<uint32_t>(std::min(height, VideoAdapter::kGlyphBytes));
    for (int code = 0; code < 256; ++code) {
        uint8_t* glyph = machine.adapter().WritableGlyph(block, code);
        machine.memory().Read(font + static_cast<uint32_t>(code * height), glyph, rows);
        std::fill(glyph + rows, glyph + VideoAdapter::kGlyphBytes, 0);
    }
    if (!TakesAlternates(machine.adapter().mode, height)) return;
    // Entries of a code and its rows until a code 0, read from the ROM as the font was (the
    // program can write there: never more entries than codes).
    uint32_t entry = Memory::Linear(kVideoRomSegment,
                                    height == 14 ? kAlternates9x14Offset : kAlternates9x16Offset);
    for (int entries = 0; entries < 256; ++entries, entry += 1 + rows) {
        const uint8_t code = machine.memory().Read(entry);
        if (code == 0) break;
        machine.memory().Read(entry + 1, machine.adapter().WritableGlyph(block, code), rows);
    }
}

}  // namespace pc
