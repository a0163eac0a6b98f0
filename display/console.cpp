#include "display/console.h"

#include <cstdlib>

#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"

namespace demo {

namespace {

constexpr uint8_t kVideoBios = 0x10;
constexpr uint8_t kKeyboardBios = 0x16;
constexpr uint8_t kDos = 0x21;

constexpr uint8_t kCursorHidden = 0x20;  // bit 5 of the cursor's start scan line
constexpr uint16_t kMonoCrtc = 0x3B4;

struct ConsoleState {
    uint8_t attribute = 0x07;  // light grey on black
};

ConsoleState& State() {
    static ConsoleState state;
    return state;
}

uint16_t Word(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>(high << 8 | low);
}

// INT 10h function 0Fh: AL mode, AH columns, BH displayed page.
pc::Registers VideoState() {
    pc::Registers regs;
    regs.set_ah(0x0F);
    pc::Interrupt(kVideoBios, regs);
    return regs;
}

// INT 10h AH=12h BL=10h: BL comes back changed only when an EGA or VGA BIOS answers.
bool EgaBiosAnswers() {
    pc::Registers regs;
    regs.ax = 0x1200;
    regs.bx = 0x0010;
    pc::Interrupt(kVideoBios, regs);
    return regs.bl() != 0x10;
}

// What SetScreenMode can do with the display on hand.
enum class DisplayClass { Monochrome, ColourText, EgaColour };

DisplayClass ClassifyDisplay() {
    pc::Registers regs;
    regs.ax = 0x1A00;
    pc::Interrupt(kVideoBios, regs);
    if (regs.al() == 0x1A) {
        switch (regs.bl()) {
            case 0x07:  // VGA, analog monochrome display
            case 0x08:  // VGA, analog colour display
                return DisplayClass::EgaColour;
            case 0x0B:  // MCGA, analog monochrome display
            case 0x0C:  // MCGA, analog colour display
                return DisplayClass::ColourText;
            default:
                break;
        }
    }
    regs = pc::Registers{};
    regs.ax = 0x1200;
    regs.bx = 0x0010;
    pc::Interrupt(kVideoBios, regs);
    if (regs.bl() != 0x10) {
        return regs.bh() == 0 ? DisplayClass::EgaColour : DisplayClass::Monochrome;
    }
    const bool mono = pc::PeekWord(pc::kBiosDataSegment, pc::kBdaCrtcPort) == kMonoCrtc;
    return mono ? DisplayClass::Monochrome : DisplayClass::ColourText;
}

bool IsVga() {
    pc::Registers regs;
    regs.ax = 0x1A00;
    pc::Interrupt(kVideoBios, regs);
    return regs.al() == 0x1A && (regs.bl() == 0x07 || regs.bl() == 0x08);
}

void SetBiosMode(uint8_t mode) {
    pc::Registers regs;
    regs.ax = Word(0x00, mode);
    pc::Interrupt(kVideoBios, regs);
}

}  // namespace

void PrintText(const String& text) {
    const uint8_t page = VideoState().bh();
    const uint8_t attribute = State().attribute;
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte >= 32) {
            // Colour the cell first: the teletype keeps the attribute a cell already has.
            pc::Registers colour;
            colour.ax = Word(0x09, ' ');
            colour.bx = Word(page, attribute);
            colour.cx = 1;
            pc::Interrupt(kVideoBios, colour);
        }
        pc::Registers teletype;
        teletype.ax = Word(0x0E, byte);
        teletype.bx = Word(page, attribute);
        pc::Interrupt(kVideoBios, teletype);
    }
}

void PrintLine(const String& text) {
    PrintText(text);
    PrintText("\r\n");
}

void PrintNumber(int16_t value) {
    int32_t magnitude = value < 0 ? -static_cast<int32_t>(value) : value;
    String digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits.insert(digits.begin(), '-');
    PrintText(digits);
    PrintText(" ");
}

