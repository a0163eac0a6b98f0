#include "platform/machine/video_bios.h"

#include <cstddef>

#include "platform/machine/machine.h"
#include "platform/machine/rom_fonts.h"
#include "platform/machine/video_screen.h"
#include "platform/seam/bios_data.h"

namespace pc {

void VideoBios::Interrupt(Machine& machine, Registers& regs) {
    // clang-format off
    switch (regs.ah()) {
        case 0x00: SetMode(machine, regs.al()); break;
        case 0x01: SetCursorShape(machine, regs); break;
        case 0x02: SetCursorPosition(machine, regs); break;
        case 0x03: ReadCursor(machine, regs); break;
        case 0x05: SelectPage(machine, regs); break;
        case 0x06: Scroll(machine, regs, Direction::kUp); break;
        case 0x07: Scroll(machine, regs, Direction::kDown); break;
        case 0x08: ReadCharacter(machine, regs); break;
        case 0x09: WriteCharacters(machine, regs, Writes::kCharacterAndAttribute); break;
        case 0x0A: WriteCharacters(machine, regs, Writes::kCharacter); break;
        case 0x0C: WritePixel(machine, regs); break;
        case 0x0D: ReadPixel(machine, regs); break;
        case 0x0E: Teletype(machine, regs); break;
        case 0x0F: ReadVideoState(machine, regs); break;
        case 0x11: CharacterGenerator(machine, regs); break;
        case 0x12: AlternateSelect(machine, regs); break;
        case 0x1A: DisplayCombination(machine, regs); break;
        default: machine.unserved().Note(kVideoInterrupt, UnservedCalls::Selector::kAh, regs); break;
    }
    // clang-format on
}

// CH start line (bit 5 hides the cursor), CL end line.
void VideoBios::SetCursorShape(Machine& machine, Registers& regs) {
    machine.memory().WriteWord(kBiosDataSegment, kBdaCursorShape, regs.cx);
    auto& crtc = machine.adapter().crtc;
    const uint8_t start = regs.ch() & VideoAdapter::Crtc::kCursorStartBits;
    const uint8_t end = regs.cl() & VideoAdapter::Crtc::kCursorLineBits;
    crtc.cursor_start = start;
    crtc.cursor_end = end;
}

// BH page, DH row, DL column.
void VideoBios::SetCursorPosition(Machine& machine, Registers& regs) {
    BiosScreen(machine).SetCursor(regs.bh(), {regs.dh(), regs.dl()});
}

// DH, DL the position of page BH; CH, CL the shape.
void VideoBios::ReadCursor(Machine& machine, Registers& regs) {
    const Cursor c = BiosScreen(machine).cursor(regs.bh());
    regs.set_dh(c.row);
    regs.set_dl(c.col);
    regs.cx = machine.memory().ReadWord(kBiosDataSegment, kBdaCursorShape);
}

// AL the page to show. The text modes have eight; the CRT controller starts at the page, and
// its cursor goes to the page's cursor.
void VideoBios::SelectPage(Machine& machine, Registers& regs) {
    BiosScreen screen(machine);
    if (screen.graphics()) {
        machine.unserved().Note(kVideoInterrupt, UnservedCalls::Selector::kAh, regs);
        return;
    }
    const uint8_t page = regs.al();
    if (page >= BiosScreen::kTextPages) return;
    Memory& memory = machine.memory();
    const auto start =
        static_cast<uint16_t>(page * memory.ReadWord(kBiosDataSegment, kBdaPageSize));
    memory.Write(kBiosDataSegment, kBdaActivePage, page);
    memory.WriteWord(kBiosDataSegment, kBdaPageStart, start);
    machine.adapter().crtc.start_address = static_cast<uint16_t>(start / 2);
    screen.SetCursor(page, screen.cursor(page));
}

// AL mode, AH columns, BH active page.
void VideoBios::ReadVideoState(Machine& machine, Registers& regs) {
    const Memory& memory = machine.memory();
    regs.set_al(memory.Read(kBiosDataSegment, kBdaVideoMode));
    regs.set_ah(memory.Read(kBiosDataSegment, kBdaColumns));
    regs.set_bh(BiosScreen(machine).active_page());
}

// BL=10h EGA information; BL=30h the scan lines of the next text mode set (VGA).
void VideoBios::AlternateSelect(Machine& machine, Registers& regs) {
    const AdapterProfile profile = machine.profile();
    if (!IsEgaClass(profile)) return;
    switch (regs.bl()) {
        case 0x10:
            regs.set_bh(IsMonochrome(profile) ? 1 : 0);
            regs.set_bl(0x03);  // 256 KiB
            regs.set_ch(0);     // feature bits
            regs.set_cl(TraitsOf(profile).ega_switches);
            break;
        case 0x30:
            if (IsVgaClass(profile) && regs.al() <= 2) {
                scan_lines_ = static_cast<ScanLines>(regs.al());
                regs.set_al(0x12);
            }
            break;
        default:
            machine.unserved().Note(kVideoInterrupt, UnservedCalls::Selector::kAhBl, regs);
            break;
    }
}

// AL=00h read (BL the active display's code), AL=01h write; a VGA or MCGA BIOS answers AL=1Ah.
// AL=00h reads the display combination (BL the active display), AL=01h sets it; a BIOS that has
// the call answers AL=1Ah.
void VideoBios::DisplayCombination(Machine& machine, Registers& regs) {
    const uint8_t code = TraitsOf(machine.profile()).display_combination;
    if (regs.al() > 1 || code == 0) return;
    if (regs.al() == 0) regs.bx = code;
    regs.set_al(0x1A);
}

void VideoBios::InstallRom(Memory& memory) {
    auto copy = [&memory](uint16_t offset, const uint8_t* data, std::size_t size) {
        memory.Write(Memory::Linear(kVideoRomSegment, offset), data, static_cast<uint32_t>(size));
    };
    memory.Write(kVideoRomSegment, 0, 0x55);  // option ROM signature
    memory.Write(kVideoRomSegment, 1, 0xAA);
    memory.Write(kVideoRomSegment, 2, 0x40);  // 32 KiB in 512-byte units
    static_assert(kFont8x14Offset + sizeof kRomFont8x14 <= kFont8x8Offset);
    static_assert(kFont8x8Offset + sizeof kRomFont8x8 <= kAlternates9x14Offset);
    copy(kFont8x14Offset, kRomFont8x14, sizeof kRomFont8x14);
    copy(kFont8x8Offset, kRomFont8x8, sizeof kRomFont8x8);
    copy(kFont8x16Offset, kRomFont8x16, sizeof kRomFont8x16);
    copy(kAlternates9x14Offset, kRomAlternates9x14, kRomAlternates9x14Size);
    copy(kAlternates9x16Offset, kRomAlternates9x16, kRomAlternates9x16Size);
}

}  // namespace pc
