/*
 * Gives the program its text console on top of BIOS and DOS interrupts. The only state held here
 * is the text attribute: SetColors changes it, and PrintText and ClearScreen put it on the screen.
 * Cursor position, page and mode stay with the BIOS and are asked for again when needed. Mode
 * setting first classifies the display, so a request it cannot meet is left without effect.
 */
#include "display/console.h"

#include <cstdlib>

#include "display/video_calls.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"

namespace demo {

namespace {

constexpr uint8_t kCursorHidden = 0x20;  // bit 5 of the cursor's start scan line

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

// What SetScreenMode can do with the display on hand.
enum class DisplayClass { Monochrome, ColourText, EgaColour };

// Asks the newest BIOS call first and falls back to older evidence. A combination code outside the
// four listed also goes on to the EGA question, and the controller port decides only when no EGA
// BIOS answers.
DisplayClass ClassifyDisplay() {
    const pc::Registers dcc = DisplayCombination();
    if (DisplayCombinationSupported(dcc)) {
        switch (dcc.bl()) {
            case kDccVgaMonoAnalog:
            case kDccVgaColourAnalog:
                return DisplayClass::EgaColour;
            case kDccMcgaMonoAnalog:
            case kDccMcgaColourAnalog:
                return DisplayClass::ColourText;
            default:
                break;
        }
    }
    const pc::Registers ega = EgaInformation();
    if (EgaBiosAnswered(ega)) {
        return ega.bh() == 0 ? DisplayClass::EgaColour : DisplayClass::Monochrome;
    }
    return MonoCrtc() ? DisplayClass::Monochrome : DisplayClass::ColourText;
}

bool IsVga() {
    const pc::Registers dcc = DisplayCombination();
    return DisplayCombinationSupported(dcc) &&
           (dcc.bl() == kDccVgaMonoAnalog || dcc.bl() == kDccVgaColourAnalog);
}

void SetBiosMode(uint8_t mode) {
    pc::Interrupt(pc::kVideoInterrupt, Word(0x00, mode));
}

}  // namespace

void PrintText(const String& text) {
    const uint8_t page = VideoState().bh();
    const uint8_t attribute = State().attribute;
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        // Control codes such as CR and LF go to the teletype alone; writing a coloured blank for
        // them would erase the character under the cursor. Function 09h does not move the cursor,
        // so the teletype then writes into the cell just coloured.
        if (byte >= 32) {
            // Colour the cell first: the teletype keeps the attribute a cell already has.
            pc::Interrupt(pc::kVideoInterrupt, Word(0x09, ' '), Word(page, attribute), 1);
        }
        pc::Interrupt(pc::kVideoInterrupt, Word(0x0E, byte), Word(page, attribute));
    }
}

void PrintLine(const String& text) {
    PrintText(text);
    PrintText("\r\n");
}

void PrintNumber(int16_t value) {
    // Widened before negating, since 32768 does not fit in 16 bits: -32768 prints as "-32768 ".
    int32_t magnitude = value < 0 ? -static_cast<int32_t>(value) : value;
    String digits;
    // Runs at least once, so 0 yields the digit "0".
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
    // Function 03h returns the cursor's shape in CX; its scan lines are kept below and only the
    // hidden bit changes.
    const pc::Registers cursor = pc::Interrupt(pc::kVideoInterrupt, 0x0300, Word(page, 0));
    if (set_visibility) {
        uint8_t start = cursor.ch();
        start = static_cast<uint8_t>(visible ? (start & ~kCursorHidden) : (start | kCursorHidden));
        pc::Interrupt(pc::kVideoInterrupt, 0x0100, 0, Word(start, cursor.cl()));
    }
    // Callers count rows and columns from 1, the BIOS from 0. The values are not range checked.
    pc::Interrupt(pc::kVideoInterrupt, 0x0200, Word(page, 0), 0,
                  Word(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1)));
}

}  // namespace

void Locate(int16_t row, int16_t column) {
    MoveCursor(row, column, false, false);
}

void Locate(int16_t row, int16_t column, int16_t cursor) {
    // Any value other than 1 hides the cursor.
    MoveCursor(row, column, true, cursor == 1);
}

void SetColors(int16_t foreground, int16_t background) {
    uint8_t attribute = State().attribute;
    // Foreground bit 4 becomes attribute bit 7, the blink bit. Foreground 31 on background 1 gives
    // 8Fh here and 9Fh after the next step.
    attribute =
        static_cast<uint8_t>((attribute & 0x70) | (foreground & 0x0F) | ((foreground & 0x10) * 8));
    attribute = static_cast<uint8_t>((attribute & 0x8F) | ((background & 0x07) * 16));
    State().attribute = attribute;
}

