/*
 * Wraps INT 33h driver calls so that callers work in 1-based cells while the driver works in x, y
 * pixels. ResetMouse comes first, since it records the mouse in the shared state; routines that
 * test Found skip the driver until then. Positions coming back pass through PixelToCell and those
 * going out through CellToPixel, both steered by the same pixel-mode flag and by a cell height
 * read afresh from the BIOS data area.
 */
#include "mouse/mouse.h"

#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"

namespace demo {

namespace {

constexpr uint16_t kMouseVector = pc::VectorAddress(pc::kMouseInterrupt);  // 0000:00CCh

// Driver functions.
constexpr uint16_t kReset = 0x00, kShow = 0x01, kHide = 0x02, kGetState = 0x03, kSetPosition = 0x04,
                   kPressData = 0x05, kHorizontalRange = 0x07, kVerticalRange = 0x08,
                   kTextCursor = 0x0A, kRatio = 0x0F, kDoubleSpeed = 0x13, kSetPage = 0x1D,
                   kGetPage = 0x1E;

constexpr int16_t kTrue = -1;
constexpr uint16_t kButtonBits = 7;

MouseModuleState state;

bool Found() {
    return state.MouseFound != 0;
}

pc::Registers CallDriver(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return pc::Interrupt(pc::kMouseInterrupt, function, bx, cx, dx);
}

// A driver position, converted for the caller.
void ReturnPosition(uint16_t x, uint16_t y, int16_t& Row, int16_t& Col) {
    int16_t row = static_cast<int16_t>(y);
    int16_t col = static_cast<int16_t>(x);
    PixelToCell(row, col);
    Row = row;
    Col = col;
}

// A caller's cell as a driver position: x, then y.
void DriverPosition(int16_t row, int16_t col, uint16_t& x, uint16_t& y) {
    CellToPixel(row, col);
    x = static_cast<uint16_t>(col);
    y = static_cast<uint16_t>(row);
}

int16_t Flag(uint16_t buttons, uint16_t bit) {
    return (buttons & bit) != 0 ? kTrue : 0;
}

}  // namespace

MouseModuleState& MouseModule() {
    return state;
}
void ResetMouseModule() {
    state = MouseModuleState{};
}

// BX carries the button count, kept as its low byte: FFFFh is stored and returned as 255. With BX
// zero, the driver's status in AX is returned and MouseFound keeps its earlier value.
int16_t ResetMouse() {
    const pc::Registers regs = CallDriver(kReset);
    if (regs.bx != 0) {
        state.MouseFound = static_cast<uint8_t>(regs.bx);
        return state.MouseFound;
    }
    return static_cast<int16_t>(regs.ax);
}

int16_t MouseInstalled() {
    if (Found()) return kTrue;
    // A vector holds the offset first and the segment two bytes later, and 33h * 4 = CCh. Reading
    // it makes no driver call, so this works before ResetMouse.
    const uint16_t offset = pc::PeekWord(pc::kInterruptTableSegment, kMouseVector);
    const uint16_t segment = pc::PeekWord(pc::kInterruptTableSegment, kMouseVector + 2);
    if (segment == 0) return 0;
    // A handler that begins with IRET returns at once, so it counts as no driver.
    if (pc::PeekByte(segment, offset) == pc::kIretOpcode) return 0;
    return kTrue;
}

// The driver counts hides, so each HideMouse needs its own ShowMouse before the pointer reappears.
void ShowMouse() {
    if (Found()) CallDriver(kShow);
}

void HideMouse() {
    if (Found()) CallDriver(kHide);
}

int16_t GetMouseState(int16_t& Row, int16_t& Col) {
    if (!Found()) {
        Row = 0;
        Col = 0;
        return 0;
    }
    const pc::Registers regs = CallDriver(kGetState);
    ReturnPosition(regs.cx, regs.dx, Row, Col);
    return static_cast<int16_t>(regs.bx & kButtonBits);
}

void GetMouseFlags(int16_t& Left, int16_t& Right, int16_t& Middle, int16_t& Row, int16_t& Col) {
    if (!Found()) {
        Left = Right = Middle = Row = Col = 0;
        return;
    }
    const pc::Registers regs = CallDriver(kGetState);
    Left = Flag(regs.bx, kLeftButton);
    Right = Flag(regs.bx, kRightButton);
    Middle = Flag(regs.bx, kMiddleButton);
    ReturnPosition(regs.cx, regs.dx, Row, Col);
}

// Button is the driver's number (0 left, 1 right, 2 middle), not a bit such as kRightButton. The
// driver clears the count on reading, and the position is that of the last press.
int16_t GetButtonPresses(const int16_t& Button, int16_t& Row, int16_t& Col) {
    if (!Found()) {
        Row = 0;
        Col = 0;
        return 0;
    }
    const pc::Registers regs = CallDriver(kPressData, static_cast<uint16_t>(Button));
    ReturnPosition(regs.cx, regs.dx, Row, Col);
    return static_cast<int16_t>(regs.bx);
}

void SetMousePosition(const int16_t& Row, const int16_t& Col) {
    if (!Found()) return;
    uint16_t x = 0, y = 0;
    DriverPosition(Row, Col, x, y);
    CallDriver(kSetPosition, 0, x, y);
}

void SetMouseRange(const int16_t& TopRow, const int16_t& LeftCol, const int16_t& BottomRow,
                   const int16_t& RightCol) {
    if (!Found()) return;
    uint16_t left = 0, top = 0, right = 0, bottom = 0;
    // Both corners become the first pixel of their cell: with 8-pixel rows, row 25, column 80
    // gives y 192, x 632.
    DriverPosition(TopRow, LeftCol, left, top);
    DriverPosition(BottomRow, RightCol, right, bottom);
    CallDriver(kHorizontalRange, 0, left, right);
    CallDriver(kVerticalRange, 0, top, bottom);
}

void SetTextCursor(const int16_t& ForeGround, const int16_t& Background,
                   const int16_t& MouseCharacter) {
    if (!Found()) return;
    // A sum, not an OR: out-of-range values carry into the next field.
    const uint16_t mask = static_cast<uint16_t>(static_cast<uint16_t>(Background) * 4096u +
                                                static_cast<uint16_t>(ForeGround) * 256u +
                                                static_cast<uint16_t>(MouseCharacter));
    // BX 0 selects the software cursor, and the zero screen mask drops the cell beneath entirely.
    // Foreground 15, background 1 and character 219 make 4096 + 3840 + 219 = 1FDBh.
    CallDriver(kTextCursor, 0, 0, mask);
}

void SetCursorMasks(const int16_t& ScreenMask, const int16_t& CursorMask) {
    if (!Found()) return;
    CallDriver(kTextCursor, 0, static_cast<uint16_t>(ScreenMask),
               static_cast<uint16_t>(CursorMask));
}

void SetHardwareCursor(const int16_t& StartLine, const int16_t& EndLine) {
    if (!Found()) return;
    CallDriver(kTextCursor, 1, static_cast<uint16_t>(StartLine), static_cast<uint16_t>(EndLine));
}

void SetMouseRatio(const int16_t& Vertical, const int16_t& Horizontal) {
    if (!Found()) return;
    // CX takes the horizontal ratio and DX the vertical, so the arguments swap places here.
    CallDriver(kRatio, 0, static_cast<uint16_t>(Horizontal), static_cast<uint16_t>(Vertical));
}

void SetDoubleSpeed(const int16_t& Threshold) {
    if (!Found()) return;
    CallDriver(kDoubleSpeed, 0, 0, static_cast<uint16_t>(Threshold));
}

void WaitForRelease() {
    if (!Found()) return;
    // Each pass polls the driver anew, which also gives the front-end its turn to take in the
    // release.
    while ((CallDriver(kGetState).bx & kButtonBits) != 0) {
    }
}

void UsePixelCoordinates() {
    state.PixelMode = 255;
}
void UseTextCoordinates() {
    state.PixelMode = 0;
}

int16_t GetMousePage() {
    // Yields -1 here, which a caller can tell from page 0.
    if (!Found()) return kTrue;
    return static_cast<int16_t>(CallDriver(kGetPage).bx);
}

void SetMousePage(const int16_t& Page) {
    if (!Found()) return;
    CallDriver(kSetPage, static_cast<uint16_t>(Page));
}

int16_t CellHeight() {
    constexpr int16_t kTextHeight = 8;
    if (pc::PeekByte(pc::kBiosDataSegment, pc::kBdaRowsLessOne) == 0) return kTextHeight;
    // The signed cast makes mode bytes from 80h up negative, so they take the 8-pixel branch below
    // too.
    const auto mode = static_cast<int8_t>(pc::PeekByte(pc::kBiosDataSegment, pc::kBdaVideoMode));
    // Mode 7, the monochrome text mode, has the driver's 8-pixel text rows like modes 0-3.
    if (mode <= 3 || mode == 7) return kTextHeight;
    const uint16_t height = pc::PeekWord(pc::kBiosDataSegment, pc::kBdaCharHeight);
    // A zero height would divide by zero; take it, like a missing rows byte, as a text cell.
    if (height == 0) return kTextHeight;
    return static_cast<int16_t>(height);
}

void PixelToCell(int16_t& Row, int16_t& Col) {
    if (state.PixelMode == 255) return;
    const auto height = static_cast<uint16_t>(CellHeight());
    const auto y = static_cast<uint16_t>(Row);
    const auto x = static_cast<uint16_t>(Col);
    // Division rounds down to the cell that holds the pixel: with 8-pixel rows, y 100, x 316 gives
    // row 13, column 40.
    Row = static_cast<int16_t>(y / height + 1);
    Col = static_cast<int16_t>(x / 8 + 1);
}

void CellToPixel(int16_t& Row, int16_t& Col) {
    if (state.PixelMode == 255) return;
    const auto height = static_cast<uint32_t>(static_cast<uint16_t>(CellHeight()));
    // Widening to 32 bits keeps the product from overflowing a signed int; the result then wraps
    // to 16 bits. Row 0 becomes 65535, which times 8 wraps to -8.
    const auto row = static_cast<uint32_t>(static_cast<uint16_t>(Row - 1));
    const auto col = static_cast<uint32_t>(static_cast<uint16_t>(Col - 1));
    Row = static_cast<int16_t>(static_cast<uint16_t>(row * height));
    Col = static_cast<int16_t>(static_cast<uint16_t>(col * 8));
}

}  // namespace demo