namespace {

void MoveCursor(int16_t row, int16_t column, bool set_visibility, bool visible) {
    const uint8_t page = VideoState().bh();
    pc::Registers cursor;
    cursor.set_ah(0x03);
    cursor.set_bh(page);
    pc::Interrupt(kVideoBios, cursor);
    if (set_visibility) {
        uint8_t start = cursor.ch();
        start = static_cast<uint8_t>(visible ? (start & ~kCursorHidden) : (start | kCursorHidden));
        pc::Registers shape;
        shape.set_ah(0x01);
        shape.cx = Word(start, cursor.cl());
        pc::Interrupt(kVideoBios, shape);
    }
    pc::Registers position;
    position.set_ah(0x02);
    position.set_bh(page);
    position.dx = Word(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
    pc::Interrupt(kVideoBios, position);
}

}  // namespace

void Locate(int16_t row, int16_t column) {
    MoveCursor(row, column, false, false);
}

void Locate(int16_t row, int16_t column, int16_t cursor) {
    MoveCursor(row, column, true, cursor == 1);
}

void SetColors(int16_t foreground, int16_t background) {
    uint8_t attribute = State().attribute;
    attribute =
        static_cast<uint8_t>((attribute & 0x70) | (foreground & 0x0F) | ((foreground & 0x10) * 8));
    attribute = static_cast<uint8_t>((attribute & 0x8F) | ((background & 0x07) * 16));
    State().attribute = attribute;
}

void ClearScreen() {
    const uint8_t columns = VideoState().ah();
    uint8_t rows = 25;
    if (pc::PeekWord(pc::kBiosDataSegment, pc::kBdaCrtcPort) != kMonoCrtc && EgaBiosAnswers()) {
        rows = static_cast<uint8_t>(pc::PeekByte(pc::kBiosDataSegment, pc::kBdaRowsLessOne) + 1);
    }
    pc::Registers scroll;
    scroll.ax = 0x0600;
    scroll.set_bh(State().attribute);
    scroll.cx = 0x0000;
    scroll.dx = Word(static_cast<uint8_t>(rows - 1), static_cast<uint8_t>(columns - 1));
    pc::Interrupt(kVideoBios, scroll);

    pc::Registers home;
    home.set_ah(0x02);
    home.set_bh(0);
    home.dx = 0x0000;
    pc::Interrupt(kVideoBios, home);
}

void SetScreenMode(int16_t screen) {
    const DisplayClass display = ClassifyDisplay();
    if (screen == kTextScreen) {
        SetBiosMode(display == DisplayClass::Monochrome ? 0x07 : 0x03);
    } else if (screen == kGraphicsScreen && display == DisplayClass::EgaColour) {
        SetBiosMode(0x10);
    }
}

void SetWidth(int16_t columns, int16_t rows) {
    if (columns != 80 || rows != 25) return;
    const uint8_t mode = static_cast<uint8_t>(VideoState().al() & 0x7F);
    if (IsVga()) {
        pc::Registers lines;
        lines.ax = 0x1202;  // 400 scan lines
        lines.bx = 0x0030;
        pc::Interrupt(kVideoBios, lines);
    }
    SetBiosMode(mode);
}

String ReadKey() {
    pc::Registers status;
    status.set_ah(0x01);
    pc::Interrupt(kKeyboardBios, status);
    if (status.flags & pc::Registers::kZero) return String();
    pc::Registers key;
    key.set_ah(0x00);
    pc::Interrupt(kKeyboardBios, key);
    if (key.al() != 0) return CharString(key.al());
    String both(1, '\0');
    both += static_cast<char>(key.ah());
    return both;
}

void EndProgram() {
    pc::Registers regs;
    regs.ax = 0x4C00;
    pc::Interrupt(kDos, regs);
    // DOS does not come back from function 4Ch; a machine that does is broken.
    std::abort();
}

void CallInterrupt(int16_t number, RegisterRecord& record) {
    pc::Registers regs;
    regs.ax = record.AX;
    regs.bx = record.BX;
    regs.cx = record.CX;
    regs.dx = record.DX;
    regs.bp = record.BP;
    regs.si = record.SI;
    regs.di = record.DI;
    regs.ds = record.DS == 0xFFFF ? pc::ProgramDataSegment() : record.DS;
    regs.es = record.ES == 0xFFFF ? pc::ProgramDataSegment() : record.ES;
    regs.flags = pc::Registers::kInterrupt;  // the processor's own flags, not the record's
    pc::Interrupt(static_cast<uint8_t>(number & 0xFF), regs);
    record.AX = regs.ax;
    record.BX = regs.bx;
    record.CX = regs.cx;
    record.DX = regs.dx;
    record.BP = regs.bp;
    record.SI = regs.si;
    record.DI = regs.di;
    record.Flags = regs.flags;
    record.DS = regs.ds;
    record.ES = regs.es;
}

uint8_t TextAttribute() {
    return State().attribute;
}

void ResetConsole() {
    State() = ConsoleState{};
}

}  // namespace demo