void ClearScreen() {
    const uint8_t columns = VideoState().ah();
    uint8_t rows = 25;
    // The BIOS row count is read only when an EGA or later BIOS answers on a colour controller;
    // otherwise 25 rows are assumed.
    if (!MonoCrtc() && EgaBiosAnswered(EgaInformation())) {
        rows = static_cast<uint8_t>(pc::PeekByte(pc::kBiosDataSegment, pc::kBdaRowsLessOne) + 1);
    }
    // Scrolling by 0 lines blanks the whole window. For 80 by 25 the lower right corner in DX is
    // 184Fh.
    pc::Interrupt(pc::kVideoInterrupt, 0x0600, Word(State().attribute, 0), 0x0000,
                  Word(static_cast<uint8_t>(rows - 1), static_cast<uint8_t>(columns - 1)));
    pc::Interrupt(pc::kVideoInterrupt, 0x0200, Word(0, 0), 0x0000);  // page 0, row 1, column 1
}

// The graphics screen needs the EgaColour class; on other displays, and for other screen numbers,
// the current mode stays.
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
    // Bit 7 of the mode number asks the BIOS to keep video memory; dropping it makes the mode set
    // below clear the screen.
    const uint8_t mode = static_cast<uint8_t>(VideoState().al() & 0x7F);
    // The scan line choice takes effect at the next mode set, so it must come before SetBiosMode.
    if (IsVga()) pc::Interrupt(pc::kVideoInterrupt, 0x1202, 0x0030);  // 400 scan lines
    SetBiosMode(mode);
}

String ReadKey() {
    // Function 01h only looks and sets the zero flag when no key waits. Function 00h would block,
    // so it is called only once a key is there.
    const pc::Registers status = pc::Interrupt(pc::kKeyboardInterrupt, 0x0100);
    if (status.flags & pc::Registers::kZero) return String();
    const pc::Registers key = pc::Interrupt(pc::kKeyboardInterrupt, 0x0000);
    if (key.al() != 0) return CharString(key.al());
    // Keys without a character code return two bytes, 00h and the scan code: F1 gives 00h 3Bh.
    String both(1, '\0');
    both += static_cast<char>(key.ah());
    return both;
}

void EndProgram() {
    pc::Interrupt(pc::kDosInterrupt, 0x4C00);
    // DOS does not come back from function 4Ch; a machine that does is broken.
    std::abort();
}

namespace {

// The record's ten fields and the registers they stand for.
struct RecordField {
    uint16_t RegisterRecord::*field;
    uint16_t pc::Registers::*reg;
};
constexpr RecordField kRecordFields[] = {
    {&RegisterRecord::AX, &pc::Registers::ax}, {&RegisterRecord::BX, &pc::Registers::bx},
    {&RegisterRecord::CX, &pc::Registers::cx}, {&RegisterRecord::DX, &pc::Registers::dx},
    {&RegisterRecord::BP, &pc::Registers::bp}, {&RegisterRecord::SI, &pc::Registers::si},
    {&RegisterRecord::DI, &pc::Registers::di}, {&RegisterRecord::Flags, &pc::Registers::flags},
    {&RegisterRecord::DS, &pc::Registers::ds}, {&RegisterRecord::ES, &pc::Registers::es},
};

}  // namespace

// Copies the record into the registers, raises the interrupt and copies all ten back. Flags is
// therefore output only, and an FFFFh in DS or ES is replaced by the segment the registers hold
// afterwards.
void CallInterrupt(int16_t number, RegisterRecord& record) {
    pc::Registers regs;
    for (const RecordField& f : kRecordFields) regs.*f.reg = record.*f.field;
    if (record.DS == 0xFFFF) regs.ds = pc::ProgramDataSegment();
    if (record.ES == 0xFFFF) regs.es = pc::ProgramDataSegment();
    regs.flags = pc::Registers::kInterrupt;  // the processor's own flags, not the record's
    pc::Interrupt(static_cast<uint8_t>(number & 0xFF), regs);
    for (const RecordField& f : kRecordFields) record.*f.field = regs.*f.reg;
}

uint8_t TextAttribute() {
    return State().attribute;
}

void ResetConsole() {
    State() = ConsoleState{};
}

}  // namespace demo
