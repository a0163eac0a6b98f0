// The program's door to the INT 33h mouse driver, in 1-based text rows and columns (or the
// driver's own pixels after UsePixelCoordinates). Without a mouse every routine is a no-op that
// yields zeros.
#pragma once

#include <cstdint>

namespace demo {

// What GetMouseState yields: bit 0 left, bit 1 right, bit 2 middle.
struct MouseState {
    int16_t Buttons = 0;
    int16_t Row = 0;
    int16_t Col = 0;
};

constexpr int16_t kLeftButton = 1, kRightButton = 2, kMiddleButton = 4;

struct MouseModuleState {
    uint8_t MouseFound = 0;  // low byte of the last non-zero button count from a reset
    uint8_t PixelMode = 0;   // 255: coordinates are the driver's pixels
};
MouseModuleState& MouseModule();
void ResetMouseModule();

int16_t ResetMouse();
int16_t MouseInstalled();
void ShowMouse();
void HideMouse();
int16_t GetMouseState(int16_t& Row, int16_t& Col);
void GetMouseFlags(int16_t& Left, int16_t& Right, int16_t& Middle, int16_t& Row, int16_t& Col);
int16_t GetButtonPresses(const int16_t& Button, int16_t& Row, int16_t& Col);
void SetMousePosition(const int16_t& Row, const int16_t& Col);
void SetMouseRange(const int16_t& TopRow, const int16_t& LeftCol, const int16_t& BottomRow,
                   const int16_t& RightCol);
void SetTextCursor(const int16_t& ForeGround, const int16_t& Background,
                   const int16_t& MouseCharacter);
void SetCursorMasks(const int16_t& ScreenMask, const int16_t& CursorMask);
void SetHardwareCursor(const int16_t& StartLine, const int16_t& EndLine);
void SetMouseRatio(const int16_t& Vertical, const int16_t& Horizontal);
void SetDoubleSpeed(const int16_t& Threshold);
void WaitForRelease();
void UsePixelCoordinates();
void UseTextCoordinates();
int16_t GetMousePage();
void SetMousePage(const int16_t& Page);

// Pixel rows per text row, from the BIOS data area.
int16_t CellHeight();
// In place: a driver position (Row holding y, Col holding x) becomes a text cell, and back.
// Both do nothing in pixel mode.
void PixelToCell(int16_t& Row, int16_t& Col);
void CellToPixel(int16_t& Row, int16_t& Col);

}  // namespace demo
